#include "sandbox.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "private_mounts.hpp"

namespace fs = std::filesystem;

namespace sandbox {
namespace {

constexpr auto kTimeLimit = std::chrono::seconds(60);

// Only the name-service sources that the case's files control.
constexpr std::string_view kNsswitch =
    "passwd: files\n"
    "group: files\n"
    "shadow: files\n"
    "hosts: files\n";

constexpr std::string_view kGroup =
    "root:x:0:\n"
    "users:x:1000:\n";

void writeFile(const fs::path &path, std::string_view content, mode_t mode) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    if (chmod(path.c_str(), mode) != 0)
        throw std::runtime_error("cannot chmod " + path.string());
}

void place(const fs::path &path, const Entry &entry) {
    switch (entry.kind) {
    case Entry::Kind::Missing: return;
    case Entry::Kind::Directory:
        fs::create_directory(path);
        chmod(path.c_str(), entry.mode);
        return;
    case Entry::Kind::File:
        writeFile(path, entry.content ? std::string_view(*entry.content) : std::string_view(), entry.mode);
        return;
    }
}

// Reports a failed setup step from the child through the status pipe and ends it.
[[noreturn]] void childFails(int statusPipe, const char *step) {
    const std::string message = std::string(step) + ": " + std::strerror(errno);
    [[maybe_unused]] auto written = write(statusPipe, message.data(), message.size());
    _exit(127);
}

void bindOver(int statusPipe, const std::string &source, const std::string &target, bool recursive) {
    if (!private_mounts::bindOver(source.c_str(), target.c_str(), recursive))
        childFails(statusPipe, ("bind " + source + " over " + target).c_str());
}

void enterPrivateMounts(int statusPipe, int moreNamespaces) {
    if (const char *step = private_mounts::enter(moreNamespaces))
        childFails(statusPipe, step);
}

// Without root the sandbox makes a user namespace first, in which the caller
// holds the capabilities the mount and UTS namespaces need. An unprivileged
// process may map only its own ids, so the case's uid and gid are the caller's
// uid and gid, and group changes are denied, as the kernel requires before it
// takes a gid_map. The program runs as a user other than root there, so its
// exec drops those capabilities: a file that its mode makes unreadable stays
// unreadable to it.
bool needsUserNamespace() { return geteuid() != 0; }

bool writeProcFile(const char *path, const std::string &text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int savedErrno = errno;
    close(fd);
    errno = savedErrno;
    return written;
}

void enterUserNamespace(int statusPipe, uid_t uid, gid_t gid) {
    const uid_t outerUid = geteuid();
    const gid_t outerGid = getegid();
    if (unshare(CLONE_NEWUSER) != 0)
        childFails(statusPipe, "unshare(CLONE_NEWUSER)");
    if (!writeProcFile("/proc/self/setgroups", "deny"))
        childFails(statusPipe, "deny setgroups");
    if (!writeProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(outerUid) + " 1\n"))
        childFails(statusPipe, "write uid_map");
    if (!writeProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(outerGid) + " 1\n"))
        childFails(statusPipe, "write gid_map");
}

// Drops to the case's account; in a user namespace of our own the process
// already is that account, and holds no other ids it could change to.
void becomeCaseUser(int statusPipe, uid_t uid, gid_t gid, bool inOwnUserNamespace) {
    if (inOwnUserNamespace)
        return;
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
        childFails(statusPipe, "change user");
}

std::string fakeSysLibrary() { return helper(FAKESYS_LIBRARY); }

// Whether the programs were built as this runner was, with AddressSanitizer,
// whose leak check at exit writes to a pipe of its own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// The write system calls a process has made so far, from /proc/PID/io (its
// own, or a child's that has exited and not yet been reaped); -1 where the
// kernel does not tell.
long writeCalls(const std::string &pid) {
    std::ifstream io("/proc/" + pid + "/io");
    for (std::string name; io >> name;) {
        long value = -1;
        if (!(io >> value))
            break;
        if (name == "syscw:")
            return value;
    }
    return -1;
}

// The descriptor the program finds the report pipe at (Scene::reportPipe).
constexpr int kReportFd = 3;

// Exit status of valgrind when it found an error, kept apart from the programs'.
constexpr int kValgrindErrorStatus = 125;
constexpr char kValgrind[] = "/usr/bin/valgrind";

// The FAILREAD setting of tests/failread.c for the entries that fail part-way.
std::string failingReads(const Scene &scene) {
    std::string list;
    const std::pair<const char *, const Entry *> entries[] = {
        {"/etc/os-release", &scene.osRelease}, {"/proc/cpuinfo", &scene.cpuInfo}, {"/proc/uptime", &scene.uptime}};
    for (const auto &[path, entry] : entries)
        if (entry->kind == Entry::Kind::File && entry->failAfter >= 0)
            list += std::string(list.empty() ? "" : ",") + path + ":" + std::to_string(entry->failAfter);
    return list;
}

bool loadsFakeSys(const Scene &scene) {
    return std::any_of(scene.env.begin(), scene.env.end(), [](const auto &setting) {
        return setting.first.rfind("FAKESYS_", 0) == 0;
    });
}

// Reads the pipes until each is at its end or time runs out; run closes them.
void collect(pid_t child, int outFd, int errFd, int statusFd, int reportFd, Outcome &outcome) {
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    struct Source {
        int fd;
        std::string *sink;
    };
    std::vector<Source> open{{errFd, &outcome.err}, {statusFd, &outcome.setupError}};
    if (outFd >= 0)
        open.push_back({outFd, &outcome.out});
    if (reportFd >= 0)
        open.push_back({reportFd, &outcome.report});
    while (!open.empty()) {
        std::vector<pollfd> fds;
        for (const auto &source : open)
            fds.push_back({source.fd, POLLIN, 0});
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(child, SIGKILL);
            outcome.timedOut = true;
            break;
        }
        if (poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        for (std::size_t i = fds.size(); i-- > 0;) {
            if (fds[i].revents == 0)
                continue;
            char buffer[65536];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0)
                open[i].sink->append(buffer, static_cast<std::size_t>(got));
            else
                open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Closes a descriptor that is open, and marks it closed.
void closeOnce(int &fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// What run makes for one case: its scratch folder, the pipes or terminal and
// the shared page. All of it is undone here, whichever way run ends, a failed
// step or an exception included.
struct Made {
    fs::path root;
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    int statusPipe[2] = {-1, -1};
    int reportPipe[2] = {-1, -1};
    long *writesBeforeExec = nullptr;

    Made() = default;
    Made(const Made &) = delete;
    Made &operator=(const Made &) = delete;
    ~Made() {
        // The descriptors first: removing the folder takes some.
        for (int *ends : {outPipe, errPipe, statusPipe, reportPipe}) {
            closeOnce(ends[0]);
            closeOnce(ends[1]);
        }
        if (writesBeforeExec != nullptr)
            munmap(writesBeforeExec, sizeof(long));
        std::error_code ignored;
        if (!root.empty())
            fs::remove_all(root, ignored);
    }
};

}  // namespace

void enterMountNamespace(int statusFd) {
    if (needsUserNamespace())
        enterUserNamespace(statusFd, geteuid(), getegid());
    enterPrivateMounts(statusFd, 0);
}

void bindOver(int statusFd, const std::string &source, const std::string &target) {
    bindOver(statusFd, source, target, false);
}

std::string cpuBlocks(int count, std::string_view model) {
    // Every block but its first line is the same; the tables make thousands
    // of them at each start of a test program.
    const std::string rest =
        "vendor_id\t: GenuineIntel\n"
        "cpu family\t: 6\n"
        "model\t\t: 85\n"
        "model name\t: " +
        std::string(model) +
        "\n"
        "stepping\t: 7\n"
        "cpu MHz\t\t: 2400.000\n"
        "cache size\t: 36608 KB\n"
        "flags\t\t: fpu vme de pse tsc msr pae mce cx8 apic sep mtrr\n"
        "bogomips\t: 4800.00\n"
        "\n";
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * (rest.size() + 20));
    for (int i = 0; i < count; ++i)
        text.append("processor\t: ").append(std::to_string(i)).append("\n").append(rest);
    return text;
}

bool skipIsFailure() {
    const char *setting = std::getenv("SYSGLINT_REQUIRE_SANDBOX");
    return setting != nullptr && *setting != '\0' && std::string_view(setting) != "0";
}

void noteSkipped(const std::string &reason) {
    // One write with O_APPEND, so that tests run in parallel add whole lines.
    const int fd = open(SYSGLINT_SKIP_LOG, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string line = reason + "\n";
    [[maybe_unused]] auto written = write(fd, line.data(), line.size());
    close(fd);
}

const std::string &programsDir() {
    static const std::string directory = [] {
        const char *setting = std::getenv("SYSGLINT_TEST_PROGRAMS_DIR");
        return std::string(setting != nullptr ? setting : "");
    }();
    return directory;
}

std::string helper(const std::string &builtPath) {
    const char *directory = std::getenv("SYSGLINT_TEST_HELPERS_DIR");
    if (directory == nullptr || *directory == '\0')
        return builtPath;
    return (fs::path(directory) / fs::path(builtPath).filename()).string();
}

namespace {

// The machine an ELF file is built for (e_machine), or -1.
int elfMachine(const std::string &path) {
    unsigned char header[20] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char *>(header), sizeof header) || header[0] != 0x7f || header[1] != 'E')
        return -1;
    // Byte 5 is the data encoding: 1 little-endian, 2 big-endian.
    return header[5] == 2 ? header[18] << 8 | header[19] : header[19] << 8 | header[18];
}

}  // namespace

bool programsEmulated() {
    static const bool emulated =
        SYSGLINT_EMULATED_RUNNER || elfMachine(compactProgram()) != elfMachine("/proc/self/exe");
    return emulated;
}

const std::string &compactProgram() {
    static const std::string program = programsDir().empty() ? SYSGLINT_COMPACT_BINARY : programsDir() + "/sysglint";
    return program;
}

const std::string &fullProgram() {
    static const std::string program = [] {
        // A build without the full edition tests none, wherever the programs are.
        if (programsDir().empty() || std::string_view(SYSGLINT_FULL_BINARY).empty())
            return std::string(SYSGLINT_FULL_BINARY);
        const std::string installed = programsDir() + "/sysglint.new";
        std::error_code error;
        return fs::exists(installed, error) ? installed : std::string();
    }();
    return program;
}

std::string notThisBuild() { return programsDir().empty() ? "" : SYSGLINT_NOT_THIS_BUILD + programsDir(); }

bool available(std::string *whyNot) {
    // One trial run of every step that needs a privilege, in a child, which
    // reports the step that failed.
    static const std::string reason = [] {
        int statusPipe[2];
        if (pipe2(statusPipe, O_CLOEXEC) != 0)
            return std::string("cannot make a pipe to try the namespaces");
        const pid_t child = fork();
        if (child == 0) {
            close(statusPipe[0]);
            if (needsUserNamespace())
                enterUserNamespace(statusPipe[1], kUser1, kUser1);
            enterPrivateMounts(statusPipe[1], CLONE_NEWUTS);
            bindOver(statusPipe[1], "/proc", "/proc", true);
            constexpr std::string_view trialName = "sysglint";
            if (sethostname(trialName.data(), trialName.size()) != 0)
                childFails(statusPipe[1], "sethostname");
            _exit(0);
        }
        close(statusPipe[1]);
        std::string failure;
        char buffer[512];
        for (ssize_t got; (got = read(statusPipe[0], buffer, sizeof buffer)) > 0;)
            failure.append(buffer, static_cast<std::size_t>(got));
        close(statusPipe[0]);
        int status = 0;
        const bool ran = child > 0 && waitpid(child, &status, 0) == child;
        if (ran && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return std::string();
        if (failure.empty())
            failure = "the trial did not run";
        // "step: error" from childFails, shown as "step was refused (error)".
        if (const auto colon = failure.find(": "); colon != std::string::npos)
            failure = failure.substr(0, colon) + " was refused (" + failure.substr(colon + 2) + ")";
        if (needsUserNamespace())
            return "not root, and the sandbox's step " + failure +
                   ": this kernel allows no unprivileged user namespaces (see the sysctls "
                   "user.max_user_namespaces and kernel.unprivileged_userns_clone), or this runs in a chroot "
                   "(which may make none) or in a container that forbids them. Run the tests where they are "
                   "allowed (a plain login, a container that permits them), or as root in a checkout of "
                   "root's own, such as a fresh clone: as root in yours they would leave files you cannot "
                   "overwrite";
        return "root, and the sandbox's step " + failure +
               ": this runs in a container that withholds mount and UTS namespaces (no "
               "CAP_SYS_ADMIN, or a seccomp profile that forbids unshare). Run the tests as a normal user where "
               "user namespaces are allowed, or in a container that permits them";
    }();
    if (whyNot != nullptr)
        *whyNot = reason;
    return reason.empty();
}

Outcome run(const std::string &binary, const Scene &scene, const std::string &scratchParent) {
    Outcome outcome;
    Made made;
    const Scene::Output output = scene.output;
    // The pipes or terminal before the folder: where this process is out of
    // descriptors, their step fails with no folder made yet, and a later step
    // that fails for want of one gives them back first, for the removal of the
    // folder, which opens each of its directories. Each end is -1 until opened
    // and once closed.
    int *const outPipe = made.outPipe;
    int *const errPipe = made.errPipe;
    int *const statusPipe = made.statusPipe;
    int *const reportPipe = made.reportPipe;
    bool opened = pipe2(errPipe, O_CLOEXEC) == 0 && pipe2(statusPipe, O_CLOEXEC) == 0 &&
                  (!scene.reportPipe || pipe2(reportPipe, O_CLOEXEC) == 0);
    if (opened && (output == Scene::Output::Pipe || output == Scene::Output::BrokenPipe))
        opened = pipe2(outPipe, O_CLOEXEC) == 0;
    if (opened && output == Scene::Output::BrokenPipe)
        closeOnce(outPipe[0]);
    if (opened && output == Scene::Output::Terminal) {
        // outPipe[0] is the master side, outPipe[1] the slave the program writes
        // to, raw so that the bytes arrive as they were written.
        outPipe[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        opened = outPipe[0] >= 0 && grantpt(outPipe[0]) == 0 && unlockpt(outPipe[0]) == 0 &&
                 (outPipe[1] = open(ptsname(outPipe[0]), O_RDWR | O_NOCTTY | O_CLOEXEC)) >= 0 &&
                 tcgetattr(outPipe[1], &raw) == 0;
        cfmakeraw(&raw);
        opened = opened && tcsetattr(outPipe[1], TCSANOW, &raw) == 0;
    }
    if (!opened) {
        outcome.setupError = "pipe or terminal failed";
        return outcome;
    }

    // The child notes here how many writes it made itself before the exec
    // (the user namespace's maps), so that only the program's are counted.
    void *page = mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        outcome.setupError = "mmap failed";
        return outcome;
    }
    made.writesBeforeExec = static_cast<long *>(page);
    long *const writesBeforeExec = made.writesBeforeExec;
    *writesBeforeExec = -1;

    std::string pattern = scratchParent + "/sysglint-sandbox-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        outcome.setupError = "mkdtemp failed";
        return outcome;
    }
    made.root = pattern;
    const fs::path &root = made.root;
    chmod(root.c_str(), 0755);
    const fs::path etc = root / "etc";
    const fs::path proc = root / "proc";
    const fs::path bin = root / "bin";
    fs::create_directories(etc);
    fs::create_directories(proc / ".host");
    fs::create_directories(bin);
    for (const auto &dir : {etc, proc, bin})
        chmod(dir.c_str(), 0755);

    writeFile(etc / "passwd", scene.passwd, 0644);
    writeFile(etc / "group", kGroup, 0644);
    writeFile(etc / "nsswitch.conf", kNsswitch, 0644);
    const bool hasLoaderCache = fs::exists("/etc/ld.so.cache");
    if (hasLoaderCache)
        writeFile(etc / "ld.so.cache", "", 0644);
    place(etc / "os-release", scene.osRelease);
    place(proc / "cpuinfo", scene.cpuInfo);
    place(proc / "uptime", scene.uptime);
    // The rest of /proc, for the loader, sanitizers and valgrind, which read
    // /proc/self; the case's own entries hide nothing else that they need.
    fs::create_symlink(".host/self", proc / "self");
    fs::create_symlink(".host/thread-self", proc / "thread-self");

    const std::string program = (bin / "program").string();
    writeFile(program, "", 0755);
    // Each library on this machine and where the program finds it.
    std::vector<std::pair<std::string, std::string>> libraries;
    if (scene.checkDescriptors)
        libraries.emplace_back(helper(FDCHECK_LIBRARY), (bin / "fdcheck.so").string());
    if (loadsFakeSys(scene))
        libraries.emplace_back(fakeSysLibrary(), (bin / "fakesys.so").string());
    const std::string failReads = failingReads(scene);
    if (!failReads.empty())
        libraries.emplace_back(helper(FAILREAD_LIBRARY), (bin / "failread.so").string());
    for (const auto &library : scene.preload)
        libraries.emplace_back(library, (bin / ("preload" + std::to_string(libraries.size()) + ".so")).string());
    std::vector<std::string> preloads;
    for (const auto &[source, target] : libraries) {
        preloads.push_back(target);
        writeFile(target, "", 0644);
    }
    const fs::path stdoutFile = root / "stdout";
    if (output == Scene::Output::File)
        writeFile(stdoutFile, "", 0644);

    std::vector<std::string> argv{binary.substr(binary.rfind('/') + 1)};
    const bool valgrind = underValgrind();
    const fs::path valgrindLog = root / "valgrind" / "log";
    if (valgrind) {
        // The log lives in a directory the case's user can write to.
        fs::create_directories(valgrindLog.parent_path());
        chmod(valgrindLog.parent_path().c_str(), 0777);
        argv = {
            "valgrind",
            "--leak-check=full",
            "--show-leak-kinds=all",
            "--errors-for-leak-kinds=definite,indirect,possible",
            "--error-exitcode=" + std::to_string(kValgrindErrorStatus),
            "--log-file=" + valgrindLog.string(),
            program};
    }
    argv.insert(argv.end(), scene.args.begin(), scene.args.end());
    std::map<std::string, std::string> environment = scene.env;
    if (!failReads.empty())
        environment["FAILREAD"] = failReads;
    // Sanitizer settings of the test run reach a sanitized program; a preload
    // library would otherwise stop it, as the runtime wants to be loaded first.
    // So do the coverage build's, whose counts go to a tree every user may write,
    // and where the emulator of a cross build finds the target's C library
    // (set by the scripts and the cross preset as tools/architectures.bash says).
    const bool gcov = std::getenv("GCOV_PREFIX") != nullptr;
    for (const char *name :
         {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "GCOV_PREFIX", "GCOV_PREFIX_STRIP", "QEMU_LD_PREFIX"})
        if (const char *value = std::getenv(name); value != nullptr && !environment.contains(name))
            environment[name] = value;
    if (!preloads.empty())
        environment["ASAN_OPTIONS"] += ":verify_asan_link_order=0";
    std::vector<std::string> envp;
    for (const auto &[name, value] : environment)
        envp.push_back(name + "=" + value);
    if (!preloads.empty()) {
        std::string list = "LD_PRELOAD=";
        for (const auto &library : preloads)
            list += library + ":";
        list.pop_back();
        envp.push_back(list);
    }
    std::vector<char *> argvPointers;
    for (auto &argument : argv)
        argvPointers.push_back(argument.data());
    argvPointers.push_back(nullptr);
    std::vector<char *> envpPointers;
    for (auto &setting : envp)
        envpPointers.push_back(setting.data());
    envpPointers.push_back(nullptr);

    const bool ownUserNamespace = needsUserNamespace();
    const pid_t child = fork();
    if (child == 0) {
        const int status = statusPipe[1];
        if (ownUserNamespace)
            enterUserNamespace(status, scene.uid, scene.gid);
        enterPrivateMounts(status, CLONE_NEWUTS);
        const std::string ownPid = std::to_string(getpid());
        if (symlink((".host/" + ownPid).c_str(), (proc / ownPid).c_str()) != 0)
            childFails(status, "link own /proc entry");
        bindOver(status, "/proc", (proc / ".host").string(), true);
        if (hasLoaderCache)
            bindOver(status, "/etc/ld.so.cache", (etc / "ld.so.cache").string(), false);
        bindOver(status, binary, program, false);
        for (const auto &[source, target] : libraries)
            bindOver(status, source, target, false);
        bindOver(status, etc.string(), "/etc", true);
        bindOver(status, proc.string(), "/proc", true);
        if (sethostname(scene.hostname.data(), scene.hostname.size()) != 0)
            childFails(status, "sethostname");

        // As a shell starts its commands, whatever the test runner ignores.
        signal(SIGPIPE, SIG_DFL);
        const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
        int out = outPipe[1];
        if (output == Scene::Output::File)
            out = open(stdoutFile.c_str(), O_WRONLY | O_CLOEXEC);
        else if (output == Scene::Output::DevFull)
            out = open("/dev/full", O_WRONLY | O_CLOEXEC);
        else if (output == Scene::Output::Closed)
            out = input;  // a placeholder, closed below
        if (input < 0 || out < 0 || dup2(input, 0) < 0 || dup2(out, 1) < 0 || dup2(errPipe[1], 2) < 0)
            childFails(status, "redirect");
        if (scene.reportPipe && dup2(reportPipe[1], kReportFd) < 0)
            childFails(status, "report pipe");
        if (output == Scene::Output::Closed)
            close(1);
        if (scene.inputClosed)
            close(0);
        if (gcov)
            umask(0);
        // Before the case's user: a process that changed its ids may not read
        // its own /proc/self/io.
        *writesBeforeExec = writeCalls("self");
        becomeCaseUser(status, scene.uid, scene.gid, ownUserNamespace);
        for (const auto &[resource, value] : scene.limits) {
            const rlimit limit{value, value};
            if (setrlimit(resource, &limit) != 0)
                childFails(status, "setrlimit");
        }
        execve(valgrind ? kValgrind : program.c_str(), argvPointers.data(), envpPointers.data());
        childFails(status, "execve");
    }
    // The program's ends: the pipes reach their end when it exits.
    closeOnce(outPipe[1]);
    closeOnce(reportPipe[1]);
    closeOnce(errPipe[1]);
    closeOnce(statusPipe[1]);
    if (child < 0) {
        outcome.setupError = "fork failed";
        return outcome;
    }
    collect(child, outPipe[0], errPipe[0], statusPipe[0], reportPipe[0], outcome);
    // Counted while the child is a zombie still: once reaped it has no entry.
    siginfo_t exited{};
    // Only the program's own: the preload libraries that fail reads or report
    // write too.
    const bool countable = countsWrites() && failReads.empty() && scene.preload.empty();
    if (countable && waitid(P_PID, static_cast<id_t>(child), &exited, WEXITED | WNOWAIT) == 0) {
        const long total = writeCalls(std::to_string(child));
        if (total >= 0 && *writesBeforeExec >= 0)
            outcome.writes = total - *writesBeforeExec;
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    if (output == Scene::Output::File)
        outcome.out = readFile(stdoutFile.string());
    if (valgrind) {
        outcome.valgrindLog = readFile(valgrindLog.string());
    }
    return outcome;
}

namespace {

// Where one space more or less must show, each space is drawn as this.
constexpr std::string_view kVisibleSpace = "\u00b7";

// visible(bytes) on one line, with every space drawn as kVisibleSpace.
std::string visibleSpaces(std::string_view bytes) {
    std::string shown;
    for (const char c : visible(bytes)) {
        if (c == ' ')
            shown += kVisibleSpace;
        else if (c != '\n')
            shown += c;
    }
    return shown;
}

}  // namespace

::testing::AssertionResult sameReport(std::string_view expected, std::string_view actual) {
    // A count placeholder matches the longest run of digits at its place.
    const auto marker = expected.find(kAnyCount);
    bool same = false;
    if (marker == std::string_view::npos) {
        same = expected == actual;
    } else {
        const auto before = expected.substr(0, marker);
        const auto after = expected.substr(marker + kAnyCount.size());
        if (actual.size() > before.size() + after.size() && actual.starts_with(before) && actual.ends_with(after)) {
            const auto digits = actual.substr(before.size(), actual.size() - before.size() - after.size());
            same = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                   (digits.size() == 1 || digits[0] != '0');
        }
    }
    if (same)
        return ::testing::AssertionSuccess();
    std::size_t offset = 0;
    while (offset < expected.size() && offset < actual.size() && expected[offset] == actual[offset])
        ++offset;
    return ::testing::AssertionFailure() << "reports differ at byte " << offset << " (expected " << expected.size()
                                         << " bytes, got " << actual.size() << ")\n"
                                         << "expected:\n"
                                         << visible(expected) << "\nactual:\n"
                                         << visible(actual) << "\nfrom byte " << offset << " on, spaces shown as "
                                         << kVisibleSpace << ", between the bars:"
                                         << "\n  expected |"
                                         << visibleSpaces(expected.substr(std::min(offset, expected.size()), 60)) << "|"
                                         << "\n  actual   |"
                                         << visibleSpaces(actual.substr(std::min(offset, actual.size()), 60)) << "|";
}

bool countsWrites() { return !underValgrind() && std::getenv("GCOV_PREFIX") == nullptr && !kSanitized; }

::testing::AssertionResult oneWrite(const Outcome &outcome) {
    if (outcome.writes < 0 || outcome.writes == 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the report took " << outcome.writes << " write calls, not one";
}

bool underValgrind() {
    const char *setting = std::getenv("SYSGLINT_VALGRIND");
    return setting != nullptr && *setting != '\0' && std::string_view(setting) != "0";
}

::testing::AssertionResult allHeapFreed(const Outcome &outcome) {
    if (!underValgrind())
        return ::testing::AssertionSuccess();
    if (outcome.valgrindLog.find("All heap blocks were freed -- no leaks are possible") != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "blocks left at exit:\n" << outcome.valgrindLog;
}

::testing::AssertionResult cleanExit(const Outcome &outcome) {
    if (!outcome.setupError.empty())
        return ::testing::AssertionFailure() << "sandbox setup failed: " << outcome.setupError;
    if (outcome.timedOut)
        return ::testing::AssertionFailure() << "the program did not end in time";
    if (underValgrind() && (outcome.exitCode == kValgrindErrorStatus ||
                            outcome.valgrindLog.find("ERROR SUMMARY: 0 errors") == std::string::npos))
        return ::testing::AssertionFailure() << "valgrind found errors:\n" << outcome.valgrindLog;
    if (outcome.signal != 0)
        return ::testing::AssertionFailure() << "the program was killed by signal " << outcome.signal;
    if (outcome.exitCode != 0)
        return ::testing::AssertionFailure() << "exit status " << outcome.exitCode;
    if (!outcome.err.empty())
        return ::testing::AssertionFailure() << "standard error: " << visible(outcome.err);
    return ::testing::AssertionSuccess();
}

std::string visible(std::string_view bytes) {
    std::string shown;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\033': shown += "\\e"; break;
        case '\n': shown += "\\n\n"; break;
        case '\t': shown += "\\t"; break;
        case '\r': shown += "\\r"; break;
        case '\\': shown += "\\\\"; break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", byte);
                shown += hex;
            } else {
                shown += c;
            }
        }
    }
    return shown;
}

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> filesIn(const std::string &directory) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(directory))
        if (entry.is_regular_file())
            names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace sandbox
