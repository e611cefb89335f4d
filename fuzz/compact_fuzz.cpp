// Fuzz target for one file reader of the compact edition (harness.hpp says
// how). The references follow sysglint(1), quoted above each one. The first
// two read the input as the page says: "lines are read in pieces of at most
// 511 bytes, and each piece is taken as a line of its own", as fgets gives
// them into 512 bytes; a piece is a C string, so a NUL byte ends its text as
// a line feed does. Every result of the probe is released, so LeakSanitizer
// sees a leak in the probe.
#define main sysglint_compact_main
#include "../compact/sysglint.cpp"
#undef main

#include "harness.hpp"

namespace {

// sysglint(1): "The distribution name: the value of the first line of
// /etc/os-release that begins with PRETTY_NAME=. A leading double quote is
// removed, and the value is cut at its last double quote"; the placeholder
// where no line has PRETTY_NAME=.
REFERENCE const char *reference_os(const char *file, size_t size) {
    static char piece[512];
    char *value = nullptr;
    FILE *pieces = fuzz::streamOf(file, size);
    while (value == nullptr && fgets(piece, sizeof piece, pieces) != nullptr) {
        if (strncmp(piece, "PRETTY_NAME=", strlen("PRETTY_NAME=")) == 0)
            value = piece + strlen("PRETTY_NAME=");
    }
    fclose(pieces);
    if (value == nullptr)
        return reports::kCompactPlaceholderTexts.distro;
    value[strcspn(value, "\n")] = '\0';
    if (value[0] == '"')
        value++;
    if (char *quote = strrchr(value, '"'))
        *quote = '\0';
    return value;
}

// sysglint(1): "The processor model and the number of processor entries, as
// model (count cores). Every line of /proc/cpuinfo that begins with model name
// is counted; the model is the text of the first such line that has any,
// starting two characters after its colon, and at most 255 bytes of it" (as
// snprintf keeps into 256). And the placeholder where none has any.
REFERENCE const char *reference_cpu(const char *file, size_t size) {
    char piece[512];
    char model[256] = "";
    long long count = 0;
    FILE *pieces = fuzz::streamOf(file, size);
    while (fgets(piece, sizeof piece, pieces) != nullptr) {
        if (strncmp(piece, "model name", strlen("model name")) != 0)
            continue;
        count++;
        // The character after the colon must be in the piece's text.
        const char *colon = strchr(piece, ':');
        if (model[0] == '\0' && colon != nullptr && colon[1] != '\0')
            snprintf(model, sizeof model, "%.*s", (int)strcspn(colon + 2, "\n"), colon + 2);
    }
    fclose(pieces);
    if (model[0] == '\0')
        return reports::kCompactPlaceholderTexts.cpu;
    static char text[512];
    snprintf(text, sizeof text, "%s (%lld cores)", model, count);
    return text;
}

// sysglint(1): "The time since boot in days, hours and minutes, such as
// 1d 2h 3m" (fuzz::readUptime reads it). "Zero days are left out, and so are
// zero hours when there are no days, as in 1d 0h 0m, 2h 0m and 5m".
REFERENCE const char *reference_uptime(const char *file, size_t size) {
    fuzz::SinceBoot since{};
    if (!fuzz::readUptime(file, size, since))
        return reports::kCompactPlaceholderTexts.uptime;
    static char shown[80];
    int length = 0;
    if (since.days != 0)
        length += snprintf(shown + length, sizeof shown - length, "%lldd ", since.days);
    if (since.days != 0 || since.hours != 0)
        length += snprintf(shown + length, sizeof shown - length, "%lldh ", since.hours);
    snprintf(shown + length, sizeof shown - length, "%lldm", since.minutes);
    return shown;
}

struct Probe {
    const char *path;
    char *(*read)(void);
    const char *(*reference)(const char *file, size_t size);
};
namespace probes {
const Probe os = {os_release_path, get_os, reference_os};
const Probe cpu = {cpuinfo_path, get_cpu, reference_cpu};
const Probe uptime = {uptime_path, get_uptime, reference_uptime};
}  // namespace probes
const Probe &probe = probes::SYSGLINT_FUZZ_PROBE;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::setInput(probe.path, data, size);
    char *answer = probe.read();
    // Memory is plentiful here: a null result would be a fault.
    if (answer == nullptr)
        abort();
    const char *expected = probe.reference((const char *)data, size);
    fuzz::expectSame(answer, strlen(answer), expected, strlen(expected));
    free(answer);
    return 0;
}
