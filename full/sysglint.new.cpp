// sysglint.new: the full edition. Prints a one-screen, coloured summary of the
// machine and of the account it runs under, then exits with status 0.
//
// Every fact comes from a probe that asks one source and returns its text, or a
// placeholder when the source gives nothing. Only main writes.

#include <fcntl.h>
#include <pwd.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

// Included last on purpose: <libgen.h> turns basename into the XPG function,
// which ignores trailing slashes ("/usr/bin/zsh/" is "zsh"), where the GNU one
// declared by <cstring> would give an empty name.
#include <libgen.h>

namespace {

// The report, piece by piece. Each row prefix is the bullet in the row's
// colour, a reset, a space, bold white, a space, the label, a reset and the
// padding that starts every value at column 22. Each prefix is 41 bytes.
constexpr std::string_view kGreetingOpen = "\033[1m\033[37mwelcome, ";   // 18 bytes
constexpr std::string_view kGreetingClose = "\033[1;31m ♥\033[0m \n\n";  // 18 bytes
constexpr std::string_view kIndent = "      ";                           // 6 spaces
constexpr std::string_view kRowHost = "\033[1;37m•\033[0m \033[1m\033[37m host\033[0m        ";
constexpr std::string_view kRowDistro = "\033[1;33m•\033[0m \033[1m\033[37m distro\033[0m      ";
constexpr std::string_view kRowShell = "\033[1;32m•\033[0m \033[1m\033[37m shell\033[0m       ";
constexpr std::string_view kRowCPU = "\033[1;36m•\033[0m \033[1m\033[37m cpu\033[0m         ";
constexpr std::string_view kRowKernel = "\033[1;34m•\033[0m \033[1m\033[37m kernel\033[0m      ";
constexpr std::string_view kRowUptime = "\033[1;35m•\033[0m \033[1m\033[37m uptime\033[0m      ";
constexpr std::string_view kRowProcs = "\033[1;31m•\033[0m \033[1m\033[37m procs\033[0m       ";
static_assert(kGreetingOpen.size() == 18 && kGreetingClose.size() == 18);
static_assert(kRowHost.size() == 41 && kRowDistro.size() == 41 && kRowShell.size() == 41 && kRowCPU.size() == 41 &&
              kRowKernel.size() == 41 && kRowUptime.size() == 41 && kRowProcs.size() == 41);

// Placeholders, shown where a source gives nothing.
constexpr std::string_view kUnknown = "unknown";
constexpr std::string_view kUnknownLinux = "unknown linux";
constexpr std::string_view kUnknownCPU = "unknown CPU";
constexpr std::string_view kUnknownKernel = "unknown kernel";
constexpr std::string_view kUnknownProcs = "unknown procs";

// Sources.
constexpr char kOsReleasePath[] = "/etc/os-release";
constexpr char kCpuInfoPath[] = "/proc/cpuinfo";
constexpr char kUptimePath[] = "/proc/uptime";
constexpr std::string_view kPrettyNameKey = "PRETTY_NAME=";
constexpr std::string_view kModelNameKey = "model name";

// Room for any host name: Linux allows 64 bytes, POSIX systems up to 255.
constexpr std::size_t kHostNameBufferSize = 256;

// Files are read in blocks this big; one block holds any os-release and most
// of a large cpuinfo, so a run makes few reads.
constexpr std::size_t kReadBlockSize = 64 * 1024;

constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 60 * kSecondsPerMinute;
constexpr int kSecondsPerDay = 24 * kSecondsPerHour;

// The open interval of uptimes whose whole seconds fit an int32_t; outside it,
// and for NaN, the conversion would be undefined.
constexpr double kUptimeAbove = -2147483649.0;
constexpr double kUptimeBelow = 2147483648.0;

// Hands each line of the open file fd, without its line feed, to onLine until
// onLine returns false or the file ends. A last line without a line feed is a
// line too. A read error ends the reading as the end of the file does, except
// that the unfinished line it interrupts is dropped. Returns at any of these;
// the caller closes fd.
//
// The file is read in large blocks straight into our buffer, and lines are
// handed out as views of it; only a line longer than the whole buffer is
// gathered in a string of its own. A stream's getline costs several times more
// per line.
template <typename OnLine>
void readLines(int fd, OnLine &onLine) {
    // On the heap: on the stack the block would make the program need far
    // more stack than the password lookup does, and in static storage it would
    // raise the memory the program needs before it can start at all. Left
    // uninitialised, as make_unique_for_overwrite would (g++ 10 lacks it).
    const std::unique_ptr<char[]> block(new char[kReadBlockSize]);
    char *const readBlock = block.get();
    std::size_t start = 0;  // the first byte not yet handed out
    std::size_t end = 0;    // the end of the bytes read so far
    bool ended = false;     // a read gave the end of the file
    std::string longLine;   // the head of a line longer than the block
    for (;;) {
        const char *begin = readBlock + start;
        const auto *lineFeed = static_cast<const char *>(std::memchr(begin, '\n', end - start));
        std::string_view line;
        if (lineFeed != nullptr) {
            line = std::string_view(begin, static_cast<std::size_t>(lineFeed - begin));
            start += line.size() + 1;
        } else if (ended) {
            if (longLine.empty() && start == end)
                return;
            line = std::string_view(begin, end - start);  // the last line, without a line feed
            start = end;
        } else {
            // No line feed in what is left: keep it and read more after it.
            if (start == 0 && end == kReadBlockSize) {
                longLine.append(readBlock, end);
                end = 0;
            } else if (start != 0) {
                std::memmove(readBlock, begin, end - start);
                end -= start;
                start = 0;
            }
            const ssize_t got = read(fd, readBlock + end, kReadBlockSize - end);
            if (got < 0)
                return;
            ended = got == 0;
            end += static_cast<std::size_t>(got);
            continue;
        }
        if (!longLine.empty()) {
            longLine.append(line);
            line = longLine;
        }
        if (!onLine(line) || (ended && start == end))
            return;
        longLine.clear();
    }
}

// Opens the file at path and hands its lines to onLine, as readLines does.
// The one close of the file is here, after readLines has returned on whatever
// path it ended; a file that cannot be opened has no lines.
template <typename OnLine>
void forEachLine(const char *path, OnLine onLine) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    readLines(fd, onLine);
    close(fd);
}

std::pair<std::string, std::string> getUserShell() {
    const passwd *pw = getpwuid(getuid());
    std::string user(kUnknown);
    std::string shell(kUnknown);
    if (pw == nullptr)
        return {user, shell};
    if (pw->pw_name != nullptr)
        user = pw->pw_name;
    if (pw->pw_shell != nullptr) {
        // basename may write into its argument, and the entry belongs to libc.
        std::string path(pw->pw_shell);
        shell = basename(path.data());
    }
    return {user, shell};
}

std::string getHostname() {
    char name[kHostNameBufferSize] = {};
    if (gethostname(name, sizeof name) != 0)
        return std::string(kUnknown);
    return std::string(name, strnlen(name, sizeof name));
}

std::string getOSName() {
    std::string name(kUnknownLinux);
    forEachLine(kOsReleasePath, [&name](std::string_view line) {
        if (!line.starts_with(kPrettyNameKey))
            return true;
        std::string_view value = line.substr(kPrettyNameKey.size());
        if (value.starts_with('"'))
            value.remove_prefix(1);
        if (value.ends_with('"'))
            value.remove_suffix(1);
        name = value;
        return false;
    });
    return name;
}

std::string getCPUInfo() {
    std::string model;
    std::int32_t modelLines = 0;
    forEachLine(kCpuInfoPath, [&model, &modelLines](std::string_view line) {
        if (!line.starts_with(kModelNameKey))
            return true;
        ++modelLines;
        if (model.empty()) {
            // The model starts two characters after the colon: the kernel
            // writes ": " there, and the second character is skipped unseen.
            const auto colon = line.find(':');
            if (colon != std::string_view::npos && line.size() > colon + 2)
                model = line.substr(colon + 2);
        }
        return true;
    });
    if (model.empty())
        return std::string(kUnknownCPU);
    return model + " (" + std::to_string(modelLines) + " cores)";
}

std::string getKernelVersion() {
    utsname u{};
    if (uname(&u) != 0)
        return std::string(kUnknownKernel);
    return std::string(u.sysname) + ' ' + u.release;
}

std::string getUptime() {
    std::FILE *fp = std::fopen(kUptimePath, "r");
    if (fp == nullptr)
        return std::string(kUnknown);
    // Read, close, then decide: the one fclose is reached on every path.
    double seconds = 0;
    const int numbersRead = std::fscanf(fp, "%lf", &seconds);
    std::fclose(fp);
    if (numbersRead != 1)
        return std::string(kUnknown);
    // Also false for NaN, so only finite uptimes that fit go on.
    if (!(seconds > kUptimeAbove && seconds < kUptimeBelow))
        return std::string(kUnknown);
    const auto days = static_cast<std::int32_t>(seconds / kSecondsPerDay);
    const auto wholeSeconds = static_cast<std::int32_t>(seconds);
    const std::int32_t hours = wholeSeconds % kSecondsPerDay / kSecondsPerHour;
    const std::int32_t minutes = wholeSeconds % kSecondsPerHour / kSecondsPerMinute;
    std::string text;
    if (days != 0)
        text += std::to_string(days) + "d ";
    if (hours != 0)
        text += std::to_string(hours) + "h ";
    text += std::to_string(minutes) + 'm';
    return text;
}

std::string getProcs() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return std::string(kUnknownProcs);
    return std::to_string(info.procs);
}

// Out of memory: no report, no message, no core dump; just say so in the exit
// status. Every allocation is made before the first byte of the report is
// written, so nothing has been written yet. Ending here rather than throwing
// std::bad_alloc matters when memory is short from the start: the C++ runtime
// then has no emergency pool, cannot allocate the exception either, and would
// terminate with a message.
[[noreturn]] void outOfMemory() {
    _exit(1);
}

}  // namespace

int main() {
    std::set_new_handler(outOfMemory);

    // Detached from stdio, cout keeps its own buffer and leaves it once, at
    // the final flush, instead of passing every piece on to stdio.
    std::ios::sync_with_stdio(false);

    const auto [user, shell] = getUserShell();
    const std::string host = getHostname();
    const std::string distro = getOSName();
    const std::string cpu = getCPUInfo();
    const std::string kernel = getKernelVersion();
    const std::string uptime = getUptime();
    const std::string procs = getProcs();

    std::cout << '\n' << kGreetingOpen << user << kGreetingClose;
    std::cout << kIndent << kRowHost << host << '\n';
    std::cout << kIndent << kRowDistro << distro << '\n';
    std::cout << kIndent << kRowShell << shell << '\n';
    std::cout << kIndent << kRowCPU << cpu << '\n';
    std::cout << kIndent << kRowKernel << kernel << '\n';
    std::cout << kIndent << kRowUptime << uptime << '\n';
    std::cout << kIndent << kRowProcs << procs << '\n';
    std::cout << std::endl;
    return 0;
}
