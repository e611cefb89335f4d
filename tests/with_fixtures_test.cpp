// tools/with-fixtures, through which the scripts show the programs sample
// facts (tools/screenshot, bench/run): the programs run through it report
// the files and host name it was given, the machine keeps its own, and where
// a fixture cannot stand the command does not run at all.

#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "commands.hpp"
#include "reports.hpp"
#include "sandbox.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kTool = SYSGLINT_TESTS_DIR "/../tools/with-fixtures";

constexpr char kNeedsRoot[] = "tools/with-fixtures needs root, for unshare -m and mount --bind";

std::string hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    gethostname(name, HOST_NAME_MAX);
    return name;
}

void writeFixture(const fs::path &path, const std::string &content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The default scene's files, for the fixed paths that the programs read
// (user1 is the account of uid 0 here: the command runs as root).
std::vector<std::string> sceneFixtures(const fs::path &folder) {
    const sandbox::Scene scene;
    const std::vector<std::pair<std::string, std::string>> files{
        {"/etc/os-release", *scene.osRelease.content},
        {"/proc/cpuinfo", *scene.cpuInfo.content},
        {"/proc/uptime", *scene.uptime.content},
        {"/etc/passwd", "user1:x:0:0:User One:/home/user1:/bin/sh\n"},
        {"/etc/nsswitch.conf", "passwd: files\n"}};
    std::vector<std::string> pairs;
    for (const auto &[path, content] : files) {
        const fs::path fixture = folder / fs::path(path).filename();
        writeFixture(fixture, content);
        pairs.push_back(fixture.string() + "=" + path);
    }
    return pairs;
}

// The tool runs in a mount namespace whose mounts are shared, as systemd
// makes the machine's, and in a UTS namespace, both the test's own; there,
// once it is done, the host name and os-release show what it let through.
const std::vector<std::string> kTestNamespaces{"unshare", "--mount", "--propagation", "shared", "--uts"};
const std::string kAfter = "--- after the tool:\n";
// Its $0 is kAfter, which parts the report from what is left.
const std::string kThenWhatIsLeft = R"("$@" && printf %s "$0" && hostname && cat /etc/os-release)";

TEST(WithFixtures, ProgramsReportTheFixturesAndTheMachineKeepsItsOwn) {
    if (geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    SANDBOX_REQUIRED();  // where the sandbox's namespaces cannot be made, nor can the tool's
    const commands::ScratchDir scratch("sysglint-with-fixtures");
    const std::vector<std::string> pairs = sceneFixtures(scratch.path());
    const std::string machine = hostName() + "\n" + sandbox::readFile("/etc/os-release");
    ASSERT_NE(hostName(), sandbox::Scene{}.hostname);
    const std::pair<std::string, std::string> editions[] = {
        {sandbox::fullProgram(), reports::full({})}, {sandbox::compactProgram(), reports::compact({})}};
    for (const auto &[program, expected] : editions) {
        if (program.empty())
            continue;  // none to test (sandbox::fullProgram)
        SCOPED_TRACE(program);
        std::vector<std::string> argv = kTestNamespaces;
        argv.insert(argv.end(), {"sh", "-c", kThenWhatIsLeft, kAfter, kTool, "--hostname", sandbox::Scene{}.hostname});
        argv.insert(argv.end(), pairs.begin(), pairs.end());
        argv.insert(argv.end(), {"--", program});
        const auto result = commands::runCommand(argv);
        EXPECT_TRUE(commands::succeeded(argv, result));
        EXPECT_EQ(result.err, "");
        const auto after = result.out.rfind(kAfter);
        ASSERT_NE(after, std::string::npos) << sandbox::visible(result.out);
        EXPECT_TRUE(sandbox::sameReport(expected, result.out.substr(0, after)));
        // Neither the binds nor the host name outlived the tool.
        EXPECT_EQ(result.out.substr(after + kAfter.size()), machine);
    }
}

// Where a fixture cannot stand over its path, the command never sees the
// machine's file in its place: it does not run.
TEST(WithFixtures, RunsNothingWhereAFixtureCannotStand) {
    if (geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    SANDBOX_REQUIRED();  // where the sandbox's namespaces cannot be made, nor can the tool's
    const commands::ScratchDir scratch("sysglint-with-fixtures");
    const fs::path ran = scratch.path() / "ran";
    const fs::path file = scratch.path() / "file";
    writeFixture(file, "PRETTY_NAME=\"Fixture OS\"\n");
    const struct {
        std::string name;
        std::vector<std::string> fixtures;
    } cases[] = {
        {"MissingFixture", {(scratch.path() / "none").string() + "=/etc/os-release"}},
        {"DirectoryOverFile", {scratch.path().string() + "=/etc/os-release"}},
        {"OneGoodOneBad", {file.string() + "=/etc/os-release", file.string() + "=/proc"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv{kTool};
        argv.insert(argv.end(), c.fixtures.begin(), c.fixtures.end());
        argv.insert(argv.end(), {"--", "touch", ran.string()});
        const auto result = commands::runCommand(argv);
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.err, "");
        EXPECT_FALSE(fs::exists(ran));
    }
}

}  // namespace
