// The runner's own checks can fail: a program that leaves a file open at exit
// and writes its output twice (tests/leaky.c) is caught by the descriptor
// check and by the count of writes, wherever the runner can count them. And
// the runner leaves no scratch folder and no descriptor behind, wherever its
// setup stops.

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "commands.hpp"
#include "sandbox.hpp"

namespace {

namespace fs = std::filesystem;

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

// The descriptors this process has open, but the one that lists them.
std::set<int> openDescriptors() {
    std::set<int> numbers;
    DIR *listing = opendir("/proc/self/fd");
    if (listing == nullptr)
        return numbers;
    while (const dirent *entry = readdir(listing)) {
        const int number = std::atoi(entry->d_name);
        if (entry->d_name[0] != '.' && number != dirfd(listing))
            numbers.insert(number);
    }
    closedir(listing);
    return numbers;
}

// What a run left: anything in the folder it was given for its scratch
// folder, and each descriptor open now that was not before it.
std::string leftBehind(const fs::path &scratchParent, const std::set<int> &before) {
    std::string found;
    for (const auto &entry : fs::directory_iterator(scratchParent))
        found += "folder " + entry.path().filename().string() + "\n";
    for (const int number : openDescriptors()) {
        if (before.contains(number))
            continue;
        std::error_code unknown;
        const fs::path target = fs::read_symlink("/proc/self/fd/" + std::to_string(number), unknown);
        found += "descriptor " + std::to_string(number) + " (" + target.string() + ")\n";
    }
    return found;
}

// Far more descriptors than a run opens.
constexpr rlim_t kAmpleDescriptors = 64;

// Each step of the runner's setup that opens a descriptor fails in turn: the
// limit on descriptors, which bounds their numbers, lets one more be opened
// each time, until the program starts. Wherever run stops, at a pipe or
// terminal it cannot open, at the fixtures it cannot write (an exception), or
// after the program's run, it leaves nothing behind. The first leftover ends
// the sweep: what is left takes the room the next steps would have.
TEST(Runner, LeavesNothingBehindWhereverItStops) {
    if (std::string_view(DESCRIPTOR_SWEEP_SKIP) != "")
        GTEST_SKIP() << "in this build " << DESCRIPTOR_SWEEP_SKIP;
    for (const auto output : {sandbox::Scene::Output::Pipe, sandbox::Scene::Output::Terminal}) {
        SCOPED_TRACE(output == sandbox::Scene::Output::Terminal ? "terminal" : "pipe");
        sandbox::Scene scene;
        scene.output = output;
        scene.reportPipe = true;
        const commands::ScratchDir scratchParent("sysglint-runner");
        // The case's user starts the program from inside it.
        chmod(scratchParent.path().c_str(), 0755);
        rlimit original{};
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
        const auto before = openDescriptors();
        ASSERT_FALSE(before.empty());
        std::set<std::string> stops;
        bool started = false;
        const rlim_t highest = static_cast<rlim_t>(*before.rbegin());
        for (rlim_t limit = 0; !started && limit <= highest + kAmpleDescriptors && limit < original.rlim_cur; ++limit) {
            const rlimit lowered{limit, original.rlim_max};
            ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
            std::string stop;
            try {
                const auto outcome =
                    sandbox::run(sandbox::helper(TRIVIAL_PROGRAM), scene, scratchParent.path().string());
                // A child that fails a step of its own under the limit was started too.
                started = outcome.exitCode >= 0 || outcome.signal != 0;
                stop = started ? "the program's run" : outcome.setupError;
            } catch (const std::exception &) {
                stop = "an exception";
            }
            ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &original), 0);
            stops.insert(stop);
            ASSERT_EQ(leftBehind(scratchParent.path(), before), "")
                << "with descriptors numbered below " << limit << ", stopped at " << stop;
        }
        EXPECT_TRUE(started);
        EXPECT_TRUE(stops.contains("an exception"));
        EXPECT_TRUE(stops.contains("pipe or terminal failed"));
    }
}

// Where no process may be made, fork fails, and run leaves nothing behind
// either. RLIMIT_NPROC binds every account but root, and would hold for the
// rest of the test program: the check runs in a child of its own, which first
// takes an account other than root where this one is root.
TEST(Runner, LeavesNothingBehindWhenForkFails) {
    const commands::ScratchDir scratchParent("sysglint-runner");
    // The account the check runs as makes its scratch folder there.
    chmod(scratchParent.path().c_str(), 0777);
    int findings[2];
    ASSERT_EQ(pipe2(findings, O_CLOEXEC), 0);
    const pid_t checker = fork();
    if (checker == 0) {
        close(findings[0]);
        std::string found;
        rlimit processes{};
        getrlimit(RLIMIT_NPROC, &processes);
        processes.rlim_cur = 0;
        const uid_t account = sandbox::kNobodyKnows;
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(account) != 0 || setuid(account) != 0)) {
            found = "cannot leave root";
        } else if (setrlimit(RLIMIT_NPROC, &processes) != 0) {
            found = "cannot set RLIMIT_NPROC";
        } else {
            const auto before = openDescriptors();
            try {
                const auto outcome =
                    sandbox::run(sandbox::helper(TRIVIAL_PROGRAM), sandbox::Scene{}, scratchParent.path().string());
                if (outcome.setupError != "fork failed")
                    found = "run did not stop at fork: " + outcome.setupError + "\n";
            } catch (const std::exception &error) {
                found = std::string("run threw: ") + error.what() + "\n";
            }
            found += leftBehind(scratchParent.path(), before);
        }
        [[maybe_unused]] auto written = write(findings[1], found.data(), found.size());
        _exit(0);
    }
    close(findings[1]);
    std::string found;
    char buffer[4096];
    for (ssize_t got; (got = read(findings[0], buffer, sizeof buffer)) > 0;)
        found.append(buffer, static_cast<std::size_t>(got));
    close(findings[0]);
    int status = 0;
    ASSERT_EQ(waitpid(checker, &status, 0), checker);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the check ended with status " << status;
    EXPECT_EQ(found, "");
}

}  // namespace
