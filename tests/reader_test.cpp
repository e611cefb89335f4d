// End-to-end tests of both editions' file readers where they are most likely
// to slip: at the edges of the 64 KiB blocks the files are read in, where a
// line or a piece is split between two reads, and on lines longer than a block.
// Each row gives what each edition shows; the full edition reads lines whole,
// the compact one in pieces of at most 511 bytes, each taken as a line.

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cases.hpp"
#include "reports.hpp"
#include "sandbox.hpp"

namespace {

using reports::CompactValues;
using reports::FullValues;
using sandbox::file;
using sandbox::Scene;
using namespace cases;

// Comment lines of length bytes in all, so that what follows starts there.
std::string fillerTo(std::size_t length) {
    std::string text;
    text.reserve(length);
    while (length - text.size() > 80)
        text.append("#").append(78, '-').append("\n");
    const std::size_t rest = length - text.size();
    if (rest > 0)
        text += (rest == 1 ? std::string("\n") : "#" + std::string(rest - 2, '-') + "\n");
    return text;
}

// cpuinfo lines that the model search reads past, of length bytes in all.
std::string cpuFillerTo(std::size_t length) {
    std::string text;
    text.reserve(length);
    while (length - text.size() > 80)
        text.append("flags\t\t: ").append(69, 'f').append("\n");
    const std::size_t rest = length - text.size();
    if (rest > 0)
        text += std::string(rest - 1, 'f') + "\n";
    return text;
}

const std::string kName = "PRETTY_NAME=\"Edge OS\"\n";  // 22 bytes
const std::string kModel = "model name\t: Edge CPU\n";  // 22 bytes

// --- Distribution name -----------------------------------------------------

class ReaderDistro : public ::testing::TestWithParam<FileCase> {};

TEST_P(ReaderDistro, Shows) {
    SANDBOX_REQUIRED();
    expectFileCase(GetParam(), &Scene::osRelease, &FullValues::distro, &CompactValues::distro);
}

const std::string kBlockLong(kReadBlock, 'x');
const std::string kModelLong(kReadBlock + 100, 'M');   // a model longer than a read block
const std::string kPieceLong(kPiece, 'p');             // a piece's worth: a long line's next byte starts another
const std::string kLastName = "PRETTY_NAME=Distro 1";  // 20 bytes

INSTANTIATE_TEST_SUITE_P(Cases, ReaderDistro, ::testing::ValuesIn(std::vector<FileCase>{
    {"LineAcrossBlockEdge", file(fillerTo(kReadBlock - 5) + kName), "Edge OS", "Edge OS"},
    {"LineFeedLastByteOfBlock", file(fillerTo(kReadBlock - kName.size()) + kName), "Edge OS", "Edge OS"},
    {"LineFirstByteOfBlock", file(fillerTo(kReadBlock) + kName), "Edge OS", "Edge OS"},
    {"LineFeedFirstByteOfBlock", file(fillerTo(kReadBlock - kName.size() + 1) + kName), "Edge OS", "Edge OS"},
    {"LastLineWithoutLineFeedEndsBlock",
     file(fillerTo(kReadBlock - kName.size() + 1) + kName.substr(0, kName.size() - 1)), "Edge OS", "Edge OS"},
    // A file one byte longer than a block whose last line has no line feed.
    {"LastLineWithoutLineFeedOneByteIntoSecondBlock", file(fillerTo(kReadBlock + 1 - kLastName.size()) + kLastName),
     "Distro 1", "Distro 1"},
    {"LineExactlyOneBlockBeforeIt", file(kBlockLong + "\n" + kName), "Edge OS", "Edge OS"},
    // A block that starts with an empty line, then a line longer than the block.
    {"EmptyLineThenLineLongerThanBlock", file("\n" + std::string(kReadBlock + 100, 'x') + "\n" + kName), "Edge OS",
     "Edge OS"},
    {"LineOfOneBlockWithoutLineFeed", file("PRETTY_NAME=" + kBlockLong.substr(12)), kBlockLong.substr(12),
     std::string(kPieceValue, 'x')},
    {"LineOverThreeBlocks", file("PRETTY_NAME=" + std::string(3 * kReadBlock, 'y') + "\nID=x\n"),
     std::string(3 * kReadBlock, 'y'), std::string(kPieceValue, 'y')},
    {"LongLineThenLineAcrossEdge",
     file("ID=" + std::string(kReadBlock + 100, 'z') + "\n" + fillerTo(kReadBlock - 110) + kName), "Edge OS",
     "Edge OS"},
    // A long line whose second piece starts with the key right after the edge.
    {"ContinuationPieceAtBlockEdge", file(fillerTo(kReadBlock - kPiece) + kPieceLong + kName), kFullNone.distro,
     "Edge OS"},
    // One byte more before the key: the second piece starts with that byte.
    {"ContinuationPieceOffByOne", file(fillerTo(kReadBlock - kPiece) + kPieceLong + "q" + kName), kFullNone.distro,
     kCompactNone.distro},
    // A first piece split by the edge, and the key opening the second piece.
    {"PieceAcrossBlockEdge", file(fillerTo(kReadBlock - 200) + "ID=" + std::string(kPiece - 3, 'i') + kName),
     kFullNone.distro, "Edge OS"},
    {"ValueCutToFirstPieceAcrossEdge", file(fillerTo(kReadBlock - 100) + "PRETTY_NAME=" + std::string(600, 'v') + "\n"),
     std::string(600, 'v'), std::string(kPieceValue, 'v')},
}), caseName<FileCase>);

// --- Processor -------------------------------------------------------------

class ReaderCPU : public ::testing::TestWithParam<FileCase> {};

TEST_P(ReaderCPU, Shows) {
    SANDBOX_REQUIRED();
    expectFileCase(GetParam(), &Scene::cpuInfo, &FullValues::cpu, &CompactValues::cpu);
}

const std::string kCutModel(kModelLimit, 'M');
// A model line of 400 bytes, line feed included.
const std::string kModelLine400 = "model name\t: " + std::string(400 - 14, 'M') + "\n";

INSTANTIATE_TEST_SUITE_P(Cases, ReaderCPU, ::testing::ValuesIn(std::vector<FileCase>{
    {"KeySplitByBlockEdge", file(kModel + cpuFillerTo(kReadBlock - kModel.size() - 4) + kModel + kModel),
     "Edge CPU (3 cores)", "Edge CPU (3 cores)"},
    {"ModelSplitByBlockEdge", file(cpuFillerTo(kReadBlock - 15) + kModel), "Edge CPU (1 cores)", "Edge CPU (1 cores)"},
    {"LineFeedSplitFromModelByEdge", file(cpuFillerTo(kReadBlock - kModel.size() + 1) + kModel), "Edge CPU (1 cores)",
     "Edge CPU (1 cores)"},
    // The reader is built once for each probe: the cpu probe's copy must
    // gather lines longer than a block too, the model's own among them. The
    // compact edition takes the model from the line's first piece, cut to 255
    // bytes, and no later piece of it begins with the key.
    {"ModelLongerThanBlock", file("model name\t: " + kModelLong + "\n" + kModel), kModelLong + " (2 cores)",
     kModelLong.substr(0, kModelLimit) + " (2 cores)"},
    {"ModelOverThreeBlocksWithoutLineFeed", file(kModel.substr(0, 13) + std::string(3 * kReadBlock, 'M')),
     std::string(3 * kReadBlock, 'M') + " (1 cores)", kCutModel + " (1 cores)"},
    {"LongLineBeforeModel", file("flags\t\t: " + kModelLong + "\n" + kModel), "Edge CPU (1 cores)",
     "Edge CPU (1 cores)"},
    {"LongSecondModelOnlyCounted", file(kModel + "model name\t: " + kModelLong + "\n"), "Edge CPU (2 cores)",
     "Edge CPU (2 cores)"},
    // A last model line without a line feed after a line shorter than a piece.
    {"LongModelLineThenModelWithoutLineFeed", file(kModelLine400 + "model name\t: Y"),
     kModelLine400.substr(13, 400 - 14) + " (2 cores)", kCutModel + " (2 cores)"},
    // Every piece of a line over several blocks is tested: the key opens the
    // long line's 130th piece, whose start lies past the first block.
    {"KeyOpensPieceOfLongLine", file(std::string(130 * kPiece, 'f') + kModel), kFullNone.cpu, "Edge CPU (1 cores)"},
}), caseName<FileCase>);

}  // namespace
