// Fuzz target for one file reader of the compact edition: the program's source
// unit is compiled in here unchanged, with its entry renamed, and the probe
// named by SYSGLINT_FUZZ_PROBE_* reads each input from its usual fixed path.
// Every result is released, so LeakSanitizer sees a leak in the probe.
#define main sysglint_compact_main
#include "../compact/sysglint.cpp"
#undef main

#include "fixed_path.hpp"

namespace {

#if SYSGLINT_FUZZ_PROBE_OS
const char *const fixed_path = os_release_path;
char *probe() { return get_os(); }
#elif SYSGLINT_FUZZ_PROBE_CPU
const char *const fixed_path = cpuinfo_path;
char *probe() {
    char *text = get_cpu();
    // Either the placeholder or a model followed by its count.
    const size_t length = text != nullptr ? strlen(text) : 0;
    if (text != nullptr && strcmp(text, unknown_text) != 0 &&
        (length < sizeof " cores)" || strcmp(text + length - (sizeof " cores)" - 1), " cores)") != 0))
        abort();
    return text;
}
#elif SYSGLINT_FUZZ_PROBE_UPTIME
const char *const fixed_path = uptime_path;
char *probe() {
    char *text = get_uptime();
    const size_t length = text != nullptr ? strlen(text) : 0;
    if (text != nullptr && strcmp(text, unknown_text) != 0 && (length == 0 || text[length - 1] != 'm'))
        abort();
    return text;
}
#else
#error "set SYSGLINT_FUZZ_PROBE_OS, _CPU or _UPTIME"
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::bindInputOver(fixed_path);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::setInput(data, size);
    char *text = probe();
    // Memory is plentiful here: a null result would be a fault.
    if (text == nullptr)
        std::abort();
    free(text);
    return 0;
}
