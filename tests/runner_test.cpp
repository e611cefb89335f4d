// The runner's own checks can fail: a program that leaves a file open at exit
// and writes its output twice (tests/leaky.c) is caught by the descriptor
// check and by the count of writes, wherever the runner can count them.

#include <string>

#include <gtest/gtest.h>

#include "sandbox.hpp"

namespace {

TEST(Runner, SeesADescriptorLeftOpenAndEveryWrite) {
    SANDBOX_REQUIRED();
    for (const bool toTerminal : {false, true}) {
        SCOPED_TRACE(toTerminal ? "terminal" : "pipe");
        sandbox::Scene scene;
        scene.output = toTerminal ? sandbox::Scene::Output::Terminal : sandbox::Scene::Output::Pipe;
        const auto outcome = sandbox::run(sandbox::helper(LEAKY_PROGRAM), scene);
        EXPECT_EQ(outcome.setupError, "");
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.out, "first\nsecond\n");
        EXPECT_NE(outcome.err.find("is open at exit: /etc/os-release"), std::string::npos) << outcome.err;
        EXPECT_FALSE(sandbox::cleanExit(outcome));
        // Its two, and the descriptor check's line on standard error.
        EXPECT_EQ(outcome.writes, sandbox::countsWrites() ? 3 : -1);
        if (sandbox::countsWrites())
            EXPECT_FALSE(sandbox::oneWrite(outcome));
    }
}

}  // namespace
