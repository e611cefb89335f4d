// The compact edition linked statically against musl: the same code and the
// same C library as the dynamic musl build, so each case must give the report
// the dynamic program gives, byte for byte. No preload library reaches a
// static program, so only cases that files alone make are run here.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cases.hpp"
#include "reports.hpp"
#include "sandbox.hpp"

namespace {

using reports::CompactValues;
using sandbox::file;
using sandbox::missing;
using sandbox::Scene;
using namespace cases;

Scene everySourceMissing() {
    Scene scene = withAccount(sandbox::kNobodyKnows);
    scene.osRelease = missing();
    scene.cpuInfo = missing();
    scene.uptime = missing();
    return scene;
}

Scene longLines() {
    Scene scene;
    scene.osRelease = file("A=" + std::string(70000, 'y') + "\nPRETTY_NAME=\"" + std::string(600, 'd') + "\"\n");
    scene.cpuInfo = file(sandbox::cpuBlocks(600, std::string(300, 'M')));
    return scene;
}

class StaticMusl : public ::testing::TestWithParam<SceneCase<CompactValues>> {};

TEST_P(StaticMusl, WritesWhatTheDynamicBuildWrites) {
    SANDBOX_REQUIRED();
    const auto expected = reports::compact(GetParam().expected);
    const auto dynamicOutcome = sandbox::run(sandbox::compactProgram(), GetParam().scene);
    EXPECT_TRUE(sandbox::cleanExit(dynamicOutcome));
    EXPECT_TRUE(sandbox::sameReport(expected, dynamicOutcome.out)) << "dynamic";
    const auto staticOutcome = sandbox::run(SYSGLINT_STATIC_BINARY, GetParam().scene);
    EXPECT_TRUE(sandbox::cleanExit(staticOutcome));
    EXPECT_TRUE(sandbox::sameReport(expected, staticOutcome.out)) << "static";
}

INSTANTIATE_TEST_SUITE_P(Cases, StaticMusl, ::testing::ValuesIn(std::vector<SceneCase<CompactValues>>{
    {"Default", Scene{}, {}},
    {"EverySourceMissing", everySourceMissing(),
     {.user = kCompactNone.user,
      .distro = kCompactNone.distro,
      .shell = kCompactNone.shell,
      .cpu = kCompactNone.cpu,
      .uptime = kCompactNone.uptime}},
    // musl finds no entry in a line with an empty name, linked either way.
    {"EmptyUserName", withAccount(sandbox::kUser1, ":x:1000:1000::/home/u:/bin/sh\n"),
     {.user = kCompactNone.user, .shell = kCompactNone.shell}},
    {"LongestHostName", withHost(kLongestHostName), {.host = kLongestHostName}},
    {"LongLines", longLines(),
     {.distro = std::string(kPieceQuotedValue, 'd'), .cpu = std::string(kModelLimit, 'M') + " (600 cores)"}},
}), caseName<SceneCase<CompactValues>>);

}  // namespace
