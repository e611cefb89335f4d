// The reports the two programs must write, built from the values of a case.
// The layouts are written out here on their own, and the golden sample files
// check them, so a fault in a program's fixed texts cannot hide in both.
#pragma once

namespace reports {

// What each row shows where its source gives nothing (and, in the compact
// edition, where a text cannot be made for lack of memory). Every test, the
// check of the documents and the fuzz targets' references take the
// placeholders from here. The texts come first and in the core language
// alone, since the compact edition's fuzz target uses the C library alone:
// with SYSGLINT_REPORTS_PLACEHOLDERS_ONLY defined, they are all this header
// holds.
inline constexpr char kUnknownText[] = "unknown";
struct FullPlaceholderTexts {
    const char *user, *host, *distro, *shell, *cpu, *kernel, *uptime, *procs;
};
inline constexpr FullPlaceholderTexts kFullPlaceholderTexts{
    .user = kUnknownText,
    .host = kUnknownText,
    .distro = "unknown linux",
    .shell = kUnknownText,
    .cpu = "unknown CPU",
    .kernel = "unknown kernel",
    .uptime = kUnknownText,
    .procs = "unknown procs",
};
struct CompactPlaceholderTexts {
    const char *user, *host, *distro, *shell, *cpu, *kernel, *uptime;
};
inline constexpr CompactPlaceholderTexts kCompactPlaceholderTexts{
    .user = kUnknownText,
    .host = kUnknownText,
    .distro = "Linux",
    .shell = kUnknownText,
    .cpu = kUnknownText,
    .kernel = kUnknownText,
    .uptime = kUnknownText,
};

}  // namespace reports

#ifndef SYSGLINT_REPORTS_PLACEHOLDERS_ONLY

#include <sys/utsname.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox.hpp"

namespace reports {

// The kernel text of this machine, as uname gives it to both editions.
inline std::string machineKernel() {
    utsname u{};
    uname(&u);
    return std::string(u.sysname) + " " + u.release;
}

// The values of the default scene of sandbox::Scene.
struct FullValues {
    std::string user = "user1";
    std::string host = "host1";
    std::string distro = "Example OS 1.0";
    std::string shell = "sh";
    std::string cpu = "Example CPU (4 cores)";
    std::string kernel = machineKernel();
    std::string uptime = "1d 2h 3m";
    std::string procs{sandbox::kAnyCount};
};

// The builders are laid out as the reports are, one line of code per line of
// report, which clang-format would join.
// clang-format off
inline std::string full(const FullValues &v) {
    const std::string e = "\033";
    const std::string row = "      ";
    return "\n" + e + "[1m" + e + "[37mwelcome, " + v.user + e + "[1;31m \u2665" + e + "[0m \n\n" +
           row + e + "[1;37m\u2022" + e + "[0m " + e + "[1m" + e + "[37m host" + e + "[0m        " + v.host + "\n" +
           row + e + "[1;33m\u2022" + e + "[0m " + e + "[1m" + e + "[37m distro" + e + "[0m      " + v.distro + "\n" +
           row + e + "[1;32m\u2022" + e + "[0m " + e + "[1m" + e + "[37m shell" + e + "[0m       " + v.shell + "\n" +
           row + e + "[1;36m\u2022" + e + "[0m " + e + "[1m" + e + "[37m cpu" + e + "[0m         " + v.cpu + "\n" +
           row + e + "[1;34m\u2022" + e + "[0m " + e + "[1m" + e + "[37m kernel" + e + "[0m      " + v.kernel + "\n" +
           row + e + "[1;35m\u2022" + e + "[0m " + e + "[1m" + e + "[37m uptime" + e + "[0m      " + v.uptime + "\n" +
           row + e + "[1;31m\u2022" + e + "[0m " + e + "[1m" + e + "[37m procs" + e + "[0m       " + v.procs + "\n" +
           "\n";
}

struct CompactValues {
    std::string user = "user1";
    std::string host = "host1";
    std::string distro = "Example OS 1.0";
    std::string shell = "sh";
    std::string cpu = "Example CPU (4 cores)";
    std::string kernel = machineKernel();
    std::string uptime = "1d 2h 3m";
};

inline std::string compact(const CompactValues &v) {
    const std::string e = "\033";
    return "\n" + e + "[1m" + e + "[37mwelcome, " + v.user + e + "[1;31m \u2665" + e + "[0m\n\n" +
           "  " + e + "[1;37m\u2022 " + e + "[1;37mhost" + e + "[0m     " + v.host + "\n" +
           "  " + e + "[1;33m\u2022 " + e + "[1;37mdistro" + e + "[0m   " + v.distro + "\n" +
           "  " + e + "[1;32m\u2022 " + e + "[1;37mshell" + e + "[0m    " + v.shell + "\n" +
           "  " + e + "[1;36m\u2022 " + e + "[1;37mcpu" + e + "[0m      " + v.cpu + "\n" +
           "  " + e + "[1;34m\u2022 " + e + "[1;37mkernel" + e + "[0m   " + v.kernel + "\n" +
           "  " + e + "[1;35m\u2022 " + e + "[1;37muptime" + e + "[0m   " + v.uptime + "\n" +
           "\n";
}
// clang-format on

// The placeholders as the tables use them.
inline const std::string kUnknown = kUnknownText;
inline const FullValues kFullPlaceholders{
    .user = kFullPlaceholderTexts.user,
    .host = kFullPlaceholderTexts.host,
    .distro = kFullPlaceholderTexts.distro,
    .shell = kFullPlaceholderTexts.shell,
    .cpu = kFullPlaceholderTexts.cpu,
    .kernel = kFullPlaceholderTexts.kernel,
    .uptime = kFullPlaceholderTexts.uptime,
    .procs = kFullPlaceholderTexts.procs,
};
inline const CompactValues kCompactPlaceholders{
    .user = kCompactPlaceholderTexts.user,
    .host = kCompactPlaceholderTexts.host,
    .distro = kCompactPlaceholderTexts.distro,
    .shell = kCompactPlaceholderTexts.shell,
    .cpu = kCompactPlaceholderTexts.cpu,
    .kernel = kCompactPlaceholderTexts.kernel,
    .uptime = kCompactPlaceholderTexts.uptime,
};

// Stands in a layout for each value, to find the values of a report by the
// fixed texts between them.
inline constexpr std::string_view kValueMarker = "\x01\x02";

// The values of report, in report order (the user, then the rows), where
// shape is its layout with kValueMarker for every value; nothing where the
// report's fixed texts are not those of the layout.
inline std::optional<std::vector<std::string>> valuesBetween(std::string_view report, std::string_view shape) {
    std::vector<std::string_view> fixed;
    for (std::size_t start = 0;;) {
        const auto at = shape.find(kValueMarker, start);
        fixed.push_back(shape.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos)
            break;
        start = at + kValueMarker.size();
    }
    if (report.size() < fixed.front().size() + fixed.back().size() || !report.starts_with(fixed.front()) ||
        !report.ends_with(fixed.back()))
        return std::nullopt;
    std::vector<std::string> values;
    std::size_t at = fixed.front().size();
    for (std::size_t i = 1; i < fixed.size(); ++i) {
        const auto end = i + 1 == fixed.size() ? report.size() - fixed.back().size() : report.find(fixed[i], at);
        if (end == std::string_view::npos || end < at)
            return std::nullopt;
        values.emplace_back(report.substr(at, end - at));
        at = end + fixed[i].size();
    }
    return values;
}

inline std::optional<std::vector<std::string>> fullValuesIn(std::string_view report) {
    const std::string m(kValueMarker);
    return valuesBetween(report, full({m, m, m, m, m, m, m, m}));
}

inline std::optional<std::vector<std::string>> compactValuesIn(std::string_view report) {
    const std::string m(kValueMarker);
    return valuesBetween(report, compact({m, m, m, m, m, m, m}));
}

// Where the tests find their golden files and fixtures.
inline std::string sourcePath(std::string_view relative) {
    return std::string(SYSGLINT_TESTS_DIR) + "/" + std::string(relative);
}

}  // namespace reports

#endif  // SYSGLINT_REPORTS_PLACEHOLDERS_ONLY
