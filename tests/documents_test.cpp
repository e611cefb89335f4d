// The documents against the programs: the sample reports of the README and
// of both manual pages against the golden reports, and their tables of
// placeholders against what each program prints when every source fails; the
// names of the README's commands against those its tools and tests run; the
// files and presets the contributors' guide names against the checkout; and
// the README's table of machines and the PKGBUILD's architectures against the
// release architectures. A fault names the document and its line.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "architectures.hpp"
#include "cases.hpp"
#include "commands.hpp"
#include "pattern.hpp"
#include "reports.hpp"
#include "sandbox.hpp"

namespace {

// The rows in report order, as the documents name them: the values that
// reports::fullValuesIn and compactValuesIn give, the user's first.
const std::vector<std::string> kRowNames = {"greeting", "host", "distro", "shell", "cpu", "kernel", "uptime", "procs"};

struct Line {
    std::size_t number;  // from 1, as an editor counts
    std::string text;
};

std::vector<Line> linesOf(const std::string &relative) {
    const std::string text = sandbox::readFile(std::string(SYSGLINT_SOURCE_DIR) + "/" + relative);
    std::vector<Line> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back({lines.size() + 1, text.substr(start, end - start)});
    if (start < text.size())
        lines.push_back({lines.size() + 1, text.substr(start)});
    return lines;
}

// A document's path as a test name: "man/sysglint.new.1" is man_sysglint_new_1.
std::string testName(std::string name) {
    std::replace_if(
        name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '_'
    );
    return name;
}

std::string trimmed(std::string_view text) {
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos)
        return "";
    return std::string(text.substr(begin, text.find_last_not_of(' ') - begin + 1));
}

// Each cell of a table row: cells split by separator, white space around them
// dropped.
std::vector<std::string> cellsOf(std::string_view row, std::string_view separator) {
    std::vector<std::string> cells;
    for (std::size_t start = 0;;) {
        const auto at = row.find(separator, start);
        cells.push_back(trimmed(row.substr(start, at == std::string_view::npos ? at : at - start)));
        if (at == std::string_view::npos)
            return cells;
        start = at + separator.size();
    }
}

// The cells of a Markdown table's row, without the bars at its ends.
std::vector<std::string> markdownCells(std::string_view row) {
    row.remove_prefix(row.starts_with('|') ? 1 : 0);
    row.remove_suffix(row.ends_with('|') ? 1 : 0);
    return cellsOf(row, "|");
}

// --- Sample reports ----------------------------------------------------------

// The golden report as a document shows it: without its colours, and with no
// space at a line's end, which no reader sees.
std::vector<std::string> goldenLines(const std::string &golden) {
    static const sandbox::Pattern colour("\033\\[[0-9;]*m");
    const std::string text = colour.replaceAll(sandbox::readFile(reports::sourcePath(golden)), "");
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    for (auto &line : lines)
        line.erase(line.find_last_not_of(' ') + 1);
    return lines;
}

struct SampleDocument {
    std::string document;  // relative to the source tree
    std::string golden;    // relative to tests/
    // The sample's lines: those of the fenced block the README names, or of
    // a manual page's first literal display in EXAMPLES.
    std::vector<Line> (*sample)(const std::vector<Line> &);
    // A literal display can show no blank line at its start or end.
    bool edgeBlanksShown;
};

void PrintTo(const SampleDocument &d, std::ostream *os) { *os << d.document; }

// The block after "<!-- sample: sysglint.new -->", a name that the rendered
// README does not show.
std::vector<Line> readmeSample(const std::vector<Line> &lines) {
    auto at = std::find_if(lines.begin(), lines.end(), [](const Line &l) {
        return l.text == "<!-- sample: sysglint.new -->";
    });
    if (at == lines.end() || ++at == lines.end() || !at->text.starts_with("```"))
        return {};
    const auto end = std::find_if(at + 1, lines.end(), [](const Line &l) { return l.text.starts_with("```"); });
    return {at + 1, end};
}

std::vector<Line> manSample(const std::vector<Line> &lines) {
    auto at = std::find_if(lines.begin(), lines.end(), [](const Line &l) { return l.text == ".Sh EXAMPLES"; });
    at = std::find_if(at, lines.end(), [](const Line &l) { return l.text.starts_with(".Bd -literal"); });
    if (at == lines.end())
        return {};
    std::vector<Line> sample(at + 1, std::find_if(at, lines.end(), [](const Line &l) { return l.text == ".Ed"; }));
    // The page writes the heart and the bullets as roff's named glyphs.
    for (auto &line : sample) {
        for (const auto &[glyph, text] : {std::pair{"\\[u2665]", "\u2665"}, std::pair{"\\[u2022]", "\u2022"}})
            for (std::size_t found; (found = line.text.find(glyph)) != std::string::npos;)
                line.text.replace(found, std::string_view(glyph).size(), text);
    }
    return sample;
}

class SampleReport : public ::testing::TestWithParam<SampleDocument> {};

TEST_P(SampleReport, IsTheGoldenReportWithoutColours) {
    const SampleDocument &d = GetParam();
    std::vector<Line> sample = d.sample(linesOf(d.document));
    ASSERT_FALSE(sample.empty()) << d.document << ": no sample report found";
    std::vector<std::string> golden = goldenLines(d.golden);
    if (!d.edgeBlanksShown) {
        while (!golden.empty() && golden.front().empty())
            golden.erase(golden.begin());
        while (!golden.empty() && golden.back().empty())
            golden.pop_back();
    }
    const std::string from = "tests/" + d.golden + " without its colours";
    for (std::size_t i = 0; i < std::max(sample.size(), golden.size()); ++i) {
        if (i >= sample.size()) {
            ADD_FAILURE() << d.document << ":" << sample.back().number << ": the sample report ends here, where "
                          << from << " goes on with \"" << golden[i] << "\"";
            return;
        }
        std::string text = sample[i].text;
        text.erase(text.find_last_not_of(' ') + 1);
        if (i >= golden.size()) {
            ADD_FAILURE() << d.document << ":" << sample[i].number << ": the sample report has \"" << text
                          << "\" past the end of " << from;
            return;
        }
        if (text == golden[i])
            continue;
        ADD_FAILURE() << d.document << ":" << sample[i].number << ": the sample report has \"" << text << "\", where "
                      << from << " has \"" << golden[i] << "\" (its line " << i + 1 << ")";
        // A line too many or too few puts every line after it out of step.
        if (sample.size() != golden.size()) {
            ADD_FAILURE() << d.document << ": the sample report has " << sample.size() << " lines, " << from << " "
                          << golden.size();
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, SampleReport,
    ::testing::Values(
        SampleDocument{"README.md", "golden/full-sample.txt", readmeSample, true},
        SampleDocument{"man/sysglint.new.1", "golden/full-sample.txt", manSample, false},
        SampleDocument{"man/sysglint.1", "golden/compact-sample.txt", manSample, false}
    ),
    [](const auto &info) { return testName(info.param.document); }
);

// --- Placeholder tables -----------------------------------------------------

// One edition's column in a placeholder table: its name there, and per row
// the placeholder the program printed (nothing for a row it has not).
struct Column {
    std::string edition;
    std::vector<std::optional<std::string>> printed;
};

// What each edition prints, row by row, when every source fails; for an
// edition there is none of to test (sandbox::fullProgram), the
// placeholders the tests hold for it.
std::vector<Column> printedPlaceholders() {
    const sandbox::Scene scene = cases::withEverySourceMissing();
    std::vector<Column> columns;
    const auto add = [&](const std::string &edition, const std::string &program, const auto &valuesIn,
                         const std::vector<std::string> &held) {
        std::vector<std::string> values = held;
        if (!program.empty()) {
            const auto outcome = sandbox::run(program, scene);
            EXPECT_TRUE(sandbox::cleanExit(outcome)) << edition;
            const auto found = valuesIn(outcome.out);
            EXPECT_TRUE(found.has_value()) << edition << ": not a report: " << sandbox::visible(outcome.out);
            if (found)
                values = *found;
        }
        Column column{edition, {}};
        for (std::size_t i = 0; i < kRowNames.size(); ++i)
            column.printed.push_back(i < values.size() ? std::optional(values[i]) : std::nullopt);
        columns.push_back(column);
    };
    const reports::FullValues &full = reports::kFullPlaceholders;
    const reports::CompactValues &compact = reports::kCompactPlaceholders;
    add("sysglint.new", sandbox::fullProgram(), reports::fullValuesIn,
        {full.user, full.host, full.distro, full.shell, full.cpu, full.kernel, full.uptime, full.procs});
    add("sysglint", sandbox::compactProgram(), reports::compactValuesIn,
        {compact.user, compact.host, compact.distro, compact.shell, compact.cpu, compact.kernel, compact.uptime});
    return columns;
}

// A table as a document has it: the line of each row, its row names (one
// cell may name several, "greeting, shell") and its cells.
struct TableRow {
    std::size_t line;
    std::vector<std::string> names;
    std::vector<std::string> cells;
};

struct Table {
    std::size_t line = 0;  // of its header; 0 where there is none
    std::vector<std::string> header;
    std::vector<TableRow> rows;
};

struct TableDocument {
    std::string document;
    Table (*table)(const std::vector<Line> &);
    // The placeholder a cell gives, if any: "(no row)" gives none.
    std::optional<std::string> (*placeholderIn)(const std::string &cell);
};

void PrintTo(const TableDocument &d, std::ostream *os) { *os << d.document; }

TableRow rowOf(const Line &line, std::vector<std::string> cells) {
    TableRow row{line.number, {}, cells};
    if (!cells.empty())
        row.names = cellsOf(cells.front(), ",");
    return row;
}

// The Markdown table whose header starts "| row |".
Table readmeTable(const std::vector<Line> &lines) {
    Table table;
    for (const Line &line : lines) {
        if (table.line == 0) {
            if (line.text.starts_with("| row |")) {
                table.line = line.number;
                // The edition columns are headed by the programs' names in code.
                for (std::string cell : markdownCells(line.text)) {
                    std::erase(cell, '`');
                    table.header.push_back(cell);
                }
            }
        } else if (!line.text.starts_with("|")) {
            break;
        } else if (!line.text.starts_with("|---")) {
            table.rows.push_back(rowOf(line, markdownCells(line.text)));
        }
    }
    return table;
}

// The first group of the pattern's first match in a cell.
std::optional<std::string> firstGroup(const std::string &cell, const sandbox::Pattern &pattern) {
    const auto groups = pattern.search(cell);
    if (!groups)
        return std::nullopt;
    return (*groups)[1];
}

std::optional<std::string> firstCodeSpan(const std::string &cell) {
    static const sandbox::Pattern span("`([^`]*)`");
    return firstGroup(cell, span);
}

// The -column list whose header line is ".It Sy row Ta ...".
Table manTable(const std::vector<Line> &lines) {
    Table table;
    for (const Line &line : lines) {
        if (table.line == 0) {
            if (line.text.starts_with(".It Sy row Ta ")) {
                table.line = line.number;
                for (std::string cell : cellsOf(line.text.substr(4), " Ta "))
                    table.header.push_back(cell.starts_with("Sy ") ? cell.substr(3) : cell);
            }
        } else if (line.text == ".El") {
            break;
        } else if (line.text.starts_with(".It ")) {
            table.rows.push_back(rowOf(line, cellsOf(line.text.substr(4), " Ta ")));
        }
    }
    return table;
}

std::optional<std::string> quotedLiteral(const std::string &cell) {
    static const sandbox::Pattern quoted("So Li (.*) Sc");
    return firstGroup(cell, quoted);
}

std::string shown(const std::optional<std::string> &placeholder) {
    return placeholder ? "\"" + *placeholder + "\"" : "no placeholder";
}

class PlaceholderTable : public ::testing::TestWithParam<TableDocument> {};

TEST_P(PlaceholderTable, GivesWhatEachProgramPrintsWhereItsSourceFails) {
    SANDBOX_REQUIRED();
    const TableDocument &d = GetParam();
    const Table table = d.table(linesOf(d.document));
    ASSERT_NE(table.line, 0U) << d.document << ": no placeholder table (a header row that starts with \"row\")";
    for (const Column &column : printedPlaceholders()) {
        const auto at = std::find(table.header.begin(), table.header.end(), column.edition);
        if (at == table.header.end()) {
            ADD_FAILURE() << d.document << ":" << table.line << ": the placeholder table has no column for "
                          << column.edition;
            continue;
        }
        const auto cell = static_cast<std::size_t>(at - table.header.begin());
        std::vector<bool> listed(kRowNames.size(), false);
        for (const TableRow &row : table.rows) {
            for (const std::string &name : row.names) {
                const auto known = std::find(kRowNames.begin(), kRowNames.end(), name);
                if (known == kRowNames.end()) {
                    ADD_FAILURE() << d.document << ":" << row.line << ": the placeholder table has a row \"" << name
                                  << "\", which the report has not";
                    continue;
                }
                const auto index = static_cast<std::size_t>(known - kRowNames.begin());
                listed[index] = true;
                const auto given = cell < row.cells.size() ? d.placeholderIn(row.cells[cell]) : std::nullopt;
                const auto &printed = column.printed[index];
                if (given != printed)
                    ADD_FAILURE() << d.document << ":" << row.line << ": the " << name << " row gives " << shown(given)
                                  << " for " << column.edition << ", which prints " << shown(printed)
                                  << " where its source fails";
            }
        }
        for (std::size_t i = 0; i < kRowNames.size(); ++i)
            if (!listed[i] && column.printed[i])
                ADD_FAILURE() << d.document << ":" << table.line << ": the placeholder table has no " << kRowNames[i]
                              << " row, where " << column.edition << " prints " << shown(column.printed[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, PlaceholderTable,
    ::testing::Values(
        TableDocument{"README.md", readmeTable, firstCodeSpan},
        TableDocument{"man/sysglint.new.1", manTable, quotedLiteral},
        TableDocument{"man/sysglint.1", manTable, quotedLiteral}
    ),
    [](const auto &info) { return testName(info.param.document); }
);

// --- The README's commands, by name ----------------------------------------

const std::string kReadmeLine = SYSGLINT_SOURCE_DIR "/tools/readme-line";

// Every command of the README that a tool or test runs, as it asks
// tools/readme-line for it (tools/walk takes every name, and each of its plans
// names those it runs). A caller that asks for a new name adds it here.
struct Ask {
    std::string caller;  // relative to the source tree
    std::vector<std::string> arguments;
};

const std::vector<Ask> kAsks = {
    {"tests/shell_test.cpp", {"shell-start-sh"}},
    {"tests/shell_test.cpp", {"shell-start-fish"}},
    {"bench/shell-start", {"shell-start-sh"}},
    {".ci/setup", {"--packages", "build-needs"}},
    {"tools/first-hour", {"package-lists"}},
    {"tools/first-hour", {"build-needs"}},
    {"tools/first-hour", {"release"}},
    {"tools/first-hour", {"test"}},
    {"tools/first-hour", {"release-plain"}},
    {"tools/first-hour", {"test-plain"}},
    {"tools/first-hour", {"install-home"}},
    {"tools/first-hour", {"install-everyone"}},
    {"tools/first-hour", {"install-remove"}},
    {"tools/first-hour", {"cpack"}},
    {"tools/first-hour", {"built-untar"}},
    {"tools/first-hour", {"untar-remove"}},
    {"tools/first-hour", {"built-deb-install"}},
    {"tools/first-hour", {"built-deb-remove"}},
    {"tools/walk-download", {"checksum"}},
    {"tools/walk-download", {"deb-install"}},
    {"tools/walk-download", {"deb-remove"}},
    {"tools/walk-download", {"man-db"}},
    {"tools/walk-download", {"untar"}},
    {"tools/walk-download", {"path"}},
    {"tools/walk-download", {"untar-remove"}},
    {"tools/walk-download", {"man-full"}},
    {"tools/walk-download", {"man-compact"}},
    {"tools/walk-download", {"build-needs"}},
    {"tools/walk-download", {"untar-source"}},
    {"tools/walk-download", {"test-plain"}},
    {"tests/install_test.cpp", {"untar"}},
    {"tests/install_test.cpp", {"built-untar"}},
};

bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.';
}

// Whether the text holds the name as a word of its own, not inside another.
bool holdsName(const std::string &text, const std::string &name) {
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const auto end = at + name.size();
        if ((at == 0 || !isNameCharacter(text[at - 1])) && (end == text.size() || !isNameCharacter(text[end])))
            return true;
    }
    return false;
}

// What the reader prints for each ask is what the caller runs: a name gone
// from the README, or one that names nothing, fails here rather than in the
// root step that runs it.
TEST(ReadmeCommands, EveryNameAskedForGivesLines) {
    for (const Ask &ask : kAsks) {
        std::vector<std::string> argv = {kReadmeLine};
        argv.insert(argv.end(), ask.arguments.begin(), ask.arguments.end());
        const std::string &name = ask.arguments.back();
        const auto result = commands::runCommand(argv);
        if (result.status != 0)
            ADD_FAILURE() << "README.md: " << ask.caller << " runs " << name << ", which the README does not give:\n"
                          << result.err;
        else if (result.out.find_first_not_of(" \t\n") == std::string::npos)
            ADD_FAILURE() << "README.md: " << ask.caller << " runs " << name << ", which is empty";
        EXPECT_TRUE(holdsName(sandbox::readFile(SYSGLINT_SOURCE_DIR "/" + ask.caller), name))
            << ask.caller << " no longer asks for the README's " << name << ": drop it from kAsks";
    }
}

// Every block of commands carries a name (tools/readme-line --names checks
// them all), and each name is run by some tool or test, so that a command the
// README shows is one that something tries.
TEST(ReadmeCommands, EveryCommandIsNamedAndRun) {
    const auto result = commands::runCommand({kReadmeLine, "--names"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream names(result.out);
    std::size_t count = 0;
    for (std::string name; std::getline(names, name); ++count) {
        const bool asked =
            std::any_of(kAsks.begin(), kAsks.end(), [&](const Ask &ask) { return ask.arguments.back() == name; });
        EXPECT_TRUE(asked) << "README.md names " << name << ", which no tool or test runs (kAsks)";
    }
    EXPECT_GT(count, 0U) << "README.md names no commands";
}

// The reader on small READMEs: what it prints for a name, and how it fails,
// naming the README and the name.
struct ReaderCase {
    std::string name;
    std::string readme;
    std::vector<std::string> arguments;
    int status;
    std::string printed;  // its whole output, where it succeeds
    std::string message;  // a part of its message, where it fails
};

void PrintTo(const ReaderCase &c, std::ostream *os) { *os << c.name; }

const std::string kTwoLines = "<!-- run: first second -->\n```sh\necho one  # a comment\necho two\n```\n";

const std::vector<ReaderCase> kReaderCases = {
    {"WholeBlockAsPrinted",
     "Text.\n\n<!-- run: all -->\n```sh\n# ~/.bashrc\nx=1   # set\n  echo $x\n```\n",
     {"all"},
     0,
     "# ~/.bashrc\nx=1   # set\n  echo $x\n",
     ""},
    {"OneLineOfSeveral", kTwoLines, {"first"}, 0, "echo one  # a comment\n", ""},
    {"LastLineOfSeveral", kTwoLines, {"second"}, 0, "echo two\n", ""},
    {"CodeSpan", "Remove it: `rm -f x`<!-- run: remove --> as root.\n", {"remove"}, 0, "rm -f x\n", ""},
    {"Packages",
     "<!-- run: needs -->\n```sh\napt-get install -y cmake  g++ --no-install-recommends make\n```\n",
     {"--packages", "needs"},
     0,
     "cmake\ng++\nmake\n",
     ""},
    {"NameMissing", kTwoLines, {"third"}, 1, "", "README.md has nothing named third"},
    {"NameAfterABlankLine", "<!-- run: gap -->\n\n```sh\nls\n```\n", {"gap"}, 1, "", "README.md has nothing named gap"},
    {"EmptyBlock", "<!-- run: none -->\n```sh\n```\n", {"none"}, 1, "", "README.md:1: none names nothing"},
    {"BlankLineNamed", "<!-- run: a b -->\n```sh\nls\n   \n```\n", {"b"}, 1, "", "README.md:1: b names nothing"},
    {"NamesAndLinesDiffer",
     "<!-- run: a b -->\n```sh\nls\npwd\nid\n```\n",
     {"a"},
     1,
     "",
     "README.md:1: 2 names for a block of 3 lines"},
    {"NamedTwice",
     kTwoLines + "Or `ls`<!-- run: first -->.\n",
     {"first"},
     1,
     "",
     "README.md names first twice, at lines 1 and 6"},
    {"PackagesOfNoInstallLine",
     kTwoLines,
     {"--packages", "first"},
     1,
     "",
     "README.md's first is not one apt-get install line"},
    {"NoPackages",
     "<!-- run: needs -->\n```sh\napt-get install -y\n```\n",
     {"--packages", "needs"},
     1,
     "",
     "README.md's needs installs no packages"},
    {"CheckFindsAnUnnamedBlock",
     kTwoLines + "\n```fish\nset x 1\n```\n",
     {"--names"},
     1,
     "",
     "README.md:7: a fenced block of commands without a name"},
    {"CheckFindsANameOfNothing",
     kTwoLines + "\n<!-- run: lost -->\n\nText <!-- run: stray --> here.\n",
     {"--names"},
     1,
     "",
     "README.md:7: a name before no fenced block"},
    {"CheckFindsANameAfterNoSpan",
     kTwoLines + "Text <!-- run: stray --> here.\n",
     {"--names"},
     1,
     "",
     "README.md:6: a name after no code span"},
    {"CheckListsEveryName",
     kTwoLines + "\n```\na sample, no commands\n```\nOr `ls`<!-- run: list -->.\n",
     {"--names"},
     0,
     "first\nsecond\nlist\n",
     ""},
};

class ReadmeReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReadmeReader, PrintsTheNamedLinesOrSaysWhatIsWrong) {
    const ReaderCase &c = GetParam();
    const commands::ScratchDir scratch("sysglint-readme");
    const std::string readme = (scratch.path() / "README.md").string();
    std::ofstream(readme) << c.readme;
    std::vector<std::string> argv = {kReadmeLine, "--readme", readme};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const auto result = commands::runCommand(argv);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, c.printed);
    if (c.message.empty())
        EXPECT_EQ(result.err, "");
    else
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Documents, ReadmeReader, ::testing::ValuesIn(kReaderCases), [](const auto &info) {
    return info.param.name;
});

// --- The contributors' guide -------------------------------------------------

// Every path of the checkout the guide names (a word that starts with one of
// its folders: `tools/release build/dist` names tools/release) is there, and
// every preset it runs is in CMakePresets.json, so that a file moved or a
// preset renamed fails here rather than in a reader's shell.
TEST(Contributing, NamesOnlyFilesAndPresetsThatExist) {
    static const sandbox::Pattern path(
        R"((^|[\s`(])((\.ci|bench|cmake|compact|debian|docs|full|fuzz|man|packaging|tests|tools)/[A-Za-z0-9_./-]*))"
    );
    static const sandbox::Pattern preset(R"(--preset[ =]([A-Za-z0-9_-]+))");
    const std::string source = SYSGLINT_SOURCE_DIR;
    const std::string presets = sandbox::readFile(source + "/CMakePresets.json");
    // The guide names both; finding none would mean the patterns are wrong.
    std::size_t pathsNamed = 0, presetsRun = 0;
    for (const Line &line : linesOf("CONTRIBUTING.md")) {
        for (const auto &groups : path.searchAll(line.text)) {
            ++pathsNamed;
            std::string named = groups[2];
            // A sentence may end right after a path.
            while (named.ends_with('.'))
                named.pop_back();
            if (!std::filesystem::exists(source + "/" + named))
                ADD_FAILURE() << "CONTRIBUTING.md:" << line.number << ": names " << named
                              << ", which the checkout has not";
        }
        for (const auto &groups : preset.searchAll(line.text)) {
            ++presetsRun;
            const std::string &name = groups[1];
            if (presets.find("\"name\": \"" + name + "\"") == std::string::npos)
                ADD_FAILURE() << "CONTRIBUTING.md:" << line.number << ": runs the preset " << name
                              << ", which CMakePresets.json has not";
        }
    }
    EXPECT_GT(pathsNamed, 0U);
    EXPECT_GT(presetsRun, 0U);
}

// --- The release architectures ----------------------------------------------

// The README's row of an architecture in its table of machines, as the list
// makes it: the machine; ARCH, with the Debian release its .deb is for from
// where that is later than Debian 11, which the table of files gives; RPMARCH;
// and whether a static tarball is made.
std::string readmeMachineRow(const architectures::Architecture &a) {
    std::string arch = "`" + a.debian + "`";
    if (!a.deb.empty())
        arch += " (the `.deb` for Debian " + a.deb + " and later)";
    return "| " + a.readme + " | " + arch + " | `" + a.rpm + "` | " + (a.musl.empty() ? "no" : "yes") + " |";
}

// The table of machines follows the README's comment "<!-- table: machines";
// each row, named by its ARCH, is the list's row of that architecture, and
// they stand in the list's order.
TEST(ReleaseArchitectures, MakeTheReadmeTableOfMachines) {
    const auto list = architectures::read(SYSGLINT_SOURCE_DIR);
    const auto lines = linesOf("README.md");
    auto at = std::find_if(lines.begin(), lines.end(), [](const Line &l) {
        return l.text.starts_with("<!-- table: machines");
    });
    ASSERT_NE(at, lines.end()) << "README.md: no table of machines (a line \"<!-- table: machines -->\" before it)";
    const std::size_t header = at->number + 1;
    ASSERT_TRUE(at + 1 != lines.end() && at[1].text.starts_with('|'))
        << "README.md:" << header << ": no table right after \"" << at->text << "\"";
    struct Row {
        const Line *line;
        std::string arch;
    };
    std::vector<Row> rows;
    for (++at; at != lines.end() && at->text.starts_with('|'); ++at) {
        if (at->number == header || at->text.starts_with("|---"))
            continue;
        const auto cells = markdownCells(at->text);
        rows.push_back({&*at, cells.size() > 1 ? firstCodeSpan(cells[1]).value_or("") : ""});
    }
    const auto rowOf = [&](const std::string &arch) {
        return std::find_if(rows.begin(), rows.end(), [&](const Row &r) { return r.arch == arch; });
    };
    const auto listed = [&](const std::string &arch) {
        return std::find_if(list.begin(), list.end(), [&](const auto &a) { return a.debian == arch; });
    };
    bool sameArchitectures = true;
    for (const auto &a : list) {
        const auto row = rowOf(a.debian);
        const std::string made = readmeMachineRow(a);
        const std::string from = architectures::kList + ":" + std::to_string(a.line);
        if (row == rows.end()) {
            ADD_FAILURE() << "README.md:" << header << ": the table of machines has no row of " << a.debian
                          << ", which " << from << " makes \"" << made << "\"";
            sameArchitectures = false;
        } else if (markdownCells(row->line->text) != markdownCells(made)) {
            ADD_FAILURE() << "README.md:" << row->line->number << ": the table of machines has \"" << row->line->text
                          << "\", where " << from << " makes \"" << made << "\"";
        }
    }
    for (const Row &row : rows)
        if (listed(row.arch) == list.end()) {
            ADD_FAILURE() << "README.md:" << row.line->number << ": the table of machines has a row of \"" << row.arch
                          << "\", which " << architectures::kList << " has none of";
            sameArchitectures = false;
        }
    if (!sameArchitectures)
        return;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].arch != list[i].debian) {
            ADD_FAILURE() << "README.md:" << rows[i].line->number << ": the table of machines has the row of "
                          << rows[i].arch << " where " << architectures::kList << " has " << list[i].debian
                          << " (its line " << list[i].line << "): the rows stand in the list's order";
            return;
        }
}

// The PKGBUILD's arch=() names, in the list's order, each architecture the
// list gives an Arch Linux name, and no other.
TEST(ReleaseArchitectures, MakeThePkgbuildArch) {
    const std::string pkgbuild = "packaging/arch/PKGBUILD";
    std::vector<architectures::Architecture> made;
    std::string madeLine;
    for (const auto &a : architectures::read(SYSGLINT_SOURCE_DIR))
        if (!a.archlinux.empty()) {
            made.push_back(a);
            madeLine += (madeLine.empty() ? "arch=('" : " '") + a.archlinux + "'";
        }
    madeLine += ")";
    const auto lines = linesOf(pkgbuild);
    const auto at =
        std::find_if(lines.begin(), lines.end(), [](const Line &l) { return l.text.starts_with("arch=("); });
    ASSERT_NE(at, lines.end()) << pkgbuild << ": no arch=(), where " << architectures::kList << " makes " << madeLine;
    static const sandbox::Pattern quoted("'([^']*)'");
    std::vector<std::string> named;
    for (const auto &groups : quoted.searchAll(at->text))
        named.push_back(groups[1]);
    const std::string where = pkgbuild + ":" + std::to_string(at->number) + ": ";
    bool sameNames = named.size() == made.size();
    for (const auto &a : made)
        if (std::find(named.begin(), named.end(), a.archlinux) == named.end()) {
            ADD_FAILURE() << where << "arch=() lacks '" << a.archlinux << "', for " << a.debian << " ("
                          << architectures::kList << ":" << a.line << ")";
            sameNames = false;
        }
    for (const auto &name : named)
        if (std::find_if(made.begin(), made.end(), [&](const auto &a) { return a.archlinux == name; }) == made.end())
            ADD_FAILURE() << where << "arch=() has '" << name << "', which no row of " << architectures::kList
                          << " names";
    std::vector<std::string> madeNames;
    for (const auto &a : made)
        madeNames.push_back(a.archlinux);
    if (sameNames && named != madeNames)
        ADD_FAILURE() << where << "arch=() names the architectures out of the list's order";
    if (named != madeNames)
        ADD_FAILURE() << where << "the list makes " << madeLine;
}

}  // namespace
