// Standard output of every kind: wherever it goes, and whether or not writing
// there works, a run ends with status 0 and nothing on standard error, and
// what lands is the report, byte for byte. A pipe whose reader has gone is the
// one exception: there the programs die of SIGPIPE, as cat does. The report
// leaves in one write.

#include <signal.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reports.hpp"
#include "sandbox.hpp"

namespace {

using Output = sandbox::Scene::Output;

struct OutputCase {
    std::string name;
    Output output;
    bool lands;  // whether the report can be read back
};
void PrintTo(const OutputCase &c, std::ostream *os) { *os << c.name; }

class OddOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OddOutput, EndsCleanly) {
    SANDBOX_REQUIRED();
    sandbox::Scene scene;
    scene.output = GetParam().output;
    struct Program {
        std::string binary;
        std::string report;
        bool freesEverything;  // the compact edition releases every block
    };
    const Program programs[] = {
        {sandbox::fullProgram(), reports::full({}), false}, {sandbox::compactProgram(), reports::compact({}), true}};
    for (const auto &[program, report, freesEverything] : programs) {
        if (program.empty())
            continue;  // none to test (sandbox::fullProgram)
        SCOPED_TRACE(program);
        const auto outcome = sandbox::run(program, scene);
        EXPECT_TRUE(sandbox::cleanExit(outcome));
        // One write wherever the report lands: on a terminal too, where the
        // C library would otherwise write line by line.
        if (GetParam().lands) {
            EXPECT_TRUE(sandbox::sameReport(report, outcome.out));
            EXPECT_TRUE(sandbox::oneWrite(outcome));
        } else
            EXPECT_EQ(outcome.out, "");
        if (freesEverything)
            EXPECT_TRUE(sandbox::allHeapFreed(outcome));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OddOutput,
    ::testing::ValuesIn(std::vector<OutputCase>{
        {"Pipe", Output::Pipe, true},
        {"RegularFile", Output::File, true},
        {"Terminal", Output::Terminal, true},
        {"Closed", Output::Closed, false},
        {"DeviceFull", Output::DevFull, false},
    }),
    [](const auto &info) { return info.param.name; }
);

// Pipelines count on it: a writer whose reader has gone ends there, quietly.
TEST(BrokenPipe, EachEditionDiesOfSigpipeQuietly) {
    SANDBOX_REQUIRED();
    sandbox::Scene scene;
    scene.output = Output::BrokenPipe;
    for (const std::string program : {sandbox::fullProgram(), sandbox::compactProgram()}) {
        if (program.empty())
            continue;  // none to test (sandbox::fullProgram)
        SCOPED_TRACE(program);
        const auto outcome = sandbox::run(program, scene);
        EXPECT_EQ(outcome.setupError, "");
        EXPECT_EQ(outcome.signal, SIGPIPE) << "exit status " << outcome.exitCode;
        EXPECT_EQ(outcome.err, "");
    }
}

}  // namespace
