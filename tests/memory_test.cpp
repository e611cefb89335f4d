// Allocation-failure sweep: each program runs once for every allocation it
// makes, with that one allocation failing (tests/failalloc.c). Whatever fails,
// a run ends without a signal and with nothing on standard error. The full
// edition then exits with 1 and writes nothing, or exits with 0 and writes the
// whole report; the compact edition always writes its report and exits with 0.
// In a report each row shows its true value or its placeholder: a value made
// from a partial read would be a wrong answer, not a placeholder.

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cases.hpp"
#include "reports.hpp"
#include "sandbox.hpp"

namespace {

using sandbox::file;
using sandbox::Scene;

bool isCount(const std::string &text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// What one row may show under memory pressure.
struct Row {
    std::string name;
    std::set<std::string> allowed;
    bool anyCount = false;
};

::testing::AssertionResult rowsAllowed(const std::vector<std::string> &rows, const std::vector<Row> &allowed) {
    if (rows.size() != allowed.size())
        return ::testing::AssertionFailure() << rows.size() << " rows";
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!allowed[i].allowed.contains(rows[i]) && !(allowed[i].anyCount && isCount(rows[i])))
            return ::testing::AssertionFailure() << "row " << allowed[i].name << " shows " << sandbox::visible(rows[i]);
    return ::testing::AssertionSuccess();
}

struct SweepResult {
    long long allocations = 0;  // allocation points swept
    long long aborted = 0;      // runs that ended with exit status 1
};

// Runs the program once per allocation, failing that one, and checks each run
// with check(outcome, n).
template <typename Check>
SweepResult sweep(const std::string &program, Scene scene, Check check) {
    scene.preload.push_back(sandbox::helper(FAILALLOC_LIBRARY));
    scene.reportPipe = true;
    scene.env["FAILALLOC_REPORT_FD"] = "3";
    SweepResult result;
    // Far more than either program makes: a bound in case the count runs away.
    constexpr long long kMostAllocations = 20000;
    for (long long n = 1; n <= kMostAllocations; ++n) {
        scene.env["FAILALLOC_NTH"] = std::to_string(n);
        const auto outcome = sandbox::run(program, scene);
        if (outcome.report.find("failed=0") != std::string::npos && outcome.signal == 0 && outcome.err.empty())
            return result;  // the run made fewer than n allocations
        ++result.allocations;
        if (outcome.exitCode == 1)
            ++result.aborted;
        check(outcome, n);
        if (::testing::Test::HasFailure())
            return result;
    }
    ADD_FAILURE() << "more than " << kMostAllocations << " allocations";
    return result;
}

// Where a failure shows, how the run ended.
std::string ending(const sandbox::Outcome &outcome, long long n) {
    return "with allocation " + std::to_string(n) + " failing: exit " + std::to_string(outcome.exitCode) + ", signal " +
           std::to_string(outcome.signal) + ", stderr " + sandbox::visible(outcome.err) +
           (outcome.setupError.empty() ? "" : ", setup " + outcome.setupError) + ", preload report " + outcome.report;
}

// Scenes whose readers take different paths: the default one, and one with
// lines longer than a read chunk or a line buffer.
struct SweepScene {
    std::string name;
    Scene scene;
    std::string distro;
    std::string cpuModel;
};

std::vector<SweepScene> sweepScenes() {
    SweepScene plain{"Default", Scene{}, "Example OS 1.0", "Example CPU"};
    SweepScene longLines{"LongLines", Scene{}, "", std::string(300, 'M')};
    longLines.distro = std::string(600, 'd');
    longLines.scene.osRelease = file(cases::kLineBeforeBlockEdge + "PRETTY_NAME=\"" + longLines.distro + "\"\n");
    longLines.scene.cpuInfo = file(sandbox::cpuBlocks(600, longLines.cpuModel));
    return {plain, longLines};
}

TEST(AllocationFailure, FullEditionExitsWithOneOrWritesTheWholeReport) {
    SANDBOX_REQUIRED();
    FULL_EDITION_REQUIRED();
    for (const auto &c : sweepScenes()) {
        SCOPED_TRACE(c.name);
        const reports::FullValues values;
        const reports::FullValues &none = reports::kFullPlaceholders;
        const std::vector<Row> allowed{
            {"user", {values.user, none.user}},
            {"host", {values.host, none.host}},
            {"distro", {c.distro, none.distro}},
            {"shell", {values.shell, none.shell}},
            {"cpu", {c.cpuModel + (c.name == "Default" ? " (4 cores)" : " (600 cores)"), none.cpu}},
            {"kernel", {values.kernel, none.kernel}},
            {"uptime", {values.uptime, none.uptime}},
            {"procs", {none.procs}, true},
        };
        const auto result = sweep(sandbox::fullProgram(), c.scene, [&](const sandbox::Outcome &outcome, long long n) {
            ASSERT_TRUE(
                outcome.setupError.empty() && !outcome.timedOut && outcome.signal == 0 && outcome.err.empty() &&
                (outcome.exitCode == 0 || outcome.exitCode == 1)
            ) << ending(outcome, n);
            if (outcome.exitCode == 1) {
                ASSERT_EQ(outcome.out, "") << ending(outcome, n);
                return;
            }
            const auto rows = reports::fullValuesIn(outcome.out);
            ASSERT_TRUE(rows.has_value()) << ending(outcome, n) << "\n" << sandbox::visible(outcome.out);
            ASSERT_TRUE(rowsAllowed(*rows, allowed)) << ending(outcome, n);
        });
        EXPECT_GT(result.allocations, 0);
        std::printf(
            "full edition, %s: %lld allocation points swept, %lld ended with exit status 1\n", c.name.c_str(),
            result.allocations, result.aborted
        );
        RecordProperty("allocations_" + c.name, std::to_string(result.allocations));
    }
}

TEST(AllocationFailure, CompactEditionAlwaysWritesItsReport) {
    SANDBOX_REQUIRED();
    for (const auto &c : sweepScenes()) {
        SCOPED_TRACE(c.name);
        const reports::CompactValues values;
        const reports::CompactValues &none = reports::kCompactPlaceholders;
        const std::string cpuModel = c.cpuModel.substr(0, cases::kModelLimit);
        const std::vector<Row> allowed{
            {"user", {values.user, none.user}},
            {"host", {values.host, none.host}},
            // A name longer than a line piece is cut at the piece's end; one
            // that cannot be made for lack of memory shows as unknown.
            {"distro", {c.distro.substr(0, cases::kPieceQuotedValue), none.distro, reports::kUnknown}},
            {"shell", {values.shell, none.shell}},
            {"cpu", {cpuModel + (c.name == "Default" ? " (4 cores)" : " (600 cores)"), none.cpu}},
            {"kernel", {values.kernel, none.kernel}},
            {"uptime", {values.uptime, none.uptime}},
        };
        const auto result =
            sweep(sandbox::compactProgram(), c.scene, [&](const sandbox::Outcome &outcome, long long n) {
                ASSERT_TRUE(sandbox::cleanExit(outcome)) << ending(outcome, n);
                const auto rows = reports::compactValuesIn(outcome.out);
                ASSERT_TRUE(rows.has_value()) << ending(outcome, n) << "\n" << sandbox::visible(outcome.out);
                ASSERT_TRUE(rowsAllowed(*rows, allowed)) << ending(outcome, n);
            });
        EXPECT_GT(result.allocations, 0);
        std::printf("compact edition, %s: %lld allocation points swept\n", c.name.c_str(), result.allocations);
        RecordProperty("allocations_" + c.name, std::to_string(result.allocations));
    }
}

}  // namespace
