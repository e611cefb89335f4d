// Runs a built program in a private mount and UTS namespace in which the fixed
// paths it reads hold a case's fixtures, and returns what it wrote. Without
// root, those namespaces belong to a user namespace of the sandbox's own.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace sandbox {

// What stands at one of the fixed paths a program reads.
struct Entry {
    enum class Kind { File, Missing, Directory };
    Kind kind = Kind::File;
    // Shared by the copies: GoogleTest copies each case of a table several
    // times as it registers it, at every start of a test program, and some
    // hold files of a megabyte.
    std::shared_ptr<const std::string> content;
    mode_t mode = 0644;
    // Where not negative, reading the file gives this many bytes of content and
    // then fails with EIO (tests/failread.c); only for paths the program opens.
    long failAfter = -1;
};

inline Entry file(std::string content, mode_t mode = 0644) {
    return {Entry::Kind::File, std::make_shared<const std::string>(std::move(content)), mode};
}
inline Entry missing() { return {Entry::Kind::Missing, {}, 0}; }
inline Entry directory() { return {Entry::Kind::Directory, {}, 0755}; }
inline Entry failsAfter(std::string content, std::size_t bytes) {
    return {Entry::Kind::File, std::make_shared<const std::string>(std::move(content)), 0644, static_cast<long>(bytes)};
}

// The account the sample reports are made for: user1, uid 1000, /bin/sh.
inline constexpr uid_t kUser1 = 1000;
inline constexpr uid_t kNobodyKnows = 4242;  // has no password entry
inline constexpr std::string_view kDefaultPasswd =
    "root:x:0:0:root:/root:/bin/bash\n"
    "user1:x:1000:1000:User One:/home/user1:/bin/sh\n";

// "model name" blocks as an x86 kernel writes them, one per processor.
std::string cpuBlocks(int count, std::string_view model);

// Everything a program can see of the machine in one run.
struct Scene {
    Entry osRelease = file("NAME=\"Example OS\"\nPRETTY_NAME=\"Example OS 1.0\"\nID=example\n");
    Entry cpuInfo = file(cpuBlocks(4, "Example CPU"));
    Entry uptime = file("93780.55 12345.67\n");  // 1d 2h 3m
    std::string passwd{kDefaultPasswd};
    std::string hostname = "host1";
    uid_t uid = kUser1;
    gid_t gid = kUser1;
    std::vector<std::string> args;
    // Environment of the program; FAKESYS_* entries load the fault-injection
    // library, which reads them.
    std::map<std::string, std::string> env;
    // Where standard output goes; what lands there is Outcome::out. A broken
    // pipe is one whose read end is closed before the program starts.
    enum class Output { Pipe, File, Closed, DevFull, Terminal, BrokenPipe };
    Output output = Output::Pipe;
    // Standard input is /dev/null, or closed: then the first file the
    // program opens is descriptor 0.
    bool inputClosed = false;
    // Whether tests/fdcheck.c is loaded to report descriptors left open at
    // exit; only a program built for the tests' C library can load it.
    bool checkDescriptors = true;
    // More preload libraries (paths on this machine), loaded in this order.
    std::vector<std::string> preload;
    // The program gets descriptor 3, the write end of a pipe whose bytes end
    // up in Outcome::report; preload libraries report through it.
    bool reportPipe = false;
    // Resource limits (RLIMIT_*, soft and hard alike) the program starts
    // under: set in its process just before execve, as prlimit would.
    std::vector<std::pair<int, rlim_t>> limits;
};

struct Outcome {
    std::string out;
    std::string err;
    int exitCode = -1;  // -1 when the program did not exit normally
    int signal = 0;     // the signal that ended it, if any
    bool timedOut = false;
    std::string setupError;   // the sandbox could not be made
    std::string report;       // what arrived on descriptor 3, see Scene::reportPipe
    std::string valgrindLog;  // valgrind's own log, when the run was under it
    // The write system calls the program made, from /proc/PID/io; -1 where
    // something else in its process writes too: valgrind, gcov, a sanitizer's
    // runtime, a library that fails reads or one of Scene::preload.
    long writes = -1;
};

// The programs under test: this build's, or, where SYSGLINT_TEST_PROGRAMS_DIR
// names a directory when the tests run (programsDir), its sysglint and
// sysglint.new: those a package installed, say. The full edition's path is
// empty where there is none: a musl build makes none, a directory may hold none.
const std::string &programsDir();
const std::string &compactProgram();
const std::string &fullProgram();

// A preload library or helper program of this build's tests/ (its path in
// this build), or, where SYSGLINT_TEST_HELPERS_DIR names a directory when the
// tests run, the one of that name there: those of a cross build, built for
// the programs under test, whose C library they are loaded into.
std::string helper(const std::string &builtPath);

// Whether the programs under test run under an emulator (qemu-user): this
// runner does (a cross build's), or they are for another machine than it.
bool programsEmulated();

// Why a test of what this build makes (its install rules, its packages) skips
// when the programs under test are others; empty when they are this build's.
std::string notThisBuild();

#define THIS_BUILD_REQUIRED()                                                        \
    do {                                                                             \
        if (const std::string whyNot_ = ::sandbox::notThisBuild(); !whyNot_.empty()) \
            GTEST_SKIP() << whyNot_;                                                 \
    } while (0)

// Skips a test of the full edition alone where there is none to test.
#define FULL_EDITION_REQUIRED()                                                                    \
    do {                                                                                           \
        if (::sandbox::fullProgram().empty())                                                      \
            GTEST_SKIP() << "there is no " << ::sandbox::programsDir() << "/sysglint.new to test"; \
    } while (0)

// Whether runs are wrapped in valgrind's memcheck: SYSGLINT_VALGRIND is set
// and not 0 (the valgrind test preset sets it). Errors and definite,
// indirect or possible leaks then make the run unclean.
bool underValgrind();

// Whether this process can make the namespaces, as root or through a user
// namespace; why not, if it cannot.
bool available(std::string *whyNot);

// Runs the program at binary in a sandbox made from scene, in a scratch folder
// of its own in scratchParent. Whichever way it ends, a failed step or an
// exception included, the folder is gone and every descriptor it opened closed.
Outcome run(const std::string &binary, const Scene &scene, const std::string &scratchParent = "/tmp");

// For a child about to exec: a mount namespace of its own, private from the
// machine's, inside a user namespace of its own where not root, in which the
// process keeps its ids. A step that fails is written to statusFd, and the
// child exits with status 127; so does a bind mount that fails.
void enterMountNamespace(int statusFd);
void bindOver(int statusFd, const std::string &source, const std::string &target);

// Marks the test skipped when no sandbox can be made, or failed where the
// environment says skipping is not allowed (as in CI). A skip is also noted
// for the summary line that CTest prints after the run.
#define SANDBOX_REQUIRED()                             \
    do {                                               \
        std::string whyNot_;                           \
        if (!::sandbox::available(&whyNot_)) {         \
            if (::sandbox::skipIsFailure())            \
                FAIL() << "no sandbox: " << whyNot_;   \
            ::sandbox::noteSkipped(whyNot_);           \
            GTEST_SKIP() << "no sandbox: " << whyNot_; \
        }                                              \
    } while (0)

bool skipIsFailure();

// Adds a line with the reason to the build tree's log of skipped end-to-end
// tests (tests/skip_summary.cmake counts them when CTest is done).
void noteSkipped(const std::string &reason);

// Stands in an expected report for a process count, which no fixture fixes:
// it matches any decimal count without leading zeros.
inline constexpr std::string_view kAnyCount = "\x1f<count>\x1f";

// Byte-for-byte comparison; on a mismatch it shows both sides with escapes
// made visible and the first offset at which they differ.
::testing::AssertionResult sameReport(std::string_view expected, std::string_view actual);

// A clean run: exit status 0, nothing on standard error, no signal. Every run
// is also checked for descriptors left open at exit (tests/fdcheck.c), which
// it reports on standard error.
::testing::AssertionResult cleanExit(const Outcome &outcome);

// Whether runs count the program's write calls: not under valgrind, gcov or a
// sanitizer, whose runtimes write too.
bool countsWrites();

// That the program wrote its report with one write system call, as both
// editions do wherever the report goes, a terminal included; success where
// the count is unknown.
::testing::AssertionResult oneWrite(const Outcome &outcome);

// Under valgrind, that the heap summary shows every block freed; else success.
::testing::AssertionResult allHeapFreed(const Outcome &outcome);

// Escapes made visible: \e, \n, \t, \r, and \xNN for other control bytes.
std::string visible(std::string_view bytes);

// Contents of a file, or of every file of a directory in name order.
std::string readFile(const std::string &path);
std::vector<std::string> filesIn(const std::string &directory);

}  // namespace sandbox
