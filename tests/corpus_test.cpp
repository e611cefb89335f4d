// Both programs over real /etc/os-release and /proc/cpuinfo files captured from
// many systems: whatever the file holds, the run is clean, the report has its
// shape and every fixed text stands in its place. Each file is a test of its
// own, so that CTest spreads them over its jobs.

#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "pattern.hpp"
#include "reports.hpp"
#include "sandbox.hpp"

namespace {

using sandbox::Scene;

const std::string kCorpus = SYSGLINT_CORPUS_DIR;

const std::string kKinds[] = {"os-release", "cpuinfo", "uptime"};

struct CorpusFile {
    std::string path;
};
void PrintTo(const CorpusFile &file, std::ostream *out) {
    *out << std::filesystem::path(file.path).filename().string();
}

// The files of one kind, in name order; none where the corpus is absent.
std::vector<CorpusFile> corpusFiles(const std::string &kind) {
    const std::string directory = kCorpus + "/" + kind;
    std::vector<CorpusFile> files;
    if (std::filesystem::is_directory(directory))
        for (auto &path : sandbox::filesIn(directory))
            files.push_back({std::move(path)});
    return files;
}

// A test name from a file name: its letters and digits, other bytes as '_',
// with a number added where two files would give the same name.
std::string testName(const ::testing::TestParamInfo<CorpusFile> &info) {
    static std::set<std::string> taken;
    std::string name = std::filesystem::path(info.param.path).filename().string();
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    if (!taken.insert(name).second)
        name += "_" + std::to_string(info.index);
    taken.insert(name);
    return name;
}

// Without the corpus its tests are not made at all; this says so, and fails
// where skips are not allowed.
TEST(Corpus, IsThere) {
    for (const auto &kind : kKinds) {
        const std::string directory = kCorpus + "/" + kind;
        if (!std::filesystem::is_directory(directory)) {
            if (sandbox::skipIsFailure())
                FAIL() << "no corpus at " << directory;
            GTEST_SKIP() << "no corpus at " << directory << "; skipping it";
        }
        EXPECT_FALSE(sandbox::filesIn(directory).empty()) << directory << " holds no files";
    }
}

// Splits a report into its lines, without their line feeds; the last element
// is what follows the last line feed.
std::vector<std::string> linesOf(const std::string &report) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto end = report.find('\n'); end != std::string::npos; end = report.find('\n', start)) {
        lines.push_back(report.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(report.substr(start));
    return lines;
}

using Layout = std::function<std::string(const std::vector<std::string> &values)>;

std::string fullLayout(const std::vector<std::string> &v) {
    return reports::full({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
}

std::string compactLayout(const std::vector<std::string> &v) {
    return reports::compact({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
}

struct Edition {
    std::string program;
    Layout layout;
    std::optional<std::vector<std::string>> (*valuesIn)(std::string_view report);
    std::size_t fixedBytes;
    std::size_t lines;
};

const Edition kFull{sandbox::fullProgram(), fullLayout, reports::fullValuesIn, 374, 11};
const Edition kCompact{sandbox::compactProgram(), compactLayout, reports::compactValuesIn, 241, 10};

// Runs the edition over scene and checks the shape; returns the values.
std::vector<std::string> checkShape(const Edition &edition, const Scene &scene, const std::string &what) {
    const auto outcome = sandbox::run(edition.program, scene);
    EXPECT_TRUE(sandbox::cleanExit(outcome)) << what;
    const auto found = edition.valuesIn(outcome.out);
    EXPECT_TRUE(found.has_value()) << what << ": not the report's layout:\n" << sandbox::visible(outcome.out);
    if (!found)
        return {};
    const auto &values = *found;
    EXPECT_EQ(linesOf(outcome.out).size() - 1, edition.lines) << what;
    std::size_t valueBytes = 0;
    for (const auto &value : values)
        valueBytes += value.size();
    EXPECT_EQ(outcome.out.size() - valueBytes, edition.fixedBytes) << what;
    EXPECT_EQ(edition.layout(values), outcome.out) << what;
    return values;
}

// Runs both editions over scene, checking each report's shape; their values,
// none for an edition there is none of to test (sandbox::fullProgram).
std::pair<std::vector<std::string>, std::vector<std::string>> bothEditions(
    const Scene &scene, const std::string &what
) {
    std::vector<std::string> full;
    if (!kFull.program.empty())
        full = checkShape(kFull, scene, what);
    return {full, checkShape(kCompact, scene, what)};
}

// The name between the quotes of the first PRETTY_NAME line, where that line
// is plainly quoted, as nearly every real file has it; empty otherwise.
std::string plainlyQuotedName(const std::string &osRelease) {
    static const sandbox::Pattern plain("PRETTY_NAME=\"([^\"\r]*)\"");
    for (const auto &line : linesOf(osRelease)) {
        if (!line.starts_with("PRETTY_NAME="))
            continue;
        const auto groups = plain.match(line);
        return groups ? (*groups)[1] : std::string();
    }
    return {};
}

class OsReleaseFile : public ::testing::TestWithParam<CorpusFile> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OsReleaseFile);

TEST_P(OsReleaseFile, GivesAWellFormedReport) {
    SANDBOX_REQUIRED();
    const auto &path = GetParam().path;
    const std::string content = sandbox::readFile(path);
    Scene scene;
    scene.osRelease = sandbox::file(content);
    const auto [full, compact] = bothEditions(scene, path);
    const auto name = plainlyQuotedName(content);
    if (name.empty())
        return;
    if (!full.empty())
        EXPECT_EQ(full[2], name) << path;
    if (!compact.empty())
        EXPECT_EQ(compact[2], name) << path;
}

INSTANTIATE_TEST_SUITE_P(Corpus, OsReleaseFile, ::testing::ValuesIn(corpusFiles("os-release")), testName);

// How many lines begin with "model name", counted without the programs' rules.
int modelLines(const std::string &cpuInfo) {
    int count = cpuInfo.starts_with("model name") ? 1 : 0;
    for (auto at = cpuInfo.find("\nmodel name"); at != std::string::npos; at = cpuInfo.find("\nmodel name", at + 1))
        ++count;
    return count;
}

class CpuInfoFile : public ::testing::TestWithParam<CorpusFile> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CpuInfoFile);

TEST_P(CpuInfoFile, GivesAWellFormedReport) {
    SANDBOX_REQUIRED();
    const auto &path = GetParam().path;
    const std::string content = sandbox::readFile(path);
    Scene scene;
    scene.cpuInfo = sandbox::file(content);
    const auto [full, compact] = bothEditions(scene, path);
    const std::string count = " (" + std::to_string(modelLines(content)) + " cores)";
    if (!full.empty() && full[4] != reports::kFullPlaceholders.cpu)
        EXPECT_TRUE(full[4].ends_with(count)) << path << ": " << full[4];
    if (!compact.empty() && compact[4] != reports::kCompactPlaceholders.cpu)
        EXPECT_TRUE(compact[4].ends_with(count)) << path << ": " << compact[4];
    // Real models are short, so both editions name the same one.
    if (!full.empty() && !compact.empty() && full[4] != reports::kFullPlaceholders.cpu && full[4].size() < 200)
        EXPECT_EQ(full[4], compact[4]) << path;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CpuInfoFile, ::testing::ValuesIn(corpusFiles("cpuinfo")), testName);

class UptimeFile : public ::testing::TestWithParam<CorpusFile> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(UptimeFile);

TEST_P(UptimeFile, GivesAWellFormedReport) {
    SANDBOX_REQUIRED();
    const auto &path = GetParam().path;
    Scene scene;
    scene.uptime = sandbox::file(sandbox::readFile(path));
    const auto [full, compact] = bothEditions(scene, path);
    if (!full.empty())
        EXPECT_NE(full[6], reports::kFullPlaceholders.uptime) << path;
    if (!compact.empty())
        EXPECT_NE(compact[6], reports::kCompactPlaceholders.uptime) << path;
}

INSTANTIATE_TEST_SUITE_P(Corpus, UptimeFile, ::testing::ValuesIn(corpusFiles("uptime")), testName);

}  // namespace
