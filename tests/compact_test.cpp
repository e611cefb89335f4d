// End-to-end tests of sysglint, the compact edition: each case runs the built
// program in a sandbox whose fixed paths hold the case's fixtures. The cases
// dwell on where this edition's rules differ from the full edition's.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cases.hpp"
#include "reports.hpp"
#include "sandbox.hpp"

namespace {

using reports::CompactValues;
using sandbox::directory;
using sandbox::Entry;
using sandbox::file;
using sandbox::missing;
using sandbox::Scene;
using namespace cases;

const std::string kProgram = SYSGLINT_COMPACT_BINARY;
// cases also has a kMusl, visible here through the using-directive. This declaration sits in the
// nearer namespace, so it hides that one instead of clashing with it, and a plain kMusl in the
// tables below means this one. Both come from the same macro and agree.
constexpr bool kMusl = SYSGLINT_MUSL;  // built against musl rather than glibc

// Compares the whole report, not one row: members of values that a case leaves out keep their
// defaults, so a case that names only its own row also checks that the others did not change. An
// empty {} expects the default report. The checks are EXPECTs, so one run reports every rule it
// breaks, not just the first.
void expectReport(const Scene &scene, const CompactValues &values) {
    const auto outcome = sandbox::run(kProgram, scene);
    EXPECT_TRUE(sandbox::cleanExit(outcome));
    EXPECT_TRUE(sandbox::sameReport(reports::compact(values), outcome.out));
    EXPECT_TRUE(sandbox::allHeapFreed(outcome));
}

// --- The report as a whole -------------------------------------------------

TEST(CompactReport, MatchesTheGoldenSample) {
    SANDBOX_REQUIRED();
    const auto outcome =
        sandbox::run(kProgram, withFakes({{"FAKESYS_SYSNAME", "Linux"}, {"FAKESYS_RELEASE", "6.1.0"}}));
    const std::string golden = sandbox::readFile(reports::sourcePath("golden/compact-sample.txt"));
    // An ASSERT, because the comparisons below mean nothing against a sample that is empty, cut
    // short or edited, and the test stops here instead.
    ASSERT_EQ(golden.size(), 307u);
    EXPECT_TRUE(sandbox::cleanExit(outcome));
    EXPECT_TRUE(sandbox::sameReport(golden, outcome.out));
    // Ties the builder to the stored sample: the other cases take their expected text from
    // reports::compact, so its layout has to be pinned to fixed bytes once. Only the kernel row is
    // named, because the two fakes above replace the name and release it is made of.
    EXPECT_EQ(reports::compact({.kernel = "Linux 6.1.0"}), golden);
}

TEST(CompactReport, IsTheSameWhateverTheArgumentsAndEnvironment) {
    SANDBOX_REQUIRED();
    Scene scene;
    // A conversion string and an empty argument go in next to two ordinary options. The report
    // expected is still the default one, so none of them may change a byte of it.
    scene.args = {"--help", "-v", "%s%n", ""};
    scene.env = {{"NO_COLOR", "1"}, {"TERM", "dumb"}, {"LANG", "C"}, {"COLUMNS", "10"}};
    expectReport(scene, {});
}

TEST(CompactReport, IsTheSameBytesInARegularFile) {
    SANDBOX_REQUIRED();
    Scene scene;
    scene.output = Scene::Output::File;
    expectReport(scene, {});
}

TEST(CompactReport, WritesConversionsInValuesLiterally) {
    SANDBOX_REQUIRED();
    Scene scene;
    // If a value were used as a format string, %% would shrink to %, and %s and %n would reach for
    // arguments nobody passed. Four rows carry such text here: distribution, host, user and shell.
    // The shell's is the %s left after the last slash of /bin/%s.
    scene.osRelease = file("PRETTY_NAME=\"100% %s %n %d%%\"\n");
    scene.hostname = "%s%s%s%n";
    scene.passwd = "%s%n:x:1000:1000::/home/u:/bin/%s\n";
    expectReport(scene, {.user = "%s%n", .host = "%s%s%s%n", .distro = "100% %s %n %d%%", .shell = "%s"});
}

TEST(CompactReport, WritesEscapesInValuesUnchanged) {
    SANDBOX_REQUIRED();
    Scene scene;
    // The value has no quotes, so nothing is stripped or cut from it. The bar at its end keeps the
    // space and the tab from being the last characters of the row.
    scene.osRelease = file("PRETTY_NAME=\033[31mred\033[0m \t|\n");
    expectReport(scene, {.distro = "\033[31mred\033[0m \t|"});
}

// --- Distribution name -----------------------------------------------------

class CompactDistro : public ::testing::TestWithParam<FileCase> {};

TEST_P(CompactDistro, Shows) {
    SANDBOX_REQUIRED();
    Scene scene;
    // The entry can be a file with its own mode, a directory or nothing at all, so this one body
    // covers failed reads as well as odd contents.
    scene.osRelease = GetParam().entry;
    expectReport(scene, {.distro = GetParam().expected});
}

// A piece is at most 511 bytes: the key takes 12, leaving 499 of the value.
const std::string kKey = "PRETTY_NAME=";
// Longer than any piece: with the 12-byte key and the line feed it makes a line of 613 bytes, read
// as 511 and then 102. The second piece starts with x, so it cannot pass for a key.
const std::string kOverlong(600, 'x');

// The opening quote goes first, then the value is cut at the last quote left: A "B" C without an
// opening quote becomes A "B, while a lone opening quote leaves nothing to cut at. Both steps see
// the first piece only. A long quoted value has its closing quote in the second piece, so 511 - 12
// - 1 = 498 bytes remain. In the Ghost row 511 z's fill one piece, and the key then starts the
// next as if it began a line.
INSTANTIATE_TEST_SUITE_P(Cases, CompactDistro, ::testing::ValuesIn(std::vector<FileCase>{
    {"Missing", missing(), "Linux"},
    {"Unreadable", file("PRETTY_NAME=\"Distro 1\"\n", 0000), "Linux"},
    {"Directory", directory(), "Linux"},
    {"Empty", file(""), "Linux"},
    {"NoPrettyName", file("NAME=Distro\nID=distro\n"), "Linux"},
    {"KeyInLowerCase", file("pretty_name=\"Distro 1\"\n"), "Linux"},
    {"KeyIndented", file(" PRETTY_NAME=\"Distro 1\"\n"), "Linux"},
    {"Quoted", file("NAME=D\nPRETTY_NAME=\"Distro 1\"\nID=d\n"), "Distro 1"},
    {"Unquoted", file("PRETTY_NAME=Distro 1\n"), "Distro 1"},
    {"UnquotedTrailingSpaceKept", file("PRETTY_NAME=Distro 1  \n"), "Distro 1  "},
    {"InnerQuotesKept", file("PRETTY_NAME=\"A \"B\" C\"\n"), "A \"B\" C"},
    {"UnquotedCutAtLastQuote", file("PRETTY_NAME=A \"B\" C\n"), "A \"B"},
    {"OpeningQuoteOnly", file("PRETTY_NAME=\"Distro 1\n"), "Distro 1"},
    {"SpaceAfterClosingQuoteDropped", file("PRETTY_NAME=\"Distro 1\"  \n"), "Distro 1"},
    {"CarriageReturnAfterClosingQuoteDropped", file("PRETTY_NAME=\"Distro 1\"\r\n"), "Distro 1"},
    {"SingleQuotesKept", file("PRETTY_NAME='Distro 1'\n"), "'Distro 1'"},
    {"BackslashesKept", file("PRETTY_NAME=\"A\\tB\"\n"), "A\\tB"},
    {"NothingAfterKey", file("PRETTY_NAME=\n"), ""},
    {"TwoQuotes", file("PRETTY_NAME=\"\"\n"), ""},
    {"FirstOfTwo", file("PRETTY_NAME=\"One\"\nPRETTY_NAME=\"Two\"\n"), "One"},
    {"LastLineWithoutLineFeed", file("ID=d\nPRETTY_NAME=\"Distro 1\""), "Distro 1"},
    {"LongUnquotedValueCutToFirstPiece", file(kKey + kOverlong + "\n"), std::string(499, 'x')},
    {"LongQuotedValueCutToFirstPiece", file(kKey + "\"" + kOverlong + "\"\n"), std::string(498, 'x')},
    {"LongValueCutAtLastQuoteInFirstPiece", file(kKey + "\"abc\" " + kOverlong + "\"\n"), "abc"},
    {"ValueFillingThePieceExactly", file(kKey + std::string(499, 'v') + "\n"), std::string(499, 'v')},
    {"KeyAtStartOfContinuationPiece", file(std::string(511, 'z') + "PRETTY_NAME=\"Ghost\"\n"), "Ghost"},
}), caseName<FileCase>);

// --- Processor -------------------------------------------------------------

class CompactCPU : public ::testing::TestWithParam<FileCase> {};

TEST_P(CompactCPU, Shows) {
    SANDBOX_REQUIRED();
    Scene scene;
    scene.cpuInfo = GetParam().entry;
    expectReport(scene, {.cpu = GetParam().expected});
}

// 13 bytes, with one space after the colon. The model starts two characters after the colon, so
// that space is what gets skipped.
const std::string kModelKey = "model name\t: ";
// A "model name" line whose colon is the 511th byte, the last of its piece.
const std::string kColonEndsPiece = "model name" + std::string(500, ' ') + ":  Hidden\n";

// Counting and choosing the model are separate: a line with no text after its colon still counts,
// so an empty one followed by Example CPU gives 2 cores. Two characters are skipped from the colon
// on whatever they are, hence xample. With 600 M's the first piece holds 511 - 13 = 498 of them,
// cut to 255; the rest form a piece without the key, so the count stays 1.
INSTANTIATE_TEST_SUITE_P(Cases, CompactCPU, ::testing::ValuesIn(std::vector<FileCase>{
    {"Missing", missing(), "unknown"},
    {"Unreadable", file(sandbox::cpuBlocks(2, "Example CPU"), 0000), "unknown"},
    {"Directory", directory(), "unknown"},
    {"Empty", file(""), "unknown"},
    {"NoModelName", file("Processor\t: ARMv7\nprocessor\t: 0\n"), "unknown"},
    {"EightBlocks", file(sandbox::cpuBlocks(8, "Example CPU")), "Example CPU (8 cores)"},
    {"OneBlock", file(sandbox::cpuBlocks(1, "Example CPU")), "Example CPU (1 cores)"},
    {"FirstOfTwoModels", file("model name\t: First\nmodel name\t: Second\n"), "First (2 cores)"},
    {"EmptyValueThenModel", file("model name\t:\nmodel name\t: Example CPU\n"), "Example CPU (2 cores)"},
    {"NoLineSuppliesModel", file("model name\t:\nmodel name\nmodel name\t: \n"), "unknown"},
    {"ColonLastInFile", file("model name\t:"), "unknown"},
    {"ColonLastInPiece", file(kColonEndsPiece + kModelKey + "Example CPU\n"), "Example CPU (2 cores)"},
    {"NoSpaceAfterColonLosesFirstCharacter", file("model name:Example\n"), "xample (1 cores)"},
    {"LongerKeyMatches", file("model names\t: Example CPU\n"), "Example CPU (1 cores)"},
    {"IndentedKeyDoesNotMatch", file(" model name\t: Other\nmodel name\t: Example CPU\n"), "Example CPU (1 cores)"},
    {"TrailingWhiteSpaceKept", file("model name\t: Example CPU  \n"), "Example CPU   (1 cores)"},
    {"CarriageReturnKept", file("model name\t: Example CPU\r\n"), "Example CPU\r (1 cores)"},
    {"ModelCutTo255", file(kModelKey + std::string(300, 'M') + "\n"), std::string(255, 'M') + " (1 cores)"},
    {"ModelExactly255", file(kModelKey + std::string(255, 'M') + "\n"), std::string(255, 'M') + " (1 cores)"},
    {"ModelLongerThanAPiece", file(kModelKey + std::string(600, 'M') + "\n"), std::string(255, 'M') + " (1 cores)"},
    {"KeyAtStartOfContinuationPiece", file(std::string(511, 'f') + "model name : X\n" + kModelKey + "Y\n"), "X (2 cores)"},
    {"ManyBlocks", file(sandbox::cpuBlocks(4096, "Example CPU")), "Example CPU (4096 cores)"},
}), caseName<FileCase>);

// --- Uptime ----------------------------------------------------------------

class CompactUptime : public ::testing::TestWithParam<FileCase> {};

TEST_P(CompactUptime, Shows) {
    SANDBOX_REQUIRED();
    Scene scene;
    scene.uptime = GetParam().entry;
    expectReport(scene, {.uptime = GetParam().expected});
}

// Fractions are dropped before the range check, so 2147483647.99 still fits and 2147483648.00 does
// not. The first is 35791394 whole minutes: 24855 days, with 194 minutes over, or 3h 14m. Below
// zero each part has its own sign: -3660 seconds are -61 minutes, shown as -1h -1m. Zero hours
// stay once there are days, as in 1d 0h 0m.
INSTANTIATE_TEST_SUITE_P(Cases, CompactUptime, ::testing::ValuesIn(std::vector<FileCase>{
    {"Missing", missing(), "unknown"},
    {"Unreadable", file("100.00 50.00\n", 0000), "unknown"},
    {"Directory", directory(), "unknown"},
    {"Empty", file(""), "unknown"},
    {"NotANumber", file("up 5 days\n"), "unknown"},
    {"Zero", file("0.00 0.00\n"), "0m"},
    {"UnderAMinute", file("59.99 10.00\n"), "0m"},
    {"JustUnderAnHour", file("3599.99 10.00\n"), "59m"},
    {"OneHour", file("3600.00 10.00\n"), "1h 0m"},
    {"JustUnderADay", file("86399.99 10.00\n"), "23h 59m"},
    {"OneDayShowsZeroHoursAndMinutes", file("86400.00 10.00\n"), "1d 0h 0m"},
    {"OneDayOneMinute", file("86460.00 10.00\n"), "1d 0h 1m"},
    {"OneDayOneHourOneMinute", file("90060.00 10.00\n"), "1d 1h 1m"},
    {"SecondNumberIgnored", file("12345.67 99999999.00\n"), "3h 25m"},
    {"Negative", file("-3660.00\n"), "-1h -1m"},
    {"LargestThatFits", file("2147483647.99\n"), "24855d 3h 14m"},
    {"MostNegativeThatFits", file("-2147483648.99\n"), "-24855d -3h -14m"},
    {"TooLargeForSeconds", file("2147483648.00\n"), "unknown"},
    {"TooNegativeForSeconds", file("-2147483649.00\n"), "unknown"},
    {"Infinite", file("inf\n"), "unknown"},
    {"NotFinite", file("nan\n"), "unknown"},
}), caseName<FileCase>);

// --- Account: user name and shell ------------------------------------------

class CompactShell : public ::testing::TestWithParam<ShellCase> {};

TEST_P(CompactShell, Shows) {
    SANDBOX_REQUIRED();
    expectReport(withLoginShell(GetParam().loginShell), {.shell = GetParam().expected});
}

// The row shows what follows the last slash, or the whole field if it has none. When nothing
// follows, as in /usr/bin/zsh/, the placeholder appears, not the directory before it.
INSTANTIATE_TEST_SUITE_P(Cases, CompactShell, ::testing::ValuesIn(std::vector<ShellCase>{
    {"Path", "/bin/bash", "bash"},
    {"NoSlash", "zsh", "zsh"},
    {"RelativePath", "bin/fish", "fish"},
    {"TrailingSlash", "/usr/bin/zsh/", "unknown"},
    {"RootOnly", "/", "unknown"},
    {"EmptyField", "", "unknown"},
}), caseName<ShellCase>);

// These cases change accounts, host names and kernel fields, not a single file, so each carries a
// whole scene and a full set of expected values.
class CompactSystem : public ::testing::TestWithParam<SceneCase<CompactValues>> {};

TEST_P(CompactSystem, Shows) {
    SANDBOX_REQUIRED();
    expectReport(GetParam().scene, GetParam().expected);
}

// An empty host name is a valid answer and gives an empty row; only a failing call gives unknown.
// A limit of -1 must not shorten a name, even one of 64 bytes. The longest kernel row is 64 + 1 +
// 64 = 129 bytes. A missing name or shell field affects its own row alone, while a missing entry
// takes both.
INSTANTIATE_TEST_SUITE_P(Cases, CompactSystem, ::testing::ValuesIn(std::vector<SceneCase<CompactValues>>{
    {"NoPasswordEntry", withAccount(sandbox::kNobodyKnows), {.user = "unknown", .shell = "unknown"}},
    // musl's getpwuid finds no entry in a line with an empty name.
    {"EmptyUserName", withAccount(sandbox::kUser1, ":x:1000:1000::/home/u:/bin/sh\n"),
     {.user = "unknown", .shell = kMusl ? "unknown" : "sh"}},
    {"NameFieldAbsent", withFakes({{"FAKESYS_PW_FIELDS_NULL", "name"}}), {.user = "unknown"}},
    {"ShellFieldAbsent", withFakes({{"FAKESYS_PW_FIELDS_NULL", "shell"}}), {.shell = "unknown"}},
    {"EmptyHostName", withHost(""), {.host = ""}},
    {"LongestHostName", withHost(kLongestHostName), {.host = kLongestHostName}},
    {"HostNameLimitUnknown", withHost("host1", {{"FAKESYS_HOST_NAME_MAX", "-1"}}), {}},
    {"HostNameLimitUnknownLongestName", withHost(kLongestHostName, {{"FAKESYS_HOST_NAME_MAX", "-1"}}),
     {.host = kLongestHostName}},
    {"HostNameFails", withFakes({{"FAKESYS_FAIL", "gethostname"}}), {.host = "unknown"}},
    {"KernelNameAndRelease", withFakes({{"FAKESYS_SYSNAME", "Linux"}, {"FAKESYS_RELEASE", "6.1.0"}}),
     {.kernel = "Linux 6.1.0"}},
    {"KernelLongestFields",
     withFakes({{"FAKESYS_SYSNAME", kLongestUtsField}, {"FAKESYS_RELEASE", kLongestUtsField}}),
     {.kernel = kLongestUtsField + " " + kLongestUtsField}},
    {"KernelFails", withFakes({{"FAKESYS_FAIL", "uname"}}), {.kernel = "unknown"}},
}), caseName<SceneCase<CompactValues>>);

TEST(CompactReport, EverySourceMissingGivesEveryPlaceholder) {
    SANDBOX_REQUIRED();
    // A user without a password entry empties two rows at once, user and shell.
    Scene scene = withAccount(sandbox::kNobodyKnows);
    scene.env = {{"FAKESYS_FAIL", "gethostname,uname"}};
    scene.osRelease = missing();
    scene.cpuInfo = missing();
    scene.uptime = missing();
    // These values are positional and follow the member order of CompactValues. The third is the
    // distribution, the one row whose placeholder is Linux, so reordering the members would break
    // this line.
    expectReport(scene, {"unknown", "unknown", "Linux", "unknown", "unknown", "unknown", "unknown"});
}

}  // namespace
