// End-to-end tests of sysglint.new, the full edition: each case runs the built
// program in a sandbox whose fixed paths hold the case's fixtures.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cases.hpp"
#include "reports.hpp"
#include "sandbox.hpp"

namespace {

using reports::FullValues;
using sandbox::directory;
using sandbox::Entry;
using sandbox::file;
using sandbox::missing;
using sandbox::Scene;
using namespace cases;

// Path of the built program, which the build passes in as a macro. Every case hands it to
// sandbox::run with a Scene, and the Scene's members replace single inputs such as a file, the
// host name or the environment. A case names only the report values its change affects; the rest
// keep the defaults of FullValues, so a change that leaks into another line of the report fails
// the case too.
const std::string kProgram = SYSGLINT_FULL_BINARY;

// Runs the scene and expects a clean run with exactly the report of values.
void expectReport(const Scene &scene, const FullValues &values) {
    const auto outcome = sandbox::run(kProgram, scene);
    // Both checks are EXPECT, not ASSERT, so a run that ends badly still shows how its report
    // differs.
    EXPECT_TRUE(sandbox::cleanExit(outcome));
    EXPECT_TRUE(sandbox::sameReport(reports::full(values), outcome.out));
}

// --- The report as a whole -------------------------------------------------

TEST(FullReport, MatchesTheGoldenSample) {
    SANDBOX_REQUIRED();
    Scene scene;
    // The kernel and the process count come from the machine the tests run on, so fakesys pins
    // them here to the values written in the golden file.
    scene.env = {{"FAKESYS_SYSNAME", "Linux"}, {"FAKESYS_RELEASE", "6.1.0"}, {"FAKESYS_PROCS", "123"}};
    const auto outcome = sandbox::run(kProgram, scene);
    const std::string golden = sandbox::readFile(reports::sourcePath("golden/full-sample.txt"));
    // ASSERT stops the test at once: with a sample of any other length, the comparisons below
    // would measure the program against the wrong text.
    ASSERT_EQ(golden.size(), 443u);
    EXPECT_TRUE(sandbox::cleanExit(outcome));
    EXPECT_TRUE(sandbox::sameReport(golden, outcome.out));
    // The layout the other cases are checked against is the golden one.
    EXPECT_EQ(reports::full({.kernel = "Linux 6.1.0", .procs = "123"}), golden);
}

// Expects the default report although arguments and environment change, so neither may influence
// the output.
TEST(FullReport, IsTheSameWhateverTheArgumentsAndEnvironment) {
    SANDBOX_REQUIRED();
    Scene scene;
    // An option-like word, a string of printf conversions and an empty argument: "%s%n" would do
    // damage if an argument were ever used as a format string.
    scene.args = {"--help", "-v", "%s%n", ""};
    // Programs commonly read these variables to choose colours, language or line width.
    scene.env = {{"NO_COLOR", "1"}, {"TERM", "dumb"}, {"LANG", "C"}, {"COLUMNS", "10"}};
    expectReport(scene, {});
}

TEST(FullReport, IsTheSameBytesInARegularFile) {
    SANDBOX_REQUIRED();
    Scene scene;
    scene.output = Scene::Output::File;
    // The empty braces keep every default value, so the kind of output is the only thing that
    // differs from an ordinary run.
    expectReport(scene, {});
}

TEST(FullReport, WritesValuesUnchangedWhateverTheyHold) {
    SANDBOX_REQUIRED();
    Scene scene;
    // Escape sequences, printf conversions, a backslash and a tab, 22 bytes in all, are followed
    // by 5000 letters. Any escaping, formatting or shortening of the value would therefore show.
    // It ends in a letter, so only the quotes added around it below are stripped.
    const std::string odd = "\033[31mred\033[0m %s %n \\ \t" + std::string(5000, 'w');
    scene.osRelease = file("PRETTY_NAME=\"" + odd + "\"\n");
    scene.hostname = "";
    expectReport(scene, {.host = "", .distro = odd});
}

TEST(FullReport, EmptyUserNameLeavesTheGreetingNamingNobody) {
    SANDBOX_REQUIRED();
    Scene scene;
    // The entry for user 1000 exists but its name field is empty. That must show as an empty name,
    // not as the "unknown" expected where there is no entry at all.
    scene.passwd = ":x:1000:1000::/home/nobody:/bin/sh\n";
    expectReport(scene, {.user = ""});
}

// --- Distribution name -----------------------------------------------------

class FullDistro : public ::testing::TestWithParam<FileCase> {};

// Each case replaces the os-release file alone and expects only the distribution to change.
TEST_P(FullDistro, Shows) {
    SANDBOX_REQUIRED();
    Scene scene;
    scene.osRelease = GetParam().entry;
    expectReport(scene, {.distro = GetParam().expected});
}

// Longer than 64 KiB (65536 bytes), so the line cannot fit in a single read of that size. The
// parentheses matter: braces would be taken as a list of two characters.
const std::string kLongValue(70000, 'x');
// Puts the PRETTY_NAME line across the end of the first 64 KiB read.
const std::string kPadding = "A=" + std::string(65530, 'y') + "\n";

// The key must start its line in exact case, and the first match wins even when its value is
// empty; "unknown linux" is for no match or no readable file. One quote is dropped at each end
// independently, but only as the very first or last byte, so a trailing space or carriage return
// keeps the closing one. kPadding is 2 + 65530 + 1 = 65533 bytes, so "PRE" ends the first 64 KiB
// and "TTY_NAME" begins the next. The zero-byte case passes its length, 18, because a plain
// literal would end at the zero.
INSTANTIATE_TEST_SUITE_P(Cases, FullDistro, ::testing::ValuesIn(std::vector<FileCase>{
    {"Missing", missing(), "unknown linux"},
    {"Unreadable", file("PRETTY_NAME=\"Distro 1\"\n", 0000), "unknown linux"},
    {"Directory", directory(), "unknown linux"},
    {"Empty", file(""), "unknown linux"},
    {"NoPrettyName", file("NAME=Distro\nID=distro\n"), "unknown linux"},
    {"KeyInLowerCase", file("pretty_name=\"Distro 1\"\n"), "unknown linux"},
    {"KeyIndented", file(" PRETTY_NAME=\"Distro 1\"\n"), "unknown linux"},
    {"KeyCommentedOut", file("#PRETTY_NAME=\"Distro 1\"\n"), "unknown linux"},
    {"KeyWithoutEquals", file("PRETTY_NAME\n"), "unknown linux"},
    {"Quoted", file("NAME=D\nPRETTY_NAME=\"Distro 1\"\nID=d\n"), "Distro 1"},
    {"Unquoted", file("PRETTY_NAME=Distro 1\n"), "Distro 1"},
    {"OpeningQuoteOnly", file("PRETTY_NAME=\"Distro 1\n"), "Distro 1"},
    {"ClosingQuoteOnly", file("PRETTY_NAME=Distro 1\"\n"), "Distro 1"},
    {"InnerQuotesKept", file("PRETTY_NAME=\"A \"B\" C\"\n"), "A \"B\" C"},
    {"EscapesNotInterpreted", file("PRETTY_NAME=\"A \\\"B\\\"\"\n"), "A \\\"B\\\""},
    {"SingleQuotesKept", file("PRETTY_NAME='Distro 1'\n"), "'Distro 1'"},
    {"TrailingSpaceKeepsClosingQuote", file("PRETTY_NAME=\"Distro 1\"  \n"), "Distro 1\"  "},
    {"CarriageReturnKeepsClosingQuote", file("PRETTY_NAME=\"Distro 1\"\r\n"), "Distro 1\"\r"},
    {"TwoQuotes", file("PRETTY_NAME=\"\"\n"), ""},
    {"OneQuote", file("PRETTY_NAME=\"\n"), ""},
    {"NothingAfterKey", file("PRETTY_NAME=\n"), ""},
    {"FirstLineWinsEvenEmpty", file("PRETTY_NAME=\nPRETTY_NAME=\"Other\"\n"), ""},
    {"FirstOfTwo", file("PRETTY_NAME=\"One\"\nPRETTY_NAME=\"Two\"\n"), "One"},
    {"LastLineWithoutLineFeed", file("ID=d\nPRETTY_NAME=\"Distro 1\""), "Distro 1"},
    {"OnlyLineWithoutLineFeed", file("PRETTY_NAME=Distro 1"), "Distro 1"},
    {"BlankLinesBefore", file("\n\n\nPRETTY_NAME=\"Distro 1\"\n"), "Distro 1"},
    {"ZeroByteInValue", file(std::string("PRETTY_NAME=\"A\0B\"\n", 18)), std::string("A\0B", 3)},
    {"LongLineWhole", file("PRETTY_NAME=\"" + kLongValue + "\"\n"), kLongValue},
    {"LineAcrossReadChunks", file(kPadding + "PRETTY_NAME=\"Distro 1\"\n"), "Distro 1"},
}), caseName<FileCase>);

// --- Processor -------------------------------------------------------------

class FullCPU : public ::testing::TestWithParam<FileCase> {};

// The expected text holds model and core count together, so each case checks both.
TEST_P(FullCPU, Shows) {
    SANDBOX_REQUIRED();
    Scene scene;
    scene.cpuInfo = GetParam().entry;
    expectReport(scene, {.cpu = GetParam().expected});
}

// Has "Processor" and "processor" lines but no "model name", so neither a model nor a count may be
// taken from it.
const std::string kArmCpuInfo =
    "Processor\t: ARMv7 Processor rev 10 (v7l)\nprocessor\t: 0\nBogoMIPS\t: 996.14\n\nHardware\t: Freescale\n";
// At 300 characters it would not fit a 256-byte line buffer, so a model cut short there would
// show.
const std::string kLongModel(300, 'M');

// Every line starting with "model name" counts as a core, even one without a usable value. The
// model is taken from the first such line with more than one character after its first colon, and
// it starts two characters past that colon: "model name:Example" gives "xample", while a colon and
// a lone space count as empty. Without a model the count is dropped too: three matching lines that
// supply none give just "unknown CPU". The word "cores" stays plural for one.
INSTANTIATE_TEST_SUITE_P(Cases, FullCPU, ::testing::ValuesIn(std::vector<FileCase>{
    {"Missing", missing(), "unknown CPU"},
    {"Unreadable", file(sandbox::cpuBlocks(2, "Example CPU"), 0000), "unknown CPU"},
    {"Directory", directory(), "unknown CPU"},
    {"Empty", file(""), "unknown CPU"},
    {"NoModelName", file(kArmCpuInfo), "unknown CPU"},
    {"FourBlocks", file(sandbox::cpuBlocks(4, "Example CPU")), "Example CPU (4 cores)"},
    {"OneBlock", file(sandbox::cpuBlocks(1, "Example CPU")), "Example CPU (1 cores)"},
    {"FirstOfTwoModels", file("model name\t: First\nmodel name\t: Second\n"), "First (2 cores)"},
    {"EmptyValueThenModel", file("model name\t:\nmodel name\t: Example CPU\n"), "Example CPU (2 cores)"},
    {"OneCharacterAfterColonIsEmpty", file("model name\t: \nmodel name\t: Example CPU\n"), "Example CPU (2 cores)"},
    {"NoColonCountedOnly", file("model name Example\nmodel name\t: Example CPU\n"), "Example CPU (2 cores)"},
    {"NoLineSuppliesModel", file("model name\t:\nmodel name\nmodel name\t: \n"), "unknown CPU"},
    {"NoSpaceAfterColonLosesFirstCharacter", file("model name:Example\n"), "xample (1 cores)"},
    {"LongerKeyMatches", file("model names\t: Example CPU\n"), "Example CPU (1 cores)"},
    {"IndentedKeyDoesNotMatch", file(" model name\t: Other\nmodel name\t: Example CPU\n"), "Example CPU (1 cores)"},
    {"KeyInOtherCaseDoesNotMatch", file("Model name\t: Other\nmodel name\t: Example CPU\n"), "Example CPU (1 cores)"},
    {"ColonInModelKept", file("model name\t: A: B\n"), "A: B (1 cores)"},
    {"TrailingWhiteSpaceKept", file("model name\t: Example CPU  \t\n"), "Example CPU  \t (1 cores)"},
    {"CarriageReturnKept", file("model name\t: Example CPU\r\n"), "Example CPU\r (1 cores)"},
    {"LastLineWithoutLineFeed", file("model name\t: Example CPU"), "Example CPU (1 cores)"},
    {"LongModelWhole", file("model name\t: " + kLongModel + "\n"), kLongModel + " (1 cores)"},
    {"ManyBlocksAcrossReadChunks", file(sandbox::cpuBlocks(4096, "Example CPU")), "Example CPU (4096 cores)"},
}), caseName<FileCase>);

// --- Uptime ----------------------------------------------------------------

class FullUptime : public ::testing::TestWithParam<FileCase> {};

// Only the first number in the file matters to the expected text; the second is idle time on
// Linux.
TEST_P(FullUptime, Shows) {
    SANDBOX_REQUIRED();
    Scene scene;
    scene.uptime = GetParam().entry;
    expectReport(scene, {.uptime = GetParam().expected});
}

// The fraction is dropped and the seconds are split into units: 90060.50 becomes 86400 + 3600 +
// 60, "1d 1h 1m". Days and hours are left out when zero, minutes never, so 86400 gives "1d 0m".
// Division rounds toward zero, so 59.99 is "0m" and -3660 carries its sign on both units. Values
// whose whole seconds do not fit a 32-bit signed integer are "unknown": 2147483647.99 still
// passes, as 24855 days, 3 hours and 14 minutes, and 2147483648 does not.
INSTANTIATE_TEST_SUITE_P(Cases, FullUptime, ::testing::ValuesIn(std::vector<FileCase>{
    {"Missing", missing(), "unknown"},
    {"Unreadable", file("100.00 50.00\n", 0000), "unknown"},
    {"Directory", directory(), "unknown"},
    {"Empty", file(""), "unknown"},
    {"NotANumber", file("up 5 days\n"), "unknown"},
    {"Zero", file("0.00 0.00\n"), "0m"},
    {"UnderAMinute", file("59.99 10.00\n"), "0m"},
    {"OneMinute", file("60.00 10.00\n"), "1m"},
    {"OneHour", file("3600.00 10.00\n"), "1h 0m"},
    {"TwoHoursOneMinute", file("7260.00 10.00\n"), "2h 1m"},
    {"JustUnderADay", file("86399.99 10.00\n"), "23h 59m"},
    {"OneDay", file("86400.00 10.00\n"), "1d 0m"},
    {"OneDayOneMinute", file("86460.00 10.00\n"), "1d 1m"},
    {"OneDayOneHourOneMinute", file("90060.50 10.00\n"), "1d 1h 1m"},
    {"SecondNumberIgnored", file("12345.67 99999999.00\n"), "3h 25m"},
    {"LeadingWhiteSpace", file(" \n\t 60.00\n"), "1m"},
    {"WithoutFraction", file("3600"), "1h 0m"},
    {"Negative", file("-3660.00\n"), "-1h -1m"},
    {"LargestThatFits", file("2147483647.99\n"), "24855d 3h 14m"},
    {"TooLargeForSeconds", file("2147483648.00\n"), "unknown"},
    {"TooNegativeForSeconds", file("-2147483649.00\n"), "unknown"},
    {"Infinite", file("inf\n"), "unknown"},
    {"NotFinite", file("nan\n"), "unknown"},
    {"Overflowing", file("1e400\n"), "unknown"},
}), caseName<FileCase>);

// --- Account: user name and shell ------------------------------------------

class FullShell : public ::testing::TestWithParam<ShellCase> {};

TEST_P(FullShell, Shows) {
    SANDBOX_REQUIRED();
    expectReport(withLoginShell(GetParam().loginShell), {.shell = GetParam().expected});
}

// These are the results of POSIX basename: trailing slashes are ignored, a path of slashes alone
// gives "/", and an empty string gives ".". An empty field is thus not the same as a null one,
// which FullAccount expects as "unknown".
INSTANTIATE_TEST_SUITE_P(Cases, FullShell, ::testing::ValuesIn(std::vector<ShellCase>{
    {"Path", "/bin/bash", "bash"},
    {"TrailingSlash", "/usr/bin/zsh/", "zsh"},
    {"TrailingSlashes", "/usr/bin/zsh///", "zsh"},
    {"DirectoryPath", "/usr/bin/", "bin"},
    {"NoSlash", "zsh", "zsh"},
    {"RelativePath", "bin/fish", "fish"},
    {"RootOnly", "/", "/"},
    {"TwoSlashes", "//", "/"},
    {"EmptyField", "", "."},
}), caseName<ShellCase>);

// Takes a whole scene and a set of values as its parameter, because these cases change more than
// one input or expect more than one value.
class FullAccount : public ::testing::TestWithParam<SceneCase<FullValues>> {};

TEST_P(FullAccount, Shows) {
    SANDBOX_REQUIRED();
    expectReport(GetParam().scene, GetParam().expected);
}

// Name and shell fall back separately: when fakesys nulls one field, the other must still show
// what the password entry holds, "user1" or "sh". With no entry both are "unknown".
INSTANTIATE_TEST_SUITE_P(Cases, FullAccount, ::testing::ValuesIn(std::vector<SceneCase<FullValues>>{
    {"NoPasswordEntry", withAccount(sandbox::kNobodyKnows), {.user = "unknown", .shell = "unknown"}},
    {"Root", withAccount(0), {.user = "root", .shell = "bash"}},
    {"NameFieldAbsent", withFakes({{"FAKESYS_PW_FIELDS_NULL", "name"}}),
     {.user = "unknown", .shell = "sh"}},
    {"ShellFieldAbsent", withFakes({{"FAKESYS_PW_FIELDS_NULL", "shell"}}),
     {.user = "user1", .shell = "unknown"}},
    {"BothFieldsAbsent", withFakes({{"FAKESYS_PW_FIELDS_NULL", "name,shell"}}),
     {.user = "unknown", .shell = "unknown"}},
}), caseName<SceneCase<FullValues>>);

// --- Host name, kernel and process count -----------------------------------

class FullSystem : public ::testing::TestWithParam<SceneCase<FullValues>> {};

TEST_P(FullSystem, Shows) {
    SANDBOX_REQUIRED();
    expectReport(GetParam().scene, GetParam().expected);
}

// Each failing call has its own placeholder, and a failing uname replaces name and release
// together. A process count of 0 is a valid answer, not a failure; 65535 is the largest that the
// unsigned short in struct sysinfo holds. The fake uname cuts a value to its field's size less the
// terminating zero, so the longest kernel fields must fit that to come back whole.
INSTANTIATE_TEST_SUITE_P(Cases, FullSystem, ::testing::ValuesIn(std::vector<SceneCase<FullValues>>{
    {"EmptyHostName", withHost(""), {.host = ""}},
    {"LongestHostName", withHost(kLongestHostName), {.host = kLongestHostName}},
    {"HostNameFails", withFakes({{"FAKESYS_FAIL", "gethostname"}}), {.host = "unknown"}},
    {"KernelNameAndRelease", withFakes({{"FAKESYS_SYSNAME", "Linux"}, {"FAKESYS_RELEASE", "6.1.0"}}),
     {.kernel = "Linux 6.1.0"}},
    {"KernelLongestFields",
     withFakes({{"FAKESYS_SYSNAME", kLongestUtsField}, {"FAKESYS_RELEASE", kLongestUtsField}}),
     {.kernel = kLongestUtsField + " " + kLongestUtsField}},
    {"KernelFails", withFakes({{"FAKESYS_FAIL", "uname"}}), {.kernel = "unknown kernel"}},
    {"NoProcesses", withFakes({{"FAKESYS_PROCS", "0"}}), {.procs = "0"}},
    {"MostProcesses", withFakes({{"FAKESYS_PROCS", "65535"}}), {.procs = "65535"}},
    {"ProcessCountFails", withFakes({{"FAKESYS_FAIL", "sysinfo"}}), {.procs = "unknown procs"}},
    {"EverySystemCallFails", withFakes({{"FAKESYS_FAIL", "gethostname,uname,sysinfo"}}),
     {.host = "unknown", .kernel = "unknown kernel", .procs = "unknown procs"}},
}), caseName<SceneCase<FullValues>>);

TEST(FullReport, EverySourceMissingGivesEveryPlaceholder) {
    SANDBOX_REQUIRED();
    Scene scene = withAccount(sandbox::kNobodyKnows);
    // The assignment replaces the scene's whole environment list, so any further variable has to
    // be added inside these braces.
    scene.env = {{"FAKESYS_FAIL", "gethostname,uname,sysinfo"}};
    scene.osRelease = missing();
    scene.cpuInfo = missing();
    scene.uptime = missing();
    // The values go by position, in the order FullValues declares its members. All are strings, so
    // reordering the members would still compile and put placeholders in the wrong places.
    expectReport(scene, {"unknown", "unknown", "unknown linux", "unknown", "unknown CPU",
                         "unknown kernel", "unknown", "unknown procs"});
}

}  // namespace
