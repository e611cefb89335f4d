// Fuzz target for one file reader of the full edition: the program's source
// unit is compiled in here unchanged, with its entry renamed, and the probe
// named by SYSGLINT_FUZZ_PROBE (os, cpu or uptime) reads each input from its
// usual fixed path.
#define main sysglint_full_main
#include "../full/sysglint.new.cpp"
#undef main

#include "fixed_path.hpp"

namespace {

#if SYSGLINT_FUZZ_PROBE_OS
constexpr const char *kFixedPath = kOsReleasePath;
std::string probe() { return getOSName(); }
#elif SYSGLINT_FUZZ_PROBE_CPU
constexpr const char *kFixedPath = kCpuInfoPath;
std::string probe() {
    const std::string text = getCPUInfo();
    // Either the placeholder or a model followed by its count.
    if (text != kUnknownCPU && !text.ends_with(" cores)"))
        std::abort();
    return text;
}
#elif SYSGLINT_FUZZ_PROBE_UPTIME
constexpr const char *kFixedPath = kUptimePath;
std::string probe() {
    const std::string text = getUptime();
    if (text != kUnknown && !text.ends_with('m'))
        std::abort();
    return text;
}
#else
#error "set SYSGLINT_FUZZ_PROBE_OS, _CPU or _UPTIME"
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::bindInputOver(kFixedPath);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::setInput(data, size);
    // The text is dropped; the sanitizers watch how it was made.
    [[maybe_unused]] const std::string text = probe();
    return 0;
}
