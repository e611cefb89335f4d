// The README's lines for a shell's start, tried with the real shells. For each
// shell and each way of installing, a fresh home laid out as /etc/skel lays
// it, with the README's lines added to the file the shell reads; the shell
// then starts on a pseudo-terminal as a login shell and as a later interactive
// shell, and what reaches the screen must hold the report and no error, and
// a line after them must find the status they found. Started for a command
// (-c, -l -c, and as su - USER -c starts the login shell, where this runs as
// root), or interactive into a pipe, on a terminal or not, the same shells
// must write nothing more, and leave no other status, than without the lines.
// Nothing of the machine changes: the system-wide installs land in a mount
// namespace of the test's own.
//
// With SYSGLINT_SHELL_INSTALLED set (to home, /usr/local, /usr or none), the
// same tests try what this machine holds instead, in the account's own home,
// whose files for the shells they write and restore: tools/first-hour runs
// them so after each of the README's ways of installing, on a fresh system.

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "commands.hpp"
#include "sandbox.hpp"

namespace fs = std::filesystem;
using commands::onPath;
using commands::runCommand;
using commands::ScratchDir;
using commands::succeeded;

namespace {

const std::string kBuildDir = SYSGLINT_BUILD_DIR;
const std::string kPackageDir = SYSGLINT_PACKAGE_DIR;
const std::string kVersion = SYSGLINT_VERSION;
const std::string kArchitecture = SYSGLINT_DEBIAN_ARCHITECTURE;
const std::string kManSuffix = SYSGLINT_MAN_SUFFIX;
constexpr auto kSessionTime = std::chrono::seconds(30);

// The README whose lines are tried: this checkout's, or another named by
// SYSGLINT_README (to watch an older README's lines fail, once they carry this
// one's names).
std::string readmePath() {
    const char *other = std::getenv("SYSGLINT_README");
    return other != nullptr && *other != '\0' ? other : SYSGLINT_SOURCE_DIR "/README.md";
}

struct Shell {
    std::string name;     // what it is started as: "-NAME" at login
    std::string program;  // what is looked up on PATH and run
    std::string rcFile;   // the file the README's lines go to, under the home
    std::string lines;    // the README's name for those lines
    bool loginOnly;       // reads the file at login alone, as a POSIX sh reads ~/.profile
    std::string status;   // the last status, in the shell's words
};

// The README's lines of that name, from the reader that every user of the
// README's commands shares; its message says what the README lacks.
commands::Result readmeLines(const std::string &name) {
    return runCommand({SYSGLINT_SOURCE_DIR "/tools/readme-line", "--readme", readmePath(), name});
}

// Where a way of installing puts the programs, as the shells see it.
enum class Where { Home, UsrLocal, Usr, Nowhere };

struct Route {
    std::string name;
    Where where;
    // Installs into the home or, for the system's places, into a root that
    // the shells' mount namespace then shows there.
    std::function<void(const fs::path &home, const fs::path &systemRoot)> install;
};

// Test output names the shell and the route, not the bytes of their records.
void PrintTo(const Shell &shell, std::ostream *out) { *out << shell.name; }
void PrintTo(const Route &route, std::ostream *out) { *out << route.name; }

void run(const std::vector<std::string> &argv, const std::vector<std::string> &env = {}) {
    const auto result = runCommand(argv, env);
    ASSERT_TRUE(succeeded(argv, result));
}

std::string debPath() { return kPackageDir + "/sysglint_" + kVersion + "_" + kArchitecture + ".deb"; }
std::string tarballPath() { return kPackageDir + "/sysglint-" + kVersion + "-linux-" + kArchitecture + ".tar.gz"; }

// What SYSGLINT_SHELL_INSTALLED says this machine holds, if it is set; a
// value it cannot mean leaves where empty.
struct Installed {
    bool set = false;
    std::optional<Where> where;
};

Installed installedHere() {
    const char *value = std::getenv("SYSGLINT_SHELL_INSTALLED");
    if (value == nullptr || *value == '\0')
        return {};
    const std::map<std::string, Where> meanings = {
        {"home", Where::Home}, {"/usr/local", Where::UsrLocal}, {"/usr", Where::Usr}, {"none", Where::Nowhere}};
    const auto found = meanings.find(value);
    return {true, found == meanings.end() ? std::nullopt : std::optional<Where>(found->second)};
}

std::vector<Route> routes() {
    if (const auto here = installedHere(); here.set)
        return {{"OnThisMachine", here.where.value_or(Where::Nowhere), [](const fs::path &, const fs::path &) {}}};
    return {
        {"CMakeInstallIntoHome", Where::Home,
         [](const fs::path &home, const fs::path &) {
             run({SYSGLINT_CMAKE_COMMAND, "--install", kBuildDir, "--prefix", (home / ".local").string()});
         }},
        {"TarballIntoHome", Where::Home,
         [](const fs::path &home, const fs::path &) {
             fs::create_directories(home / ".local");
             run({"tar", "-xzf", tarballPath(), "-C", (home / ".local").string(), "--strip-components=1"});
         }},
        {"CMakeInstallIntoUsrLocal", Where::UsrLocal,
         [](const fs::path &, const fs::path &root) {
             run({SYSGLINT_CMAKE_COMMAND, "--install", kBuildDir, "--prefix", "/usr/local"},
                 {"DESTDIR=" + root.string()});
         }},
        // Extracted as dpkg would install it, and shown over /usr.
        {"DebianPackage", Where::Usr,
         [](const fs::path &, const fs::path &root) {
             run({"dpkg", "-x", debPath(), root.string()});
         }},
        {"NotInstalled", Where::Nowhere, [](const fs::path &, const fs::path &) {}},
    };
}

[[noreturn]] void childFails(int statusFd, const std::string &step) {
    const std::string message = step + ": " + std::strerror(errno);
    [[maybe_unused]] auto written = write(statusFd, message.data(), message.size());
    _exit(127);
}

// The places a child sees: the route's install where it belongs, and no
// copy of the programs that this machine may hold elsewhere; or, on this
// machine, what it holds.
struct Places {
    Where where;
    fs::path systemRoot;
    fs::path empty;       // an empty directory
    bool machine;         // the machine's own /usr and /usr/local
    fs::path passwdFile;  // shown over /etc/passwd, where not empty
};

void enterPlaces(int statusFd, const Places &places) {
    sandbox::enterMountNamespace(statusFd);
    // A host name of the test's own: the machine's could hold any word.
    constexpr std::string_view host = "host1";
    if (unshare(CLONE_NEWUTS) != 0 || sethostname(host.data(), host.size()) != 0)
        childFails(statusFd, "host name");
    if (!places.passwdFile.empty())
        sandbox::bindOver(statusFd, places.passwdFile.string(), "/etc/passwd");
    if (places.machine)
        return;
    if (places.where == Where::Usr) {
        const std::string layers = "lowerdir=" + (places.systemRoot / "usr").string() + ":/usr";
        if (mount("overlay", "/usr", "overlay", MS_RDONLY, layers.c_str()) != 0)
            childFails(statusFd, "overlay");
    }
    if (fs::is_directory("/usr/local"))
        sandbox::bindOver(
            statusFd, (places.where == Where::UsrLocal ? places.systemRoot / "usr/local" : places.empty).string(),
            "/usr/local"
        );
    if (places.where != Where::Usr)
        for (const std::string program : {"/usr/bin/sysglint", "/usr/bin/sysglint.new"})
            if (fs::exists(program))
                sandbox::bindOver(statusFd, "/dev/null", program);
}

std::vector<char *> pointers(std::vector<std::string> &strings) {
    std::vector<char *> result;
    for (auto &text : strings)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// What the machine's login gives a session to start with.
std::vector<std::string> loginEnvironment(const fs::path &home, const std::string &shellPath) {
    const passwd *account = getpwuid(getuid());
    const std::string name = account != nullptr ? account->pw_name : "nobody";
    const std::string path = getuid() == 0 ? "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
                                           : "/usr/local/bin:/usr/bin:/bin:/usr/games";
    std::vector<std::string> env{"HOME=" + home.string(), "USER=" + name, "LOGNAME=" + name};
    env.insert(env.end(), {"SHELL=" + shellPath, "PATH=" + path, "TERM=dumb", "LANG=C.UTF-8"});
    return env;
}

// Starts program with argv (whose first is the name it is started by) in the places, with the standard streams given,
// in home. With a terminal, the child makes it its controlling terminal in a session of its own. Returns the child, or
// an empty optional with the failed step in error.
std::optional<pid_t> start(
    const Places &places, const fs::path &home, const std::string &program, std::vector<std::string> argv,
    std::vector<std::string> env, int in, int out, int err, bool terminal, std::string &error
) {
    auto argvPointers = pointers(argv);
    auto envPointers = pointers(env);
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) {
        error = "pipe";
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(status[0]);
        enterPlaces(status[1], places);
        if (terminal && (setsid() < 0 || ioctl(in, TIOCSCTTY, 0) != 0))
            childFails(status[1], "controlling terminal");
        signal(SIGPIPE, SIG_DFL);
        if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(home.c_str()) != 0)
            childFails(status[1], "redirect");
        execve(program.c_str(), argvPointers.data(), envPointers.data());
        childFails(status[1], "execve " + program);
    }
    close(status[1]);
    char buffer[512];
    for (ssize_t got; (got = read(status[0], buffer, sizeof buffer)) > 0;)
        error.append(buffer, static_cast<std::size_t>(got));
    close(status[0]);
    if (child < 0)
        error = "fork";
    if (!error.empty()) {
        if (child > 0)
            waitpid(child, nullptr, 0);
        return std::nullopt;
    }
    return child;
}

// One session on a pseudo-terminal: the shell starts, a line is typed (again
// every few seconds, in case the shell dropped what was typed before it was
// ready) until its last mark shows, then exit. The line is
//     echo ma''rk1; COMMAND; echo ma''rk2
// whose marks show as typed with the quotes, and as run without them.
struct Screen {
    std::string beforeCommand;  // what the shell's start wrote: the report, or errors
    std::string command;        // what COMMAND wrote
    std::string all;
    std::string error;  // the session did not run to its end
};

// Appends to text what arrives on fd within 100 ms; false once the other side
// has closed it (or a terminal's last process has gone).
bool appendWhatArrives(int fd, std::string &text) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0)
        return true;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0)
        return false;
    text.append(buffer, static_cast<std::size_t>(got));
    return true;
}

// A pseudo-terminal of 80 columns and 24 lines: its master and slave, or false.
bool openTerminal(int &master, int &slave) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        if (master >= 0)
            close(master);
        return false;
    }
    slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    const winsize size{24, 80, 0, 0};
    if (slave < 0 || ioctl(slave, TIOCSWINSZ, &size) != 0) {
        if (slave >= 0)
            close(slave);
        close(master);
        return false;
    }
    return true;
}

Screen session(
    const Places &places, const fs::path &home, const std::string &program, const std::vector<std::string> &argv,
    const std::vector<std::string> &env, const std::string &command
) {
    Screen screen;
    int master = -1;
    int slave = -1;
    if (!openTerminal(master, slave)) {
        screen.error = "no pseudo-terminal";
        return screen;
    }
    std::string error;
    const auto child = start(places, home, program, argv, env, slave, slave, slave, true, error);
    close(slave);
    if (!child) {
        screen.error = error;
        close(master);
        return screen;
    }
    const std::string line = "echo ma''rk1; " + command + "; echo ma''rk2\n";
    const std::string exitLine = "exit\n";
    const auto begin = std::chrono::steady_clock::now();
    auto typedAt = begin - std::chrono::seconds(10);
    std::string raw;
    bool exiting = false;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now - begin > kSessionTime) {
            screen.error = "the session did not end in time";
            kill(*child, SIGKILL);
            break;
        }
        const bool done = raw.find("mark2") != std::string::npos;
        if (!done && now - typedAt > std::chrono::seconds(3)) {
            [[maybe_unused]] auto written = write(master, line.data(), line.size());
            typedAt = now;
        }
        if (done && !exiting) {
            [[maybe_unused]] auto written = write(master, exitLine.data(), exitLine.size());
            exiting = true;
        }
        if (!appendWhatArrives(master, raw))
            break;  // EIO: the shell, and everything else on the terminal, is gone
    }
    close(master);
    waitpid(*child, nullptr, 0);
    for (const char c : raw)
        if (c != '\r')
            screen.all += c;
    // A line typed before the shell was ready shows where the terminal echoed
    // it, even amid the report: it is none of what the shell's start wrote.
    for (auto at = screen.all.find(line); at != std::string::npos; at = screen.all.find(line, at))
        screen.all.erase(at, line.size());
    const auto mark1 = screen.all.find("mark1");
    const auto mark2 = screen.all.find("mark2", mark1 == std::string::npos ? 0 : mark1);
    if (mark1 == std::string::npos || mark2 == std::string::npos) {
        if (screen.error.empty())
            screen.error = "the typed line never ran";
        return screen;
    }
    screen.beforeCommand = screen.all.substr(0, mark1);
    screen.command = screen.all.substr(mark1 + 5, mark2 - mark1 - 5);
    return screen;
}

// Where a shell started for a command writes.
enum class Output { Pipe, File, Terminal };

// What a shell that nobody types to wrote, and how it ended.
struct Written {
    std::string out;     // standard output; on a terminal, standard error too
    std::string errors;  // standard error, where it is apart
    int status = -1;     // the exit status, or -1
    std::string error;   // the shell did not start, or did not end in time
};

Written runUntyped(
    const Places &places, const fs::path &home, const std::string &program, const std::vector<std::string> &argv,
    const std::vector<std::string> &env, Output output, const fs::path &scratch
) {
    Written written;
    const fs::path outPath = scratch / "out";
    const fs::path errPath = scratch / "err";
    const bool terminal = output == Output::Terminal;
    int reader = -1;  // the read end of the pipe, or the terminal's master
    int in = -1;
    int out = -1;
    int err = -1;
    if (terminal) {
        if (!openTerminal(reader, in)) {
            written.error = "no pseudo-terminal";
            return written;
        }
        out = err = in;
    } else {
        int ends[2] = {-1, -1};
        if (output == Output::Pipe && pipe2(ends, O_CLOEXEC) != 0) {
            written.error = "pipe";
            return written;
        }
        reader = ends[0];
        out = output == Output::File ? open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : ends[1];
        err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    const auto child = start(places, home, program, argv, env, in, out, err, terminal, written.error);
    close(in);
    if (!terminal) {
        close(out);
        close(err);
    }
    // Read until every writer is gone: EOF on a pipe, EIO on a terminal.
    std::string raw;
    const auto begin = std::chrono::steady_clock::now();
    while (child && reader >= 0) {
        if (std::chrono::steady_clock::now() - begin > kSessionTime) {
            written.error = "the shell did not end in time";
            kill(*child, SIGKILL);
            break;
        }
        if (!appendWhatArrives(reader, raw))
            break;
    }
    if (reader >= 0)
        close(reader);
    if (!child)
        return written;
    int status = 0;
    if (waitpid(*child, &status, 0) == *child && WIFEXITED(status))
        written.status = WEXITSTATUS(status);
    if (output == Output::File)
        raw = sandbox::readFile(outPath.string());
    for (const char c : raw)
        if (c != '\r' || !terminal)
            written.out += c;
    if (!terminal)
        written.errors = sandbox::readFile(errPath.string());
    return written;
}

// A report's lines before its uptime row, which changes from minute to minute.
std::string steadyPart(const std::string &report) {
    const auto uptime = report.find("uptime");
    return uptime == std::string::npos ? report : report.substr(0, report.rfind('\n', uptime) + 1);
}

std::size_t count(const std::string &text, const std::string &part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// Whether a line of the text names the file, by any path that leads to it:
// Debian's /usr/local/man leads to /usr/local/share/man.
bool namesFile(const std::string &text, const std::string &file) {
    std::error_code error;
    const fs::path wanted = fs::weakly_canonical(file, error);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line == file)
            return true;
        if (line.starts_with("/") && !wanted.empty() && fs::weakly_canonical(line, error) == wanted && !error)
            return true;
    }
    return false;
}

// A new account's home, as useradd makes it from /etc/skel.
void makeHome(const fs::path &home) {
    fs::create_directories(home);
    if (fs::is_directory("/etc/skel"))
        fs::copy("/etc/skel", home, fs::copy_options::recursive);
}

// This machine's password file with the account's home and login shell
// replaced, or its entry added where the file has none.
std::string passwdWith(const passwd *account, const fs::path &home, const fs::path &shell) {
    const std::string entry = std::string(account->pw_name) + ":x:" + std::to_string(account->pw_uid) + ":" +
                              std::to_string(account->pw_gid) + "::" + home.string() + ":" + shell.string() + "\n";
    std::istringstream lines(sandbox::readFile("/etc/passwd"));
    std::string result;
    bool replaced = false;
    for (std::string line; std::getline(lines, line);) {
        if (!replaced && line.starts_with(std::string(account->pw_name) + ":")) {
            result += entry;
            replaced = true;
        } else {
            result += line + "\n";
        }
    }
    return replaced ? result : result + entry;
}

// What shows where the shell could not run the program, in each shell's words.
const std::vector<std::string> kErrors = {"not found", "Unknown command", "No such file", "denied", "sysglint.new"};

class ShellStart : public ::testing::TestWithParam<std::tuple<Shell, Route>> {
protected:
    void SetUp() override {
        // Against installed programs there is no build of this tree's to install.
        THIS_BUILD_REQUIRED();
        const auto &[shell, route] = GetParam();
        shellPath_ = onPath(shell.program);
        if (shellPath_.empty()) {
            const std::string package = shell.program == "busybox" ? "busybox-static" : shell.program;
            const std::string why = shell.program + " is not installed (apt-get install " + package + ")";
            if (sandbox::skipIsFailure())
                FAIL() << why;
            GTEST_SKIP() << why;
        }
        SANDBOX_REQUIRED();
        const auto here = installedHere();
        ASSERT_TRUE(!here.set || here.where) << "SYSGLINT_SHELL_INSTALLED is home, /usr/local, /usr or none";
        if (route.where == Where::Usr && !here.set)
            ASSERT_TRUE(fs::exists(debPath())) << debPath() << " is missing: build the packages first (cpack)";
        if (route.name.starts_with("Tarball"))
            ASSERT_TRUE(fs::exists(tarballPath())) << tarballPath() << " is missing: build the packages first";
        const auto lines = readmeLines(shell.lines);
        ASSERT_EQ(lines.status, 0) << lines.err;
        lines_ = lines.out;

        if (here.set) {
            const passwd *account = getpwuid(getuid());
            ASSERT_NE(account, nullptr) << "no password entry for this account";
            home_ = account->pw_dir;
            const fs::path rc = home_ / shell.rcFile;
            if (fs::exists(rc))
                rcBefore_ = sandbox::readFile(rc.string());
        } else {
            home_ = scratch_.path() / "home";
            makeHome(home_);
        }
        places_ = {route.where, scratch_.path() / "root", scratch_.path() / "empty", here.set};
        writeRc("");
        fs::create_directories(places_.systemRoot);
        fs::create_directories(places_.empty);
        route.install(home_, places_.systemRoot);
    }

    // The account's own file for the shell as it was, where the tests wrote it.
    void TearDown() override {
        if (!places_.machine || home_.empty())
            return;
        const fs::path rc = home_ / shell().rcFile;
        if (rcBefore_)
            std::ofstream(rc) << *rcBefore_;
        else
            fs::remove(rc);
    }

    // The home's file for the shell: /etc/skel's, then the given lines, then the README's, then the given lines.
    void writeRc(const std::string &before, const std::string &after = "") {
        const fs::path rc = home_ / shell().rcFile;
        const fs::path skel = fs::path("/etc/skel") / shell().rcFile;
        fs::create_directories(rc.parent_path());
        std::ofstream(rc) << (fs::exists(skel) ? sandbox::readFile(skel.string()) : "") << before << lines_ << after;
    }

    const Shell &shell() const { return std::get<0>(GetParam()); }
    const Route &route() const { return std::get<1>(GetParam()); }
    bool installed() const { return route().where != Where::Nowhere; }

    // Fails the test with the screen when the session did not run to its end.
    static ::testing::AssertionResult ran(const Screen &screen) {
        if (screen.error.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << screen.error << "; the screen:\n" << sandbox::visible(screen.all);
    }

    // The report as the build's program writes it where the shells run.
    std::string reportHere() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return "";
        std::string error;
        const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        const auto child = start(
            places_, home_, sandbox::fullProgram(), {"sysglint.new"}, loginEnvironment(home_, shellPath_), in, ends[1],
            ends[1], false, error
        );
        close(ends[1]);
        close(in);
        std::string report;
        char buffer[4096];
        for (ssize_t got; child && (got = read(ends[0], buffer, sizeof buffer)) > 0;)
            report.append(buffer, static_cast<std::size_t>(got));
        close(ends[0]);
        if (child)
            waitpid(*child, nullptr, 0);
        EXPECT_TRUE(child) << error;
        return report;
    }

    // The start of a session shows the report once and nothing of an error, or,
    // where the program is not installed, nothing of either.
    void expectStartShows(const Screen &screen, const std::string &when, bool readsTheLines = true) {
        const std::string report = steadyPart(reportHere());
        std::string rest = screen.beforeCommand;
        if (installed() && readsTheLines) {
            EXPECT_EQ(count(rest, report), 1U) << when << ": the report should show once; the screen:\n"
                                               << sandbox::visible(screen.all);
            if (const auto at = rest.find(report); at != std::string::npos)
                rest.erase(at, report.size());
        }
        EXPECT_EQ(rest.find("welcome, "), std::string::npos) << when << ":\n" << sandbox::visible(screen.all);
        for (const auto &error : kErrors)
            EXPECT_EQ(rest.find(error), std::string::npos) << when << ": \"" << error << "\" on the screen:\n"
                                                           << sandbox::visible(screen.all);
    }

    std::string shellPath_;
    std::string lines_;
    ScratchDir scratch_{"sysglint-shell"};
    fs::path home_;
    std::optional<std::string> rcBefore_;  // the account's own file, on this machine
    Places places_{};
};

// At login, and in a later interactive shell with the environment the login
// left (as a new terminal has), the report shows on the screen; and there the
// manual page is found.
TEST_P(ShellStart, ShowsTheReportAtLoginAndLater) {
    // As login starts it: "-bash" is a login shell. The pattern is quoted: fish
    // before 3.3 (Debian 11 has 3.1) takes a bare ^ for a redirection of
    // standard error.
    const auto loginScreen = session(
        places_, home_, shellPath_, {"-" + shell().name}, loginEnvironment(home_, shellPath_), "env | grep '^PATH='"
    );
    // Before Linux 5.11 only root may mount an overlay, which shows the package's /usr.
    if (loginScreen.error.starts_with("overlay:") && geteuid() != 0 && !sandbox::skipIsFailure())
        GTEST_SKIP() << "this kernel lets no unprivileged user mount an overlay (" << loginScreen.error
                     << "), which the package's files are shown through";
    ASSERT_TRUE(ran(loginScreen)) << "login " << shell().name;
    expectStartShows(loginScreen, "at login");
    const auto pathAt = loginScreen.command.find("\nPATH=");
    ASSERT_NE(pathAt, std::string::npos) << sandbox::visible(loginScreen.all);
    const auto pathEnd = loginScreen.command.find('\n', pathAt + 1);
    const std::string loginPath = loginScreen.command.substr(pathAt + 1, pathEnd - pathAt - 1);

    auto env = loginEnvironment(home_, shellPath_);
    for (auto &setting : env)
        if (setting.starts_with("PATH="))
            setting = loginPath;
    const bool haveMan = !onPath("man").empty();
    const auto laterScreen =
        session(places_, home_, shellPath_, {shell().name}, env, haveMan ? "man -w sysgl''int.new" : "true");
    ASSERT_TRUE(ran(laterScreen)) << "interactive " << shell().name;
    expectStartShows(laterScreen, "in a later interactive shell", !shell().loginOnly);

    if (!installed())
        return;
    if (!haveMan)
        GTEST_SKIP() << "man is not installed (apt-get install man-db): the manual page was not looked up";
    std::map<Where, std::string> manDirs = {
        {Where::Home, (home_ / ".local/share/man/man1").string()},
        {Where::UsrLocal, "/usr/local/share/man/man1"},
        {Where::Usr, "/usr/share/man/man1"}};
    const std::string page = manDirs[route().where] + "/sysglint.new.1" + kManSuffix;
    EXPECT_TRUE(namesFile(laterScreen.command, page)) << "man -w should find " << page << "; the screen:\n"
                                                      << sandbox::visible(laterScreen.all);
}

// The lines leave the status they found, 0 or 1, to what follows them and so
// to a prompt that shows it, at login and in a later interactive shell, where
// the shell reads them there.
TEST_P(ShellStart, LeaveTheStatusAsFound) {
    const std::string &name = shell().name;
    const auto env = loginEnvironment(home_, shellPath_);
    std::vector<std::vector<std::string>> starts = {{"-" + name}};
    if (!shell().loginOnly)
        starts.push_back({name});
    for (const std::string found : {"0", "1"}) {
        writeRc(found == "0" ? "true\n" : "false\n", "echo \"lines le\"\"ft " + shell().status + "\"\n");
        for (const auto &argv : starts) {
            const auto screen = session(places_, home_, shellPath_, argv, env, "true");
            ASSERT_TRUE(ran(screen)) << argv[0];
            const auto at = screen.beforeCommand.find("lines left ");
            ASSERT_NE(at, std::string::npos) << argv[0] << ": the line after them did not run:\n"
                                             << sandbox::visible(screen.all);
            const auto left = screen.beforeCommand.substr(at + 11, screen.beforeCommand.find('\n', at) - at - 11);
            EXPECT_EQ(left, found) << argv[0] << " with " << (installed() ? "" : "no ") << "program installed: found "
                                   << found << ", left " << left;
        }
    }
}

// A shell started for a command, login or not, on a terminal or not, or an
// interactive one whose output is no terminal, writes what it writes without
// the lines, whatever is installed, and its command finds the status it
// finds without them.
TEST_P(ShellStart, NonInteractiveShellsWriteNothingMore) {
    const std::string &name = shell().name;
    const std::string command = "echo ok " + shell().status;
    struct Use {
        std::string what;
        std::string option;  // the shell's, before the command; none where su starts the shell
        Output output;
        std::vector<std::string> more;  // environment beyond the login's
    };
    std::vector<Use> uses = {
        {"-c, not interactive, into a pipe", "-c", Output::Pipe, {}},
        {"-c, not interactive, on a terminal", "-c", Output::Terminal, {}},
        {"-lc, a non-interactive login, into a pipe", "-lc", Output::Pipe, {}},
        {"-lc, a non-interactive login, on a terminal", "-lc", Output::Terminal, {}},
        {"-ic, interactive, into a pipe", "-ic", Output::Pipe, {}},
        {"-ic, interactive, into a file", "-ic", Output::File, {}},
        {"-ilc, an interactive login, into a pipe", "-ilc", Output::Pipe, {}},
    };
    // su - USER -c, as an administrator runs a command as someone: only root
    // may start it without a password.
    const std::string su = onPath("su");
    if (geteuid() == 0) {
        ASSERT_FALSE(su.empty()) << "su is not installed (apt-get install util-linux)";
        uses.push_back({"as su - USER -c starts it, a non-interactive login, into a pipe", "", Output::Pipe, {}});
        uses.push_back({"as su - USER -c starts it, a non-interactive login, on a terminal", "", Output::Terminal, {}});
    }
    // What sshd starts for scp or a remote command (on a terminal with ssh -t):
    // bash then reads ~/.bashrc.
    const std::vector<std::string> ssh = {
        "SSH_CLIENT=192.0.2.1 50000 22", "SSH_CONNECTION=192.0.2.1 50000 192.0.2.2 22"};
    if (name == "bash") {
        uses.push_back({"-c, a command over ssh, into a pipe", "-c", Output::Pipe, ssh});
        uses.push_back({"-c, a command over ssh, on a terminal", "-c", Output::Terminal, ssh});
    }

    // The same home without the lines.
    const fs::path bareHome = scratch_.path() / "bare-home";
    makeHome(bareHome);
    // su starts the shell of the account's password entry as "-NAME", which
    // busybox needs to be "-ash"; the entry's home is the home tried.
    const fs::path shellLink = scratch_.path() / "bin" / name;
    fs::create_directories(shellLink.parent_path());
    fs::create_symlink(shellPath_, shellLink);
    const passwd *account = getpwuid(getuid());
    ASSERT_NE(account, nullptr) << "no password entry for this account";
    const std::string accountName = account->pw_name;
    for (const auto &use : uses) {
        std::map<std::string, Written> written;
        for (const auto &home : {home_, bareHome}) {
            const std::string with = home == home_ ? "with" : "without";
            auto env = loginEnvironment(home, shellPath_);
            env.insert(env.end(), use.more.begin(), use.more.end());
            Places places = places_;
            std::string program = shellPath_;
            std::vector<std::string> argv{name, use.option, command};
            if (use.option.empty()) {
                places.passwdFile = scratch_.path() / ("passwd-" + with);
                std::ofstream(places.passwdFile) << passwdWith(account, home, shellLink);
                program = su;
                argv = {"su", "-", accountName, "-c", command};
            }
            written[with] = runUntyped(places, home, program, argv, env, use.output, scratch_.path());
            const auto &run = written[with];
            ASSERT_TRUE(run.error.empty()) << name << " " << use.what << ": " << run.error;
            EXPECT_EQ(run.errors.find("sysglint.new"), std::string::npos)
                << name << " " << use.what << ", " << with << " the lines: " << run.errors;
        }
        EXPECT_EQ(sandbox::visible(written["with"].out), sandbox::visible(written["without"].out))
            << name << " " << use.what << " wrote more with the README's lines than without them";
        EXPECT_NE(written["with"].out.find("ok "), std::string::npos) << name << " " << use.what;
        EXPECT_EQ(written["with"].status, written["without"].status)
            << name << " " << use.what << " ended otherwise with the README's lines than without them";
    }
}

const std::vector<Shell> kShells = {
    {"bash", "bash", ".bashrc", "shell-start-sh", false, "$?"},
    {"zsh", "zsh", ".zshrc", "shell-start-sh", false, "$?"},
    {"fish", "fish", ".config/fish/config.fish", "shell-start-fish", false, "$status"},
    {"dash", "dash", ".profile", "shell-start-sh", true, "$?"},
    {"ash", "busybox", ".profile", "shell-start-sh", true, "$?"},
};

INSTANTIATE_TEST_SUITE_P(
    Shells, ShellStart, ::testing::Combine(::testing::ValuesIn(kShells), ::testing::ValuesIn(routes())),
    [](const ::testing::TestParamInfo<std::tuple<Shell, Route>> &info) {
        return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
    }
);

}  // namespace
