// The shapes of the case tables both editions' tests are written in, the
// scenes they start from, and the sizes of the programs' reading that the
// cases are built around. A table has one row per case and a column per
// edition: where the two columns differ, the editions' rules differ there.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "reports.hpp"
#include "sandbox.hpp"

namespace cases {

// Both editions read /etc/os-release and /proc/cpuinfo in blocks this big.
inline constexpr std::size_t kReadBlock = 64 * 1024;
// The compact edition takes a line in pieces of at most this many bytes (a
// 512-byte line buffer less its terminator), each piece as a line of its own.
inline constexpr std::size_t kPiece = 511;
// So the first piece of a long PRETTY_NAME= line holds this much of its
// value (the key takes 12 bytes), and this much of a quoted one once its
// opening quote is dropped.
inline constexpr std::size_t kPieceValue = kPiece - 12;            // 499
inline constexpr std::size_t kPieceQuotedValue = kPieceValue - 1;  // 498
// The compact edition keeps at most this much of a processor model.
inline constexpr std::size_t kModelLimit = 255;
// A line that ends 3 bytes short of the first block's end, so that the line
// after it lies across the edge.
inline const std::string kLineBeforeBlockEdge = "A=" + std::string(kReadBlock - 6, 'y') + "\n";

inline constexpr bool kMusl = SYSGLINT_MUSL;  // built against musl rather than glibc

// Each edition's placeholders (reports.hpp), for the case tables.
inline const reports::FullValues &kFullNone = reports::kFullPlaceholders;
inline const reports::CompactValues &kCompactNone = reports::kCompactPlaceholders;

// A fixture at one of the fixed paths and the value each edition's row shows.
struct FileCase {
    std::string name;
    sandbox::Entry entry;
    std::string full;
    std::string compact;
};

// A login-shell field of the password entry and each edition's shell row.
struct ShellCase {
    std::string name;
    std::string loginShell;
    std::string full;
    std::string compact;
};

// A whole scene and the values of one edition's report.
template <typename Values>
struct SceneCase {
    std::string name;
    sandbox::Scene scene;
    Values expected;
};

// A whole scene and the values of each edition's report; no compact values
// where the case is about the process count, a row the compact edition has not.
struct EditionsCase {
    std::string name;
    sandbox::Scene scene;
    reports::FullValues full;
    std::optional<reports::CompactValues> compact;
};

// Test names come from the cases; gtest prints them in place of raw bytes.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case> &info) {
    return info.param.name;
}
inline void PrintTo(const FileCase &c, std::ostream *os) { *os << c.name; }
inline void PrintTo(const ShellCase &c, std::ostream *os) { *os << c.name; }
inline void PrintTo(const EditionsCase &c, std::ostream *os) { *os << c.name; }
template <typename Values>
void PrintTo(const SceneCase<Values> &c, std::ostream *os) {
    *os << c.name;
}

inline sandbox::Scene withFakes(std::map<std::string, std::string> env) {
    sandbox::Scene scene;
    scene.env = std::move(env);
    return scene;
}

inline sandbox::Scene withHost(std::string hostname, std::map<std::string, std::string> env = {}) {
    sandbox::Scene scene = withFakes(std::move(env));
    scene.hostname = std::move(hostname);
    return scene;
}

inline sandbox::Scene withAccount(uid_t uid, std::string passwd = std::string(sandbox::kDefaultPasswd)) {
    sandbox::Scene scene;
    scene.uid = uid;
    scene.passwd = std::move(passwd);
    return scene;
}

inline sandbox::Scene withLoginShell(const std::string &loginShell) {
    return withAccount(sandbox::kUser1, "user1:x:1000:1000:User One:/home/user1:" + loginShell + "\n");
}

// Every source fails or is missing: each row shows its placeholder.
inline sandbox::Scene withEverySourceMissing() {
    sandbox::Scene scene = withAccount(sandbox::kNobodyKnows);
    scene.env = {{"FAKESYS_FAIL", "gethostname,uname,sysinfo"}};
    scene.osRelease = sandbox::missing();
    scene.cpuInfo = sandbox::missing();
    scene.uptime = sandbox::missing();
    return scene;
}

inline const std::string kLongestHostName(64, 'h');  // the longest Linux allows
inline const std::string kLongestUtsField(64, 'r');  // uname's fields hold 64 bytes

// A report this long leaves either edition in one write; a longer one may
// fill an output buffer on the way.
inline constexpr std::size_t kOneWriteReport = 4096;

// Runs scene with each edition there is to test (sandbox::fullProgram)
// and expects a clean run that writes exactly the report of that
// edition's values, in one write, and under valgrind frees every block.
inline void expectReports(
    const sandbox::Scene &scene, const reports::FullValues &full, const std::optional<reports::CompactValues> &compact
) {
    if (const std::string program = sandbox::fullProgram(); !program.empty()) {
        const auto outcome = sandbox::run(program, scene);
        EXPECT_TRUE(sandbox::cleanExit(outcome)) << "full edition";
        EXPECT_TRUE(sandbox::sameReport(reports::full(full), outcome.out)) << "full edition";
        if (outcome.out.size() < kOneWriteReport)
            EXPECT_TRUE(sandbox::oneWrite(outcome)) << "full edition";
    }
    if (compact) {
        const auto outcome = sandbox::run(sandbox::compactProgram(), scene);
        EXPECT_TRUE(sandbox::cleanExit(outcome)) << "compact edition";
        EXPECT_TRUE(sandbox::sameReport(reports::compact(*compact), outcome.out)) << "compact edition";
        if (outcome.out.size() < kOneWriteReport)
            EXPECT_TRUE(sandbox::oneWrite(outcome)) << "compact edition";
        EXPECT_TRUE(sandbox::allHeapFreed(outcome)) << "compact edition";
    }
}

// Runs a file case: its fixture at the fixed path of the scene that path
// names, and each edition's column as the value of that edition's row.
inline void expectFileCase(
    const FileCase &c, sandbox::Entry sandbox::Scene::*path, std::string reports::FullValues::*fullRow,
    std::string reports::CompactValues::*compactRow
) {
    sandbox::Scene scene;
    scene.*path = c.entry;
    reports::FullValues full;
    full.*fullRow = c.full;
    reports::CompactValues compact;
    compact.*compactRow = c.compact;
    expectReports(scene, full, compact);
}

}  // namespace cases
