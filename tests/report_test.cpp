// End-to-end tests of the report as a whole, in both editions: its layout
// against the golden samples, and what the report is wherever it is asked
// for and whatever its values hold.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cases.hpp"
#include "reports.hpp"
#include "sandbox.hpp"

namespace {

using reports::CompactValues;
using sandbox::file;
using sandbox::Scene;
using namespace cases;

TEST(ReportLayout, MatchesTheGoldenSamples) {
    SANDBOX_REQUIRED();
    // The kernel text and process count differ between machines and runs, so they are pinned here;
    // the other values are the scene's defaults, which the builders also start from.
    const Scene scene =
        withFakes({{"FAKESYS_SYSNAME", "Linux"}, {"FAKESYS_RELEASE", "6.1.0"}, {"FAKESYS_PROCS", "123"}});
    struct Golden {
        std::string program;
        std::string file;
        std::size_t bytes;
        std::string layout;  // what the other cases are checked against
    };
    const Golden editions[] = {
        {sandbox::fullProgram(), "golden/full-sample.txt", 443,
         reports::full({.kernel = "Linux 6.1.0", .procs = "123"})},
        {sandbox::compactProgram(), "golden/compact-sample.txt", 307, reports::compact({.kernel = "Linux 6.1.0"})},
    };
    for (const auto &edition : editions) {
        SCOPED_TRACE(edition.file);
        const std::string golden = sandbox::readFile(reports::sourcePath(edition.file));
        // A wrong length ends the whole test, the later edition included, before any text is
        // compared.
        ASSERT_EQ(golden.size(), edition.bytes);
        // Compared before the skip below, so the layout is checked even where there is no program
        // to run.
        EXPECT_EQ(edition.layout, golden);
        if (edition.program.empty())
            continue;  // none to test (sandbox::fullProgram)
        const auto outcome = sandbox::run(edition.program, scene);
        EXPECT_TRUE(sandbox::cleanExit(outcome));
        EXPECT_TRUE(sandbox::sameReport(golden, outcome.out));
    }
}

// Option-like arguments, a conversion, an empty argument and a 10-column terminal must not change
// the default report.
Scene withArgumentsAndEnvironment() {
    Scene scene;
    scene.args = {"--help", "-v", "%s%n", ""};
    scene.env = {{"NO_COLOR", "1"}, {"TERM", "dumb"}, {"LANG", "C"}, {"COLUMNS", "10"}};
    return scene;
}

// The expected report keeps its colour sequences, so neither edition may drop them when writing to
// a file.
Scene toRegularFile() {
    Scene scene;
    scene.output = Scene::Output::File;
    return scene;
}

Scene withInputClosed() {
    Scene scene;
    scene.inputClosed = true;
    return scene;
}

// Over 5000 bytes, far past a 511-byte piece, of which the key and opening quote already take 13.
const std::string kOddValue = "\033[31mred\033[0m %s %n \\ \t" + std::string(5000, 'w');

// An empty host name is a value, not a missing source: its row is expected empty, not "unknown".
Scene withOddValues() {
    Scene scene;
    scene.osRelease = file("PRETTY_NAME=\"" + kOddValue + "\"\n");
    scene.hostname = "";
    return scene;
}

// Used as a format, the value's "%%" would shrink to "%"; the expected text keeps both. The shell
// is what follows the last slash, here "%s".
Scene withConversionsInValues() {
    Scene scene;
    scene.osRelease = file("PRETTY_NAME=\"100% %s %n %d%%\"\n");
    scene.hostname = "%s%s%s%n";
    scene.passwd = "%s%n:x:1000:1000::/home/u:/bin/%s\n";
    return scene;
}

Scene withEscapesInValues() {
    Scene scene;
    scene.osRelease = file("PRETTY_NAME=\033[31mred\033[0m \t|\n");
    return scene;
}

class Report : public ::testing::TestWithParam<EditionsCase> {};

TEST_P(Report, Is) {
    SANDBOX_REQUIRED();
    expectReports(GetParam().scene, GetParam().full, GetParam().compact);
}

// A row names only the values that differ from the defaults, so {} expects the normal report.
INSTANTIATE_TEST_SUITE_P(Cases, Report, ::testing::ValuesIn(std::vector<EditionsCase>{
    {"TheSameWhateverTheArgumentsAndEnvironment", withArgumentsAndEnvironment(), {}, CompactValues{}},
    {"TheSameBytesInARegularFile", toRegularFile(), {}, CompactValues{}},
    // Every file a probe opens is then descriptor 0, which is no failure.
    {"TheSameWithStandardInputClosed", withInputClosed(), {}, CompactValues{}},
    // The compact edition cuts the long name to its line's first piece.
    {"ValuesWrittenUnchanged", withOddValues(), {.host = "", .distro = kOddValue},
     CompactValues{.host = "", .distro = kOddValue.substr(0, kPieceQuotedValue)}},
    {"ConversionsInValuesWrittenLiterally", withConversionsInValues(),
     {.user = "%s%n", .host = "%s%s%s%n", .distro = "100% %s %n %d%%", .shell = "%s"},
     CompactValues{.user = "%s%n", .host = "%s%s%s%n", .distro = "100% %s %n %d%%", .shell = "%s"}},
    {"EscapesInValuesWrittenUnchanged", withEscapesInValues(), {.distro = "\033[31mred\033[0m \t|"},
     CompactValues{.distro = "\033[31mred\033[0m \t|"}},
    {"EverySourceMissingGivesEveryPlaceholder", withEverySourceMissing(),
     reports::kFullPlaceholders, reports::kCompactPlaceholders},
}), caseName<EditionsCase>);

}  // namespace
