// Fuzz target for one file reader of the full edition: the program's source
// unit is compiled in here unchanged, with its entry renamed, and the probe
// named by SYSGLINT_FUZZ_PROBE_* reads each input from its usual fixed path.
//
// Each input is also answered by a reference written plainly from the wording
// of sysglint.new(1), quoted above each one, never from the program's own
// code: on the whole input at once, with no reader and no blocks. A probe
// whose answer differs aborts like a crash. The placeholders the references
// give are the test suite's (tests/reports.hpp), so that one changed in the
// program alone, or in the suite alone, fails here as it does there.
#define main sysglint_full_main
#include "../full/sysglint.new.cpp"
#undef main

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fixed_path.hpp"

#define SYSGLINT_REPORTS_PLACEHOLDERS_ONLY 1
#include "../tests/reports.hpp"

namespace {

// The references guide nothing: coverage is the program's alone, and the
// hooks would cost most of the time of a run.
#define REFERENCE __attribute__((no_sanitize("coverage")))

// Takes the next line off the front of rest: the bytes before its line feed,
// or a last line that has none. False once nothing is left.
REFERENCE bool nextLine(std::string_view &rest, std::string_view &line) {
    if (rest.empty())
        return false;
    const std::size_t lineFeed = rest.find('\n');
    line = rest.substr(0, lineFeed);
    rest.remove_prefix(lineFeed == std::string_view::npos ? rest.size() : lineFeed + 1);
    return true;
}

REFERENCE bool beginsWith(std::string_view line, std::string_view key) {
    return line.substr(0, key.size()) == key;
}

// sysglint.new(1): "The distribution name: the value of the first line of
// /etc/os-release that begins with PRETTY_NAME=, with one leading and one
// trailing double quote removed"; the placeholder where no line has it.
REFERENCE std::string referenceOSName(std::string_view file) {
    for (std::string_view line; nextLine(file, line);) {
        if (!beginsWith(line, "PRETTY_NAME="))
            continue;
        std::string_view value = line.substr(std::string_view("PRETTY_NAME=").size());
        if (!value.empty() && value.front() == '"')
            value.remove_prefix(1);
        if (!value.empty() && value.back() == '"')
            value.remove_suffix(1);
        return std::string(value);
    }
    return reports::kFullPlaceholderTexts.distro;
}

// sysglint.new(1): "The processor model and the number of processor entries,
// as model (count cores). Every line of /proc/cpuinfo that begins with model
// name is counted; the model is the text of the first such line that has any,
// starting two characters after its colon"; the placeholder where none has.
REFERENCE std::string referenceCPUInfo(std::string_view file) {
    std::string model;
    long count = 0;
    for (std::string_view line; nextLine(file, line);) {
        if (!beginsWith(line, "model name"))
            continue;
        ++count;
        const std::size_t colon = line.find(':');
        if (model.empty() && colon != std::string_view::npos && colon + 2 < line.size())
            model = std::string(line.substr(colon + 2));
    }
    if (model.empty())
        return reports::kFullPlaceholderTexts.cpu;
    return model + " (" + std::to_string(count) + " cores)";
}

// sysglint.new(1): "The time since boot in days, hours and minutes, such as
// 1d 2h 3m, from the first number in /proc/uptime. Zero days and zero hours
// are left out, as in 1d 0m and 5m; seconds are never shown and nothing is
// rounded." And the placeholder where there is "no usable number at its
// start": none, or one that is not finite or whose whole seconds do not fit
// 32 bits.
REFERENCE std::string referenceUptime(std::string_view file) {
    // Terminated for sscanf, which stops at a NUL as fscanf stops at any
    // other byte that cannot continue a number.
    const std::string text(file);
    double seconds = 0;
    if (std::sscanf(text.c_str(), "%lf", &seconds) != 1 || !std::isfinite(seconds))
        return reports::kFullPlaceholderTexts.uptime;
    const double whole = std::trunc(seconds);
    if (whole < -2147483648.0 || whole > 2147483647.0)
        return reports::kFullPlaceholderTexts.uptime;
    // Whole minutes since boot, then how many whole days, hours of the day
    // and minutes of the hour they make.
    const long long sinceBoot = static_cast<long long>(whole) / 60;
    const long long days = sinceBoot / (24 * 60);
    const long long hours = sinceBoot / 60 % 24;
    const long long minutes = sinceBoot % 60;
    std::vector<std::string> parts;
    if (days != 0)
        parts.push_back(std::to_string(days) + 'd');
    if (hours != 0)
        parts.push_back(std::to_string(hours) + 'h');
    parts.push_back(std::to_string(minutes) + 'm');
    std::string shown = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i)
        shown += ' ' + parts[i];
    return shown;
}

#if SYSGLINT_FUZZ_PROBE_OS
constexpr const char *kFixedPath = kOsReleasePath;
std::string probe() {
    return getOSName();
}
std::string reference(std::string_view file) {
    return referenceOSName(file);
}
#elif SYSGLINT_FUZZ_PROBE_CPU
constexpr const char *kFixedPath = kCpuInfoPath;
std::string probe() {
    return getCPUInfo();
}
std::string reference(std::string_view file) {
    return referenceCPUInfo(file);
}
#elif SYSGLINT_FUZZ_PROBE_UPTIME
constexpr const char *kFixedPath = kUptimePath;
std::string probe() {
    return getUptime();
}
std::string reference(std::string_view file) {
    return referenceUptime(file);
}
#else
#error "set SYSGLINT_FUZZ_PROBE_OS, _CPU or _UPTIME"
#endif

// The first 200 bytes of a text, with its length, for a mismatch report.
void show(const char *what, const std::string &text) {
    std::fprintf(stderr, "%s (%zu bytes): ", what, text.size());
    std::fwrite(text.data(), 1, std::min<std::size_t>(text.size(), 200), stderr);
    std::fputc('\n', stderr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::bindInputOver(kFixedPath);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::setInput(data, size);
    const std::string answer = probe();
    const std::string expected = reference(std::string_view(reinterpret_cast<const char *>(data), size));
    if (answer != expected) {
        std::fprintf(stderr, "wrong answer\n");
        show("probe", answer);
        show("reference", expected);
        std::abort();
    }
    return 0;
}
