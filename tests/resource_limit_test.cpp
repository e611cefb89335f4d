// Resource limits the programs start under, as prlimit or ulimit would set
// them. Memory limits are swept in page steps from where the dynamic loader can
// no longer start even a trivial program up to where the normal report
// appears; at every step at which the trivial program starts, a run must give
// the whole report (each row its true value or its placeholder, exit status 0,
// nothing on standard error) or, for the full edition only, exit with 1 having
// written nothing. Never a signal, never a message. A small stack must give the
// normal report.

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "reports.hpp"
#include "sandbox.hpp"

namespace {

using sandbox::Outcome;
using sandbox::Scene;

constexpr rlim_t kPage = 4096;
// Far above what either program needs: a bound in case the normal report never
// comes.
constexpr rlim_t kSweepSpan = 16 * 1024 * 1024;

// What the dynamic loader writes when it cannot map a library or the initial
// thread's TLS block; the programs' own code never writes to standard error.
bool loaderCouldNotStart(const Outcome &outcome) {
    if (outcome.setupError.rfind("execve", 0) == 0)
        return true;  // the kernel could not even begin
    return outcome.exitCode == 127 && outcome.out.empty() &&
           (outcome.err.find("error while loading shared libraries") != std::string::npos ||
            outcome.err.find("cannot allocate TLS data structures for initial thread") != std::string::npos);
}

// Whether a run that died of SIGSEGV without a word died in the kernel's exec:
// past its point of no return, a program image (its static data, say) that the
// limit leaves no room for ends the process with SIGSEGV before the dynamic
// loader runs. The same run with the loader asked to report each library it
// loads then still writes nothing; a crash of the program would follow those
// lines.
bool kernelCouldNotMap(const std::string &binary, const Scene &scene, const Outcome &outcome) {
    if (outcome.signal != SIGSEGV || !outcome.out.empty() || !outcome.err.empty())
        return false;
    Scene traced = scene;
    traced.env["LD_DEBUG"] = "libs";
    const Outcome again = sandbox::run(binary, traced);
    return again.signal == SIGSEGV && again.out.empty() && again.err.empty();
}

bool started(const Outcome &outcome) {
    return outcome.setupError.empty() && !outcome.timedOut && outcome.signal == 0 && outcome.exitCode == 0 &&
           outcome.err.empty();
}

std::string described(const Outcome &outcome) {
    return "exit " + std::to_string(outcome.exitCode) + ", signal " + std::to_string(outcome.signal) +
           (outcome.timedOut ? ", timed out" : "") + ", " + std::to_string(outcome.out.size()) + " bytes out, stderr " +
           sandbox::visible(outcome.err) + (outcome.setupError.empty() ? "" : ", setup " + outcome.setupError);
}

// A scene in which every reader takes its longer paths: a line longer than a
// read block, and a cpuinfo of several blocks.
Scene demandingScene() {
    Scene scene;
    // What the programs need is judged alone, with no library of the tests'
    // loaded into them (and the trivial program is not built for theirs).
    scene.checkDescriptors = false;
    scene.osRelease = sandbox::file("A=" + std::string(70000, 'y') + "\nPRETTY_NAME=\"Example OS 1.0\"\n");
    scene.cpuInfo = sandbox::file(sandbox::cpuBlocks(400, "Example CPU"));
    return scene;
}

struct Edition {
    std::string name;
    std::string binary;
    // The rows of a report, or nothing where its fixed texts are not those of
    // the edition's layout.
    std::optional<std::vector<std::string>> (*valuesIn)(std::string_view);
    // Per row, what it may show in place of its value.
    std::vector<std::set<std::string>> placeholders;
    bool mayExitWithOne;
    bool hasProcs;
};

Edition fullEdition() {
    const reports::FullValues &none = reports::kFullPlaceholders;
    return {
        "full",
        sandbox::fullProgram(),
        reports::fullValuesIn,
        {{none.user}, {none.host}, {none.distro}, {none.shell}, {none.cpu}, {none.kernel}, {none.uptime}, {none.procs}},
        true,
        true};
}

Edition compactEdition() {
    const reports::CompactValues &none = reports::kCompactPlaceholders;
    // A text that cannot be made for lack of memory shows as unknown.
    return {
        "compact",
        sandbox::compactProgram(),
        reports::compactValuesIn,
        {{none.user},
         {none.host},
         {none.distro, reports::kUnknown},
         {none.shell},
         {none.cpu},
         {none.kernel},
         {none.uptime}},
        false,
        false};
}

bool isCount(const std::string &text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Whether rows is a whole report in which each row shows its value in normal
// or a placeholder; the process count differs from run to run.
::testing::AssertionResult wholeReport(
    const Edition &edition, const std::vector<std::string> &normal, const std::string &out
) {
    const auto rows = edition.valuesIn(out);
    if (!rows || rows->size() != normal.size())
        return ::testing::AssertionFailure() << "not a whole report: " << sandbox::visible(out);
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const bool procsRow = edition.hasProcs && i + 1 == rows->size();
        if ((*rows)[i] != normal[i] && !edition.placeholders[i].contains((*rows)[i]) &&
            !(procsRow && isCount((*rows)[i])))
            return ::testing::AssertionFailure() << "row " << i << " shows " << sandbox::visible((*rows)[i]);
    }
    return ::testing::AssertionSuccess();
}

bool isNormal(const Edition &edition, const std::vector<std::string> &normal, const std::string &out) {
    const auto rows = edition.valuesIn(out);
    if (!rows || rows->size() != normal.size())
        return false;
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const bool procsRow = edition.hasProcs && i + 1 == rows->size();
        if ((*rows)[i] != normal[i] && !(procsRow && isCount((*rows)[i])))
            return false;
    }
    return true;
}

struct Sweep {
    int resource;
    std::string name;
};

void PrintTo(const Sweep &sweep, std::ostream *os) { *os << sweep.name; }

class ResourceLimitSweep : public ::testing::TestWithParam<Sweep> {};

// The lowest limit, in whole pages, at which the trivial program starts; the
// loader's needs only grow with the limit's cut.
rlim_t trivialFloor(int resource, const Scene &scene) {
    rlim_t low = 0;  // fails
    rlim_t high = kSweepSpan;
    Scene limited = scene;
    limited.limits = {{resource, high}};
    if (!started(sandbox::run(sandbox::helper(TRIVIAL_PROGRAM), limited)))
        return 0;
    while (high - low > kPage) {
        const rlim_t middle = (low + high) / 2 / kPage * kPage;
        limited.limits = {{resource, middle}};
        (started(sandbox::run(sandbox::helper(TRIVIAL_PROGRAM), limited)) ? high : low) = middle;
    }
    return high;
}

TEST_P(ResourceLimitSweep, EachEditionWritesItsWholeReportOrNothing) {
    SANDBOX_REQUIRED();
    if (std::string_view(MEMORY_SWEEP_SKIP) != "")
        GTEST_SKIP() << "in this build " << MEMORY_SWEEP_SKIP;
    if (sandbox::programsEmulated())
        GTEST_SKIP() << "the programs run under an emulator, on which the limits would fall instead";
    const Sweep sweep = GetParam();
    const Scene scene = demandingScene();
    const rlim_t floor = trivialFloor(sweep.resource, scene);
    ASSERT_GT(floor, 0U) << "the trivial program does not start even with " << kSweepSpan << " bytes";
    for (const Edition &edition : {fullEdition(), compactEdition()}) {
        if (edition.binary.empty())
            continue;  // none to test (sandbox::fullProgram)
        SCOPED_TRACE(edition.name + " edition");
        const Outcome unlimited = sandbox::run(edition.binary, scene);
        ASSERT_TRUE(sandbox::cleanExit(unlimited));
        const auto normal = edition.valuesIn(unlimited.out);
        ASSERT_TRUE(normal.has_value()) << sandbox::visible(unlimited.out);

        // From a few pages below the trivial program's floor, where the
        // comparison must skip, up to the normal report.
        rlim_t firstRun = 0;  // the first limit at which the program ran
        int skipped = 0;
        int loaderSteps = 0;
        int exitedWithOne = 0;
        int withPlaceholders = 0;
        bool reachedNormal = false;
        for (rlim_t limit = floor - 4 * kPage; limit < floor + kSweepSpan && !reachedNormal; limit += kPage) {
            Scene limited = scene;
            limited.limits = {{sweep.resource, limit}};
            if (!started(sandbox::run(sandbox::helper(TRIVIAL_PROGRAM), limited))) {
                ++skipped;
                continue;
            }
            const Outcome outcome = sandbox::run(edition.binary, limited);
            const std::string where = sweep.name + " of " + std::to_string(limit / 1024) + " KiB: ";
            if (loaderCouldNotStart(outcome) || kernelCouldNotMap(edition.binary, limited, outcome)) {
                // A larger program needs more room to be mapped than the
                // trivial one: the loader's own message, or the kernel's
                // SIGSEGV, below where it runs.
                ASSERT_EQ(firstRun, 0U) << where << "the loader failed above a limit the program ran at ("
                                        << firstRun / 1024 << " KiB): " << described(outcome);
                ++loaderSteps;
                continue;
            }
            if (firstRun == 0)
                firstRun = limit;
            ASSERT_TRUE(outcome.setupError.empty() && !outcome.timedOut && outcome.signal == 0 && outcome.err.empty())
                << where << described(outcome);
            if (outcome.exitCode == 1 && edition.mayExitWithOne) {
                ASSERT_EQ(outcome.out, "") << where << described(outcome);
                ++exitedWithOne;
                continue;
            }
            ASSERT_EQ(outcome.exitCode, 0) << where << described(outcome);
            ASSERT_TRUE(wholeReport(edition, *normal, outcome.out)) << where;
            reachedNormal = isNormal(edition, *normal, outcome.out);
            withPlaceholders += reachedNormal ? 0 : 1;
            if (reachedNormal)
                std::printf(
                    "%s, %s edition: trivial program from %llu KiB (%d steps below skipped); loader could "
                    "not map the program at %d steps; ran from %llu KiB: %d exits with 1, %d reports with "
                    "placeholders, the normal report at %llu KiB\n",
                    sweep.name.c_str(), edition.name.c_str(), static_cast<unsigned long long>(floor / 1024), skipped,
                    loaderSteps, static_cast<unsigned long long>(firstRun / 1024), exitedWithOne, withPlaceholders,
                    static_cast<unsigned long long>(limit / 1024)
                );
        }
        EXPECT_TRUE(reachedNormal) << "no normal report within " << kSweepSpan / 1024 << " KiB of the floor";
        EXPECT_GT(skipped, 0) << "the sweep began where the trivial program already starts";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Memory, ResourceLimitSweep, ::testing::Values(Sweep{RLIMIT_AS, "AddressSpace"}, Sweep{RLIMIT_DATA, "Data"}),
    [](const ::testing::TestParamInfo<Sweep> &info) { return info.param.name; }
);

// The password lookup of coreutils' id needs about 12 KiB of stack; 32 KiB
// must be plenty for either program, with nothing in its environment.
TEST(ResourceLimit, SmallStackGivesTheNormalReport) {
    SANDBOX_REQUIRED();
    Scene scene = demandingScene();
    scene.limits = {{RLIMIT_STACK, 32 * 1024}};
    ASSERT_TRUE(scene.env.empty());
    if (const std::string program = sandbox::fullProgram(); !program.empty()) {
        const Outcome full = sandbox::run(program, scene);
        EXPECT_TRUE(sandbox::cleanExit(full));
        reports::FullValues fullValues;
        fullValues.cpu = "Example CPU (400 cores)";
        EXPECT_TRUE(sandbox::sameReport(reports::full(fullValues), full.out));
    }
    const Outcome compact = sandbox::run(sandbox::compactProgram(), scene);
    EXPECT_TRUE(sandbox::cleanExit(compact));
    reports::CompactValues compactValues;
    compactValues.cpu = "Example CPU (400 cores)";
    EXPECT_TRUE(sandbox::sameReport(reports::compact(compactValues), compact.out));
}

}  // namespace
