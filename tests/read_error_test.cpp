// Read errors part-way through a file: the program's descriptor delivers the
// first K bytes and then fails with EIO (tests/failread.c). Reading ends as at
// the end of the file, except that a line or piece the error cuts off is lost:
// the distribution is the placeholder unless its whole line arrived, and the
// processor text is made from the whole lines that arrived.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cases.hpp"
#include "reports.hpp"
#include "sandbox.hpp"

namespace {

using cases::expectReports;
using cases::kCompactNone;
using cases::kFullNone;
using cases::kPiece;
using sandbox::Scene;

// A file cut after a number of bytes and what each edition's row shows.
struct CutCase {
    std::string name;
    std::string content;
    std::size_t bytes;
    std::string full;
    std::string compact;
};
void PrintTo(const CutCase &c, std::ostream *os) { *os << c.name; }

// The offset just past the line feed of the n-th line (from 1) that starts with key.
std::size_t pastLine(const std::string &content, const std::string &key, int n = 1) {
    std::size_t at = 0;
    for (int seen = 0;; ++at) {
        at = content.find(key, at);
        if (at == std::string::npos)
            throw std::logic_error("no such line: " + key);
        if ((at == 0 || content[at - 1] == '\n') && ++seen == n)
            return content.find('\n', at) + 1;
    }
}

// --- Distribution name -----------------------------------------------------

const std::string kOsRelease = "NAME=D\nPRETTY_NAME=\"Distro 1\"\nID=d\n";
const std::size_t kPrettyEnd = pastLine(kOsRelease, "PRETTY_NAME=");
// A name longer than the compact edition's 511-byte line piece.
const std::string kLongName(600, 'd');
const std::string kLongOsRelease = "PRETTY_NAME=\"" + kLongName + "\"\n";
const std::string kFirstPieceName(cases::kPieceQuotedValue, 'd');

class ReadErrorDistro : public ::testing::TestWithParam<CutCase> {};

TEST_P(ReadErrorDistro, Shows) {
    SANDBOX_REQUIRED();
    Scene scene;
    scene.osRelease = sandbox::failsAfter(GetParam().content, GetParam().bytes);
    expectReports(scene, {.distro = GetParam().full}, reports::CompactValues{.distro = GetParam().compact});
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadErrorDistro, ::testing::ValuesIn(std::vector<CutCase>{
    {"AtOnce", kOsRelease, 0, kFullNone.distro, kCompactNone.distro},
    {"AfterFirstLine", kOsRelease, 7, kFullNone.distro, kCompactNone.distro},
    {"InsideKey", kOsRelease, 7 + 5, kFullNone.distro, kCompactNone.distro},
    {"AfterKey", kOsRelease, 7 + 12, kFullNone.distro, kCompactNone.distro},
    {"BeforeLineFeed", kOsRelease, kPrettyEnd - 1, kFullNone.distro, kCompactNone.distro},
    {"AfterLineFeed", kOsRelease, kPrettyEnd, "Distro 1", "Distro 1"},
    {"InsideLastLine", kOsRelease, kOsRelease.size() - 2, "Distro 1", "Distro 1"},
    {"AtEnd", kOsRelease, kOsRelease.size(), "Distro 1", "Distro 1"},
    {"BeforeFirstPieceEnds", kLongOsRelease, kPiece - 1, kFullNone.distro, kCompactNone.distro},
    {"AtFirstPieceEnd", kLongOsRelease, kPiece, kFullNone.distro, kFirstPieceName},
    {"InsideSecondPiece", kLongOsRelease, kPiece + 19, kFullNone.distro, kFirstPieceName},
    {"BeforeLongLineFeed", kLongOsRelease, kLongOsRelease.size() - 1, kFullNone.distro, kFirstPieceName},
    {"AfterLongLine", kLongOsRelease, kLongOsRelease.size(), kLongName, kFirstPieceName},
}), cases::caseName<CutCase>);

// --- Processor -------------------------------------------------------------

const std::string kCpuInfo = sandbox::cpuBlocks(2, "Example CPU");
const std::size_t kFirstModelEnd = pastLine(kCpuInfo, "model name");
const std::size_t kSecondModelEnd = pastLine(kCpuInfo, "model name", 2);
// A model line longer than a compact line piece, then a short one.
const std::string kLongModel(600, 'M');
const std::string kLongCpuInfo = "model name\t: " + kLongModel + "\nmodel name\t: X\n";
const std::size_t kLongModelEnd = pastLine(kLongCpuInfo, "model name");
const std::string kShortModel(cases::kModelLimit, 'M');

class ReadErrorCPU : public ::testing::TestWithParam<CutCase> {};

TEST_P(ReadErrorCPU, Shows) {
    SANDBOX_REQUIRED();
    Scene scene;
    scene.cpuInfo = sandbox::failsAfter(GetParam().content, GetParam().bytes);
    expectReports(scene, {.cpu = GetParam().full}, reports::CompactValues{.cpu = GetParam().compact});
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadErrorCPU, ::testing::ValuesIn(std::vector<CutCase>{
    {"AtOnce", kCpuInfo, 0, kFullNone.cpu, kCompactNone.cpu},
    {"InsideFirstBlock", kCpuInfo, 20, kFullNone.cpu, kCompactNone.cpu},
    {"BeforeFirstModelLineFeed", kCpuInfo, kFirstModelEnd - 1, kFullNone.cpu, kCompactNone.cpu},
    {"AfterFirstModelLine", kCpuInfo, kFirstModelEnd, "Example CPU (1 cores)", "Example CPU (1 cores)"},
    {"BeforeSecondModelLineFeed", kCpuInfo, kSecondModelEnd - 1, "Example CPU (1 cores)", "Example CPU (1 cores)"},
    {"AfterSecondModelLine", kCpuInfo, kSecondModelEnd, "Example CPU (2 cores)", "Example CPU (2 cores)"},
    {"AtEnd", kCpuInfo, kCpuInfo.size(), "Example CPU (2 cores)", "Example CPU (2 cores)"},
    {"BeforeFirstPieceEnds", kLongCpuInfo, kPiece - 1, kFullNone.cpu, kCompactNone.cpu},
    {"AtFirstPieceEnd", kLongCpuInfo, kPiece, kFullNone.cpu, kShortModel + " (1 cores)"},
    {"AfterLongModelLine", kLongCpuInfo, kLongModelEnd, kLongModel + " (1 cores)", kShortModel + " (1 cores)"},
    {"BeforeLastLineFeed", kLongCpuInfo, kLongCpuInfo.size() - 1, kLongModel + " (1 cores)",
     kShortModel + " (1 cores)"},
    {"AtLongEnd", kLongCpuInfo, kLongCpuInfo.size(), kLongModel + " (2 cores)", kShortModel + " (2 cores)"},
}), cases::caseName<CutCase>);

// Both files failing in one run: each reader stops on its own.
TEST(ReadError, BothFilesCutInOneRun) {
    SANDBOX_REQUIRED();
    Scene scene;
    scene.osRelease = sandbox::failsAfter(kOsRelease, kPrettyEnd);
    scene.cpuInfo = sandbox::failsAfter(kCpuInfo, kFirstModelEnd);
    expectReports(
        scene, {.distro = "Distro 1", .cpu = "Example CPU (1 cores)"},
        reports::CompactValues{.distro = "Distro 1", .cpu = "Example CPU (1 cores)"}
    );
}

}  // namespace
