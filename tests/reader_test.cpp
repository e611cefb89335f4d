// End-to-end tests of both editions' file readers where they are most likely
// to slip: at the edges of the 64 KiB blocks the files are read in, where a
// line or a piece is split between two reads, and on lines longer than a block.

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cases.hpp"
#include "reports.hpp"
#include "sandbox.hpp"

namespace {

using sandbox::file;
using sandbox::Scene;
using namespace cases;

constexpr std::size_t kBlock = 64 * 1024;  // what each read asks for

// Comment lines of length bytes in all, so that what follows starts there.
std::string fillerTo(std::size_t length) {
    std::string text;
    while (length - text.size() > 80)
        text += "#" + std::string(78, '-') + "\n";
    const std::size_t rest = length - text.size();
    if (rest > 0)
        text += (rest == 1 ? std::string("\n") : "#" + std::string(rest - 2, '-') + "\n");
    return text;
}

// cpuinfo lines that the model search reads past, of length bytes in all.
std::string cpuFillerTo(std::size_t length) {
    std::string text;
    while (length - text.size() > 80)
        text += "flags\t\t: " + std::string(69, 'f') + "\n";
    const std::size_t rest = length - text.size();
    if (rest > 0)
        text += std::string(rest - 1, 'f') + "\n";
    return text;
}

const std::string kName = "PRETTY_NAME=\"Edge OS\"\n";   // 22 bytes
const std::string kModel = "model name\t: Edge CPU\n";  // 22 bytes

// --- Full edition ----------------------------------------------------------

class FullReader : public ::testing::TestWithParam<FileCase> {};

TEST_P(FullReader, ReadsTheDistribution) {
    SANDBOX_REQUIRED();
    Scene scene;
    scene.osRelease = GetParam().entry;
    const auto outcome = sandbox::run(SYSGLINT_FULL_BINARY, scene);
    EXPECT_TRUE(sandbox::cleanExit(outcome));
    EXPECT_TRUE(sandbox::sameReport(reports::full({.distro = GetParam().expected}), outcome.out));
}

const std::string kBlockLong(kBlock, 'x');
const std::string kModelLong(kBlock + 100, 'M');  // a model longer than a read block

INSTANTIATE_TEST_SUITE_P(Cases, FullReader, ::testing::ValuesIn(std::vector<FileCase>{
    {"LineAcrossBlockEdge", file(fillerTo(kBlock - 5) + kName), "Edge OS"},
    {"LineFeedLastByteOfBlock", file(fillerTo(kBlock - kName.size()) + kName), "Edge OS"},
    {"LineFirstByteOfBlock", file(fillerTo(kBlock) + kName), "Edge OS"},
    {"LineFeedFirstByteOfBlock", file(fillerTo(kBlock - kName.size() + 1) + kName), "Edge OS"},
    {"LastLineWithoutLineFeedEndsBlock",
     file(fillerTo(kBlock - kName.size() + 1) + kName.substr(0, kName.size() - 1)), "Edge OS"},
    {"LineExactlyOneBlockBeforeIt", file(kBlockLong + "\n" + kName), "Edge OS"},
    {"LineOfOneBlockWithoutLineFeed", file("PRETTY_NAME=" + kBlockLong.substr(12)), kBlockLong.substr(12)},
    {"LineOverThreeBlocks", file("PRETTY_NAME=" + std::string(3 * kBlock, 'y') + "\nID=x\n"),
     std::string(3 * kBlock, 'y')},
    {"LongLineThenLineAcrossEdge", file("ID=" + std::string(kBlock + 100, 'z') + "\n" + fillerTo(kBlock - 110) + kName),
     "Edge OS"},
}), caseName<FileCase>);

class FullCPUReader : public ::testing::TestWithParam<FileCase> {};

TEST_P(FullCPUReader, CountsTheModels) {
    SANDBOX_REQUIRED();
    Scene scene;
    scene.cpuInfo = GetParam().entry;
    const auto outcome = sandbox::run(SYSGLINT_FULL_BINARY, scene);
    EXPECT_TRUE(sandbox::cleanExit(outcome));
    EXPECT_TRUE(sandbox::sameReport(reports::full({.cpu = GetParam().expected}), outcome.out));
}

INSTANTIATE_TEST_SUITE_P(Cases, FullCPUReader, ::testing::ValuesIn(std::vector<FileCase>{
    {"KeySplitByBlockEdge", file(kModel + cpuFillerTo(kBlock - kModel.size() - 4) + kModel + kModel),
     "Edge CPU (3 cores)"},
    {"ModelSplitByBlockEdge", file(cpuFillerTo(kBlock - 15) + kModel), "Edge CPU (1 cores)"},
    {"LineFeedSplitFromModelByEdge", file(cpuFillerTo(kBlock - kModel.size() + 1) + kModel), "Edge CPU (1 cores)"},
    // The reader is built once for each probe: the cpu probe's copy must
    // gather lines longer than a block too, the model's own among them.
    {"ModelLongerThanBlock", file("model name\t: " + kModelLong + "\n" + kModel), kModelLong + " (2 cores)"},
    {"ModelOverThreeBlocksWithoutLineFeed", file(kModel.substr(0, 13) + std::string(3 * kBlock, 'M')),
     std::string(3 * kBlock, 'M') + " (1 cores)"},
    {"LongLineBeforeModel", file("flags\t\t: " + kModelLong + "\n" + kModel), "Edge CPU (1 cores)"},
    {"LongSecondModelOnlyCounted", file(kModel + "model name\t: " + kModelLong + "\n"), "Edge CPU (2 cores)"},
}), caseName<FileCase>);

// --- Compact edition -------------------------------------------------------

class CompactReader : public ::testing::TestWithParam<FileCase> {};

TEST_P(CompactReader, ReadsTheDistribution) {
    SANDBOX_REQUIRED();
    Scene scene;
    scene.osRelease = GetParam().entry;
    const auto outcome = sandbox::run(SYSGLINT_COMPACT_BINARY, scene);
    EXPECT_TRUE(sandbox::cleanExit(outcome));
    EXPECT_TRUE(sandbox::sameReport(reports::compact({.distro = GetParam().expected}), outcome.out));
}

// A piece is at most 511 bytes; the 511th byte of a long line ends one.
const std::string kPiece(511, 'p');

INSTANTIATE_TEST_SUITE_P(Cases, CompactReader, ::testing::ValuesIn(std::vector<FileCase>{
    {"LineAcrossBlockEdge", file(fillerTo(kBlock - 5) + kName), "Edge OS"},
    {"LineFeedLastByteOfBlock", file(fillerTo(kBlock - kName.size()) + kName), "Edge OS"},
    {"LineFirstByteOfBlock", file(fillerTo(kBlock) + kName), "Edge OS"},
    {"LastPieceWithoutLineFeedEndsBlock",
     file(fillerTo(kBlock - kName.size() + 1) + kName.substr(0, kName.size() - 1)), "Edge OS"},
    // A long line whose second piece starts with the key right after the edge.
    {"ContinuationPieceAtBlockEdge", file(fillerTo(kBlock - kPiece.size()) + kPiece + kName), "Edge OS"},
    // One byte more before the key: the second piece starts with that byte.
    {"ContinuationPieceOffByOne", file(fillerTo(kBlock - kPiece.size()) + kPiece + "q" + kName), "Linux"},
    // A first piece split by the edge, and the key opening the second piece.
    {"PieceAcrossBlockEdge", file(fillerTo(kBlock - 200) + "ID=" + std::string(508, 'i') + kName), "Edge OS"},
    {"ValueCutToFirstPieceAcrossEdge", file(fillerTo(kBlock - 100) + "PRETTY_NAME=" + std::string(600, 'v') + "\n"),
     std::string(499, 'v')},
}), caseName<FileCase>);

class CompactCPUReader : public ::testing::TestWithParam<FileCase> {};

TEST_P(CompactCPUReader, CountsTheModels) {
    SANDBOX_REQUIRED();
    Scene scene;
    scene.cpuInfo = GetParam().entry;
    const auto outcome = sandbox::run(SYSGLINT_COMPACT_BINARY, scene);
    EXPECT_TRUE(sandbox::cleanExit(outcome));
    EXPECT_TRUE(sandbox::sameReport(reports::compact({.cpu = GetParam().expected}), outcome.out));
}

INSTANTIATE_TEST_SUITE_P(Cases, CompactCPUReader, ::testing::ValuesIn(std::vector<FileCase>{
    {"KeySplitByBlockEdge", file(kModel + cpuFillerTo(kBlock - kModel.size() - 4) + kModel + kModel),
     "Edge CPU (3 cores)"},
    {"ModelSplitByBlockEdge", file(cpuFillerTo(kBlock - 15) + kModel), "Edge CPU (1 cores)"},
    // Every piece of a line over several blocks is tested: the key opens the
    // long line's 130th piece, whose start lies past the first block.
    {"KeyOpensPieceOfLongLine", file(std::string(130 * 511, 'f') + kModel), "Edge CPU (1 cores)"},
    // A model line longer than a block: its first piece gives the model, cut
    // to 255 bytes, and no later piece of it begins with the key.
    {"ModelLongerThanBlock", file("model name\t: " + kModelLong + "\n" + kModel),
     kModelLong.substr(0, 255) + " (2 cores)"},
    {"ModelOverThreeBlocksWithoutLineFeed", file(kModel.substr(0, 13) + std::string(3 * kBlock, 'M')),
     std::string(255, 'M') + " (1 cores)"},
}), caseName<FileCase>);

}  // namespace
