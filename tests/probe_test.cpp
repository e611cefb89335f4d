// End-to-end tests of each fact of the report, in both editions: each case
// runs the built programs in a sandbox whose fixed paths hold the case's
// fixtures, and each row gives what each edition's row shows. Where the two
// columns differ, so do the editions' rules.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cases.hpp"
#include "reports.hpp"
#include "sandbox.hpp"

namespace {

using reports::CompactValues;
using reports::FullValues;
using sandbox::directory;
using sandbox::file;
using sandbox::missing;
using sandbox::Scene;
using namespace cases;

// --- Distribution name -----------------------------------------------------

class Distro : public ::testing::TestWithParam<FileCase> {};

TEST_P(Distro, Shows) {
    SANDBOX_REQUIRED();
    expectFileCase(GetParam(), &Scene::osRelease, &FullValues::distro, &CompactValues::distro);
}

const std::string kKey = "PRETTY_NAME=";
const std::string kOverlong(600, 'x');
const std::string kLongerThanABlock(70000, 'x');

INSTANTIATE_TEST_SUITE_P(Cases, Distro, ::testing::ValuesIn(std::vector<FileCase>{
    {"Missing", missing(), kFullNone.distro, kCompactNone.distro},
    {"Unreadable", file("PRETTY_NAME=\"Distro 1\"\n", 0000), kFullNone.distro, kCompactNone.distro},
    {"Directory", directory(), kFullNone.distro, kCompactNone.distro},
    {"Empty", file(""), kFullNone.distro, kCompactNone.distro},
    {"NoPrettyName", file("NAME=Distro\nID=distro\n"), kFullNone.distro, kCompactNone.distro},
    {"KeyInLowerCase", file("pretty_name=\"Distro 1\"\n"), kFullNone.distro, kCompactNone.distro},
    {"KeyIndented", file(" PRETTY_NAME=\"Distro 1\"\n"), kFullNone.distro, kCompactNone.distro},
    {"KeyCommentedOut", file("#PRETTY_NAME=\"Distro 1\"\n"), kFullNone.distro, kCompactNone.distro},
    {"KeyWithoutEquals", file("PRETTY_NAME\n"), kFullNone.distro, kCompactNone.distro},
    {"Quoted", file("NAME=D\nPRETTY_NAME=\"Distro 1\"\nID=d\n"), "Distro 1", "Distro 1"},
    {"Unquoted", file("PRETTY_NAME=Distro 1\n"), "Distro 1", "Distro 1"},
    {"UnquotedTrailingSpaceKept", file("PRETTY_NAME=Distro 1  \n"), "Distro 1  ", "Distro 1  "},
    {"OpeningQuoteOnly", file("PRETTY_NAME=\"Distro 1\n"), "Distro 1", "Distro 1"},
    {"ClosingQuoteOnly", file("PRETTY_NAME=Distro 1\"\n"), "Distro 1", "Distro 1"},
    {"InnerQuotesKept", file("PRETTY_NAME=\"A \"B\" C\"\n"), "A \"B\" C", "A \"B\" C"},
    // Full: one trailing quote goes; compact: everything from the last quote on.
    {"UnquotedWithInnerQuotes", file("PRETTY_NAME=A \"B\" C\n"), "A \"B\" C", "A \"B"},
    {"EscapesNotInterpreted", file("PRETTY_NAME=\"A \\\"B\\\"\"\n"), "A \\\"B\\\"", "A \\\"B\\\""},
    {"BackslashesKept", file("PRETTY_NAME=\"A\\tB\"\n"), "A\\tB", "A\\tB"},
    {"SingleQuotesKept", file("PRETTY_NAME='Distro 1'\n"), "'Distro 1'", "'Distro 1'"},
    {"SpaceAfterClosingQuote", file("PRETTY_NAME=\"Distro 1\"  \n"), "Distro 1\"  ", "Distro 1"},
    {"CarriageReturnAfterClosingQuote", file("PRETTY_NAME=\"Distro 1\"\r\n"), "Distro 1\"\r", "Distro 1"},
    {"TwoQuotes", file("PRETTY_NAME=\"\"\n"), "", ""},
    {"OneQuote", file("PRETTY_NAME=\"\n"), "", ""},
    {"NothingAfterKey", file("PRETTY_NAME=\n"), "", ""},
    {"NothingAfterKeyOnLastLineWithoutLineFeed", file("ID=d\nPRETTY_NAME="), "", ""},
    {"FirstLineWinsEvenEmpty", file("PRETTY_NAME=\nPRETTY_NAME=\"Other\"\n"), "", ""},
    {"FirstOfTwo", file("PRETTY_NAME=\"One\"\nPRETTY_NAME=\"Two\"\n"), "One", "One"},
    {"LastLineWithoutLineFeed", file("ID=d\nPRETTY_NAME=\"Distro 1\""), "Distro 1", "Distro 1"},
    {"OnlyLineWithoutLineFeed", file("PRETTY_NAME=Distro 1"), "Distro 1", "Distro 1"},
    {"BlankLinesBefore", file("\n\n\nPRETTY_NAME=\"Distro 1\"\n"), "Distro 1", "Distro 1"},
    // The compact edition's values are C strings: a zero byte ends one.
    {"ZeroByteInValue", file(std::string("PRETTY_NAME=\"A\0B\"\n", 18)), std::string("A\0B", 3), "A"},
    {"LineAcrossReadChunks", file(kLineBeforeBlockEdge + "PRETTY_NAME=\"Distro 1\"\n"), "Distro 1", "Distro 1"},
    // The full edition reads lines whole; the compact one takes the value
    // from the line's first piece alone.
    {"LongUnquotedValue", file(kKey + kOverlong + "\n"), kOverlong, std::string(kPieceValue, 'x')},
    {"LongQuotedValue", file(kKey + "\"" + kOverlong + "\"\n"), kOverlong, std::string(kPieceQuotedValue, 'x')},
    {"QuotedValueLongerThanABlock", file(kKey + "\"" + kLongerThanABlock + "\"\n"), kLongerThanABlock,
     std::string(kPieceQuotedValue, 'x')},
    {"LongValueQuoteInFirstPiece", file(kKey + "\"abc\" " + kOverlong + "\"\n"), "abc\" " + kOverlong, "abc"},
    {"ValueFillingThePieceExactly", file(kKey + std::string(kPieceValue, 'v') + "\n"), std::string(kPieceValue, 'v'),
     std::string(kPieceValue, 'v')},
    // The compact edition takes a long line's second piece as a line too.
    {"KeyAtStartOfContinuationPiece", file(std::string(kPiece, 'z') + "PRETTY_NAME=\"Ghost\"\n"), kFullNone.distro,
     "Ghost"},
}), caseName<FileCase>);

// --- Processor -------------------------------------------------------------

class CPU : public ::testing::TestWithParam<FileCase> {};

TEST_P(CPU, Shows) {
    SANDBOX_REQUIRED();
    expectFileCase(GetParam(), &Scene::cpuInfo, &FullValues::cpu, &CompactValues::cpu);
}

const std::string kArmCpuInfo =
    "Processor\t: ARMv7 Processor rev 10 (v7l)\nprocessor\t: 0\nBogoMIPS\t: 996.14\n\nHardware\t: Freescale\n";
const std::string kModelKey = "model name\t: ";
const std::string kLongModel(300, 'M');
const std::string kLongerModel(600, 'M');
const std::string kCutModel(kModelLimit, 'M');
// A "model name" line whose colon is the last byte of its first compact piece.
const std::string kColonEndsPiece = "model name" + std::string(kPiece - 11, ' ') + ":  Hidden\n";

INSTANTIATE_TEST_SUITE_P(Cases, CPU, ::testing::ValuesIn(std::vector<FileCase>{
    {"Missing", missing(), kFullNone.cpu, kCompactNone.cpu},
    {"Unreadable", file(sandbox::cpuBlocks(2, "Example CPU"), 0000), kFullNone.cpu, kCompactNone.cpu},
    {"Directory", directory(), kFullNone.cpu, kCompactNone.cpu},
    {"Empty", file(""), kFullNone.cpu, kCompactNone.cpu},
    {"NoModelName", file(kArmCpuInfo), kFullNone.cpu, kCompactNone.cpu},
    {"OnlyProcessorLines", file("Processor\t: ARMv7\nprocessor\t: 0\n"), kFullNone.cpu, kCompactNone.cpu},
    {"OneBlock", file(sandbox::cpuBlocks(1, "Example CPU")), "Example CPU (1 cores)", "Example CPU (1 cores)"},
    {"FourBlocks", file(sandbox::cpuBlocks(4, "Example CPU")), "Example CPU (4 cores)", "Example CPU (4 cores)"},
    {"EightBlocks", file(sandbox::cpuBlocks(8, "Example CPU")), "Example CPU (8 cores)", "Example CPU (8 cores)"},
    {"ManyBlocks", file(sandbox::cpuBlocks(4096, "Example CPU")), "Example CPU (4096 cores)",
     "Example CPU (4096 cores)"},
    {"OneCharacterModel", file("model name\t: X\n"), "X (1 cores)", "X (1 cores)"},
    {"FirstOfTwoModels", file("model name\t: First\nmodel name\t: Second\n"), "First (2 cores)", "First (2 cores)"},
    {"EmptyValueThenModel", file("model name\t:\nmodel name\t: Example CPU\n"), "Example CPU (2 cores)",
     "Example CPU (2 cores)"},
    {"OneCharacterAfterColonIsEmpty", file("model name\t: \nmodel name\t: Example CPU\n"), "Example CPU (2 cores)",
     "Example CPU (2 cores)"},
    {"NoColonCountedOnly", file("model name Example\nmodel name\t: Example CPU\n"), "Example CPU (2 cores)",
     "Example CPU (2 cores)"},
    {"NoLineSuppliesModel", file("model name\t:\nmodel name\nmodel name\t: \n"), kFullNone.cpu, kCompactNone.cpu},
    {"ColonLastInFile", file("model name\t:"), kFullNone.cpu, kCompactNone.cpu},
    // Full: the line is whole and its model follows the colon; compact: the
    // colon ends the first piece, which gives no model but is counted.
    {"ColonLastInPiece", file(kColonEndsPiece + kModelKey + "Example CPU\n"), " Hidden (2 cores)",
     "Example CPU (2 cores)"},
    {"NoSpaceAfterColonLosesFirstCharacter", file("model name:Example\n"), "xample (1 cores)", "xample (1 cores)"},
    // Bytes above 0x7f, negative in a signed char: the byte after the colon
    // goes unseen all the same, and a model may begin with one.
    {"NoSpaceAfterColonLosesEightBitByte", file("model name:\xc3\x89lan\n"), "\x89lan (1 cores)", "\x89lan (1 cores)"},
    {"ModelBeginsWithEightBitByte", file(kModelKey + "Élan SC520\n" + kModelKey + "Other\n"), "Élan SC520 (2 cores)",
     "Élan SC520 (2 cores)"},
    {"LongerKeyMatches", file("model names\t: Example CPU\n"), "Example CPU (1 cores)", "Example CPU (1 cores)"},
    {"ShorterKeyDoesNotMatch", file("model nam\t: Decoy\nmodel name\t: Example CPU\n"), "Example CPU (1 cores)",
     "Example CPU (1 cores)"},
    {"IndentedKeyDoesNotMatch", file(" model name\t: Other\nmodel name\t: Example CPU\n"), "Example CPU (1 cores)",
     "Example CPU (1 cores)"},
    {"KeyInOtherCaseDoesNotMatch", file("Model name\t: Other\nmodel name\t: Example CPU\n"), "Example CPU (1 cores)",
     "Example CPU (1 cores)"},
    {"ColonInModelKept", file("model name\t: A: B\n"), "A: B (1 cores)", "A: B (1 cores)"},
    {"TrailingWhiteSpaceKept", file("model name\t: Example CPU  \t\n"), "Example CPU  \t (1 cores)",
     "Example CPU  \t (1 cores)"},
    {"TrailingSpacesKept", file("model name\t: Example CPU  \n"), "Example CPU   (1 cores)",
     "Example CPU   (1 cores)"},
    {"CarriageReturnKept", file("model name\t: Example CPU\r\n"), "Example CPU\r (1 cores)", "Example CPU\r (1 cores)"},
    {"LastLineWithoutLineFeed", file("model name\t: Example CPU"), "Example CPU (1 cores)", "Example CPU (1 cores)"},
    // The full edition shows the model whole, the compact one its first 255 bytes.
    {"LongModel", file(kModelKey + kLongModel + "\n"), kLongModel + " (1 cores)", kCutModel + " (1 cores)"},
    {"ModelExactly255", file(kModelKey + kCutModel + "\n"), kCutModel + " (1 cores)", kCutModel + " (1 cores)"},
    {"ModelOneByteOver255", file(kModelKey + kCutModel + "M\n"), kCutModel + "M (1 cores)", kCutModel + " (1 cores)"},
    {"ModelLongerThanAPiece", file(kModelKey + kLongerModel + "\n"), kLongerModel + " (1 cores)",
     kCutModel + " (1 cores)"},
    // The compact edition takes a long line's second piece as a line too.
    {"KeyAtStartOfContinuationPiece", file(std::string(kPiece, 'f') + "model name : X\n" + kModelKey + "Y\n"),
     "Y (1 cores)", "X (2 cores)"},
}), caseName<FileCase>);

// --- Uptime ----------------------------------------------------------------

class Uptime : public ::testing::TestWithParam<FileCase> {};

TEST_P(Uptime, Shows) {
    SANDBOX_REQUIRED();
    expectFileCase(GetParam(), &Scene::uptime, &FullValues::uptime, &CompactValues::uptime);
}

// The full edition leaves zero hours out when there are days; the compact
// one shows them. A number whose whole seconds do not fit 32 bits is no
// usable number.
INSTANTIATE_TEST_SUITE_P(Cases, Uptime, ::testing::ValuesIn(std::vector<FileCase>{
    {"Missing", missing(), kFullNone.uptime, kCompactNone.uptime},
    {"Unreadable", file("100.00 50.00\n", 0000), kFullNone.uptime, kCompactNone.uptime},
    {"Directory", directory(), kFullNone.uptime, kCompactNone.uptime},
    {"Empty", file(""), kFullNone.uptime, kCompactNone.uptime},
    {"NotANumber", file("up 5 days\n"), kFullNone.uptime, kCompactNone.uptime},
    {"Zero", file("0.00 0.00\n"), "0m", "0m"},
    {"UnderAMinute", file("59.99 10.00\n"), "0m", "0m"},
    {"OneMinute", file("60.00 10.00\n"), "1m", "1m"},
    {"JustUnderAnHour", file("3599.99 10.00\n"), "59m", "59m"},
    {"OneHour", file("3600.00 10.00\n"), "1h 0m", "1h 0m"},
    {"TwoHoursOneMinute", file("7260.00 10.00\n"), "2h 1m", "2h 1m"},
    {"JustUnderADay", file("86399.99 10.00\n"), "23h 59m", "23h 59m"},
    {"OneDay", file("86400.00 10.00\n"), "1d 0m", "1d 0h 0m"},
    {"OneDayOneMinute", file("86460.00 10.00\n"), "1d 1m", "1d 0h 1m"},
    {"OneDayOneHourOneMinute", file("90060.00 10.00\n"), "1d 1h 1m", "1d 1h 1m"},
    {"OneDayOneHourOneMinuteAndAHalfSecond", file("90060.50 10.00\n"), "1d 1h 1m", "1d 1h 1m"},
    {"SecondNumberIgnored", file("12345.67 99999999.00\n"), "3h 25m", "3h 25m"},
    {"LeadingWhiteSpace", file(" \n\t 60.00\n"), "1m", "1m"},
    {"WithoutFraction", file("3600"), "1h 0m", "1h 0m"},
    {"Negative", file("-3660.00\n"), "-1h -1m", "-1h -1m"},
    {"NegativeDayHourAndMinute", file("-90060\n"), "-1d -1h -1m", "-1d -1h -1m"},
    {"LargestThatFits", file("2147483647.99\n"), "24855d 3h 14m", "24855d 3h 14m"},
    {"MostNegativeThatFits", file("-2147483648.99\n"), "-24855d -3h -14m", "-24855d -3h -14m"},
    {"MostNegativeWithAHalfSecond", file("-2147483648.50\n"), "-24855d -3h -14m", "-24855d -3h -14m"},
    {"TooLargeForSeconds", file("2147483648.00\n"), kFullNone.uptime, kCompactNone.uptime},
    {"TooNegativeForSeconds", file("-2147483649.00\n"), kFullNone.uptime, kCompactNone.uptime},
    {"FarTooNegative", file("-3000000000\n"), kFullNone.uptime, kCompactNone.uptime},
    {"Infinite", file("inf\n"), kFullNone.uptime, kCompactNone.uptime},
    {"NegativeInfinite", file("-inf\n"), kFullNone.uptime, kCompactNone.uptime},
    {"NotFinite", file("nan\n"), kFullNone.uptime, kCompactNone.uptime},
    {"Overflowing", file("1e400\n"), kFullNone.uptime, kCompactNone.uptime},
}), caseName<FileCase>);

// --- Account: user name and shell ------------------------------------------

class Shell : public ::testing::TestWithParam<ShellCase> {};

TEST_P(Shell, Shows) {
    SANDBOX_REQUIRED();
    expectReports(
        withLoginShell(GetParam().loginShell), {.shell = GetParam().full}, CompactValues{.shell = GetParam().compact}
    );
}

// Full: the POSIX basename of the field; compact: what follows its last
// slash, "unknown" where that is nothing.
INSTANTIATE_TEST_SUITE_P(Cases, Shell, ::testing::ValuesIn(std::vector<ShellCase>{
    {"Path", "/bin/bash", "bash", "bash"},
    {"NoSlash", "zsh", "zsh", "zsh"},
    {"RelativePath", "bin/fish", "fish", "fish"},
    {"TrailingSlash", "/usr/bin/zsh/", "zsh", kCompactNone.shell},
    {"TrailingSlashes", "/usr/bin/zsh///", "zsh", kCompactNone.shell},
    {"DirectoryPath", "/usr/bin/", "bin", kCompactNone.shell},
    {"RootOnly", "/", "/", kCompactNone.shell},
    {"TwoSlashes", "//", "/", kCompactNone.shell},
    {"EmptyField", "", ".", kCompactNone.shell},
}), caseName<ShellCase>);

class Account : public ::testing::TestWithParam<EditionsCase> {};

TEST_P(Account, Shows) {
    SANDBOX_REQUIRED();
    expectReports(GetParam().scene, GetParam().full, GetParam().compact);
}

INSTANTIATE_TEST_SUITE_P(Cases, Account, ::testing::ValuesIn(std::vector<EditionsCase>{
    {"NoPasswordEntry", withAccount(sandbox::kNobodyKnows), {.user = kFullNone.user, .shell = kFullNone.shell},
     CompactValues{.user = kCompactNone.user, .shell = kCompactNone.shell}},
    {"Root", withAccount(0), {.user = "root", .shell = "bash"}, CompactValues{.user = "root", .shell = "bash"}},
    // The full edition greets nobody; the compact one greets "unknown", and
    // musl's getpwuid finds no entry in a line with an empty name.
    {"EmptyUserName", withAccount(sandbox::kUser1, ":x:1000:1000::/home/u:/bin/sh\n"), {.user = ""},
     CompactValues{.user = kCompactNone.user, .shell = kMusl ? kCompactNone.shell : "sh"}},
    // A name in UTF-8 may begin with a byte above 0x7f, negative in a signed
    // char: a name all the same.
    {"NameBeginsWithEightBitByte", withAccount(sandbox::kUser1, "élise:x:1000:1000::/home/e:/bin/sh\n"),
     {.user = "élise"}, CompactValues{.user = "élise"}},
    {"NameFieldAbsent", withFakes({{"FAKESYS_PW_FIELDS_NULL", "name"}}), {.user = kFullNone.user},
     CompactValues{.user = kCompactNone.user}},
    {"ShellFieldAbsent", withFakes({{"FAKESYS_PW_FIELDS_NULL", "shell"}}), {.shell = kFullNone.shell},
     CompactValues{.shell = kCompactNone.shell}},
    {"BothFieldsAbsent", withFakes({{"FAKESYS_PW_FIELDS_NULL", "name,shell"}}),
     {.user = kFullNone.user, .shell = kFullNone.shell},
     CompactValues{.user = kCompactNone.user, .shell = kCompactNone.shell}},
}), caseName<EditionsCase>);

// --- Host name, kernel and process count -----------------------------------

class System : public ::testing::TestWithParam<EditionsCase> {};

TEST_P(System, Shows) {
    SANDBOX_REQUIRED();
    expectReports(GetParam().scene, GetParam().full, GetParam().compact);
}

// The compact edition has no process count, so no column for those rows.
constexpr std::nullopt_t kNoProcsRow = std::nullopt;

// The compact edition gives gethostname room for the host-name limit that
// sysconf tells, and glibc's refuses a longer name where musl's cuts it.
INSTANTIATE_TEST_SUITE_P(Cases, System, ::testing::ValuesIn(std::vector<EditionsCase>{
    {"EmptyHostName", withHost(""), {.host = ""}, CompactValues{.host = ""}},
    {"LongestHostName", withHost(kLongestHostName), {.host = kLongestHostName},
     CompactValues{.host = kLongestHostName}},
    {"HostNameFails", withFakes({{"FAKESYS_FAIL", "gethostname"}}), {.host = kFullNone.host},
     CompactValues{.host = kCompactNone.host}},
    {"HostNameLimitUnknown", withHost("host1", {{"FAKESYS_HOST_NAME_MAX", "-1"}}), {}, CompactValues{}},
    {"HostNameLimitUnknownLongestName", withHost(kLongestHostName, {{"FAKESYS_HOST_NAME_MAX", "-1"}}),
     {.host = kLongestHostName}, CompactValues{.host = kLongestHostName}},
    {"HostNameLimitZero", withHost("host1", {{"FAKESYS_HOST_NAME_MAX", "0"}}), {},
     CompactValues{.host = kMusl ? "" : kCompactNone.host}},
    {"HostNameLimitOne", withHost("h", {{"FAKESYS_HOST_NAME_MAX", "1"}}), {.host = "h"},
     CompactValues{.host = "h"}},
    {"HostNameLongerThanLimitOne", withHost("hh", {{"FAKESYS_HOST_NAME_MAX", "1"}}), {.host = "hh"},
     CompactValues{.host = kMusl ? "h" : kCompactNone.host}},
    {"KernelNameAndRelease", withFakes({{"FAKESYS_SYSNAME", "Linux"}, {"FAKESYS_RELEASE", "6.1.0"}}),
     {.kernel = "Linux 6.1.0"}, CompactValues{.kernel = "Linux 6.1.0"}},
    {"KernelLongestFields", withFakes({{"FAKESYS_SYSNAME", kLongestUtsField}, {"FAKESYS_RELEASE", kLongestUtsField}}),
     {.kernel = kLongestUtsField + " " + kLongestUtsField},
     CompactValues{.kernel = kLongestUtsField + " " + kLongestUtsField}},
    // The compact edition's block is the two lengths plus 2: 4 bytes here.
    {"KernelOneByteFields", withFakes({{"FAKESYS_SYSNAME", "L"}, {"FAKESYS_RELEASE", "1"}}), {.kernel = "L 1"},
     CompactValues{.kernel = "L 1"}},
    {"KernelFails", withFakes({{"FAKESYS_FAIL", "uname"}}), {.kernel = kFullNone.kernel},
     CompactValues{.kernel = kCompactNone.kernel}},
    {"NoProcesses", withFakes({{"FAKESYS_PROCS", "0"}}), {.procs = "0"}, kNoProcsRow},
    {"MostProcesses", withFakes({{"FAKESYS_PROCS", "65535"}}), {.procs = "65535"}, kNoProcsRow},
    {"ProcessCountFails", withFakes({{"FAKESYS_FAIL", "sysinfo"}}), {.procs = kFullNone.procs}, kNoProcsRow},
    {"EverySystemCallFails", withFakes({{"FAKESYS_FAIL", "gethostname,uname,sysinfo"}}),
     {.host = kFullNone.host, .kernel = kFullNone.kernel, .procs = kFullNone.procs},
     CompactValues{.host = kCompactNone.host, .kernel = kCompactNone.kernel}},
}), caseName<EditionsCase>);

}  // namespace
