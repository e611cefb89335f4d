// Fuzz target for one file reader of the full edition (harness.hpp says how).
// The references follow sysglint.new(1), quoted above each one, on the whole
// input at once, with no reader and no blocks: its lines are what
// std::getline gives, the bytes before each line feed and a last line that
// has none.
#define main sysglint_full_main
#include "../full/sysglint.new.cpp"
#undef main

#include <sstream>
#include <string>
#include <string_view>

#include "harness.hpp"

namespace {

// sysglint.new(1): "The distribution name: the value of the first line of
// /etc/os-release that begins with PRETTY_NAME=, with one leading and one
// trailing double quote removed"; the placeholder where no line has it.
REFERENCE std::string referenceOSName(std::string_view file) {
    std::istringstream lines{std::string(file)};
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("PRETTY_NAME="))
            continue;
        std::string_view value = std::string_view(line).substr(std::string_view("PRETTY_NAME=").size());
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
    std::istringstream lines{std::string(file)};
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("model name"))
            continue;
        ++count;
        const std::size_t colon = line.find(':');
        if (model.empty() && colon != std::string::npos && colon + 2 < line.size())
            model = line.substr(colon + 2);
    }
    if (model.empty())
        return reports::kFullPlaceholderTexts.cpu;
    return model + " (" + std::to_string(count) + " cores)";
}

// sysglint.new(1): "The time since boot in days, hours and minutes, such as
// 1d 2h 3m" (fuzz::readUptime reads it). "Zero days and zero hours are left
// out, as in 1d 0m and 5m".
REFERENCE std::string referenceUptime(std::string_view file) {
    fuzz::SinceBoot since{};
    if (!fuzz::readUptime(file.data(), file.size(), since))
        return reports::kFullPlaceholderTexts.uptime;
    std::string shown;
    if (since.days != 0)
        shown += std::to_string(since.days) + "d ";
    if (since.hours != 0)
        shown += std::to_string(since.hours) + "h ";
    return shown + std::to_string(since.minutes) + 'm';
}

struct Probe {
    const char *path;
    std::string (*read)();
    std::string (*reference)(std::string_view file);
};
namespace probes {
const Probe os = {kOsReleasePath, getOSName, referenceOSName};
const Probe cpu = {kCpuInfoPath, getCPUInfo, referenceCPUInfo};
const Probe uptime = {kUptimePath, getUptime, referenceUptime};
}  // namespace probes
const Probe &probe = probes::SYSGLINT_FUZZ_PROBE;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::setInput(probe.path, data, size);
    const std::string answer = probe.read();
    const std::string expected = probe.reference(std::string_view(reinterpret_cast<const char *>(data), size));
    fuzz::expectSame(answer.data(), answer.size(), expected.data(), expected.size());
    return 0;
}
