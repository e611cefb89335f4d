// Fuzz target for one file reader of the compact edition (harness.hpp says
// how). The references follow sysglint(1), quoted above each one, on the
// whole input at once, cut into the 511-byte pieces the page describes, and
// never use the program's format strings. Every result of the probe is
// released, so LeakSanitizer sees a leak in the probe.
#define main sysglint_compact_main
#include "../compact/sysglint.cpp"
#undef main

#include "harness.hpp"

namespace {

const size_t longest_piece = 511;

// The length of the piece that starts at offset at: the rest of its line up
// to and including the line feed, or the next 511 bytes of a longer line.
REFERENCE size_t piece_at(const char *file, size_t size, size_t at) {
    const size_t most = size - at < longest_piece ? size - at : longest_piece;
    const char *line_feed = (const char *)memchr(file + at, '\n', most);
    return line_feed == nullptr ? most : (size_t)(line_feed - file) - at + 1;
}

// A piece as a text: the program's values are C strings, so a NUL byte ends
// one as a line feed does.
REFERENCE size_t text_length(const char *piece, size_t length) {
    const size_t end = strnlen(piece, length);
    const char *line_feed = (const char *)memchr(piece, '\n', end);
    return line_feed == nullptr ? end : (size_t)(line_feed - piece);
}

REFERENCE bool begins_with(const char *piece, size_t length, const char *key) {
    return length >= strlen(key) && memcmp(piece, key, strlen(key)) == 0;
}

// sysglint(1): "The distribution name: the value of the first line of
// /etc/os-release that begins with PRETTY_NAME=. A leading double quote is
// removed, and the value is cut at its last double quote", where "lines are
// read in pieces of at most 511 bytes, and each piece is taken as a line of
// its own"; the placeholder where no line has PRETTY_NAME=.
REFERENCE const char *reference_os(const char *file, size_t size) {
    static char name[longest_piece + 1];
    for (size_t at = 0, length; (length = piece_at(file, size, at)) != 0; at += length) {
        const char *piece = file + at;
        if (!begins_with(piece, length, "PRETTY_NAME="))
            continue;
        const char *value = piece + strlen("PRETTY_NAME=");
        size_t value_length = text_length(value, length - strlen("PRETTY_NAME="));
        if (value_length > 0 && value[0] == '"') {
            value++;
            value_length--;
        }
        if (const char *quote = (const char *)memrchr(value, '"', value_length))
            value_length = (size_t)(quote - value);
        snprintf(name, sizeof name, "%.*s", (int)value_length, value);
        return name;
    }
    return reports::kCompactPlaceholderTexts.distro;
}

// sysglint(1): "The processor model and the number of processor entries, as
// model (count cores). Every line of /proc/cpuinfo that begins with model name
// is counted; the model is the text of the first such line that has any,
// starting two characters after its colon, and at most 255 bytes of it."
// And the placeholder where none has any.
REFERENCE const char *reference_cpu(const char *file, size_t size) {
    const char *model = nullptr;
    size_t model_length = 0;
    long long count = 0;
    for (size_t at = 0, length; (length = piece_at(file, size, at)) != 0; at += length) {
        const char *piece = file + at;
        if (!begins_with(piece, length, "model name"))
            continue;
        count++;
        if (model_length != 0)
            continue;
        // The colon and the character after it are in the piece's text:
        // anything from its NUL on is not.
        const size_t text_end = strnlen(piece, length);
        const char *colon = (const char *)memchr(piece, ':', text_end);
        if (colon == nullptr || colon + 1 == piece + text_end)
            continue;
        model = colon + 2;
        model_length = text_length(model, (size_t)(piece + text_end - model));
        if (model_length > 255)
            model_length = 255;
    }
    if (model_length == 0)
        return reports::kCompactPlaceholderTexts.cpu;
    static char text[512];
    snprintf(text, sizeof text, "%.*s (%lld cores)", (int)model_length, model, count);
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

// One per target of CMakeLists.txt, which names it in SYSGLINT_FUZZ_PROBE.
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
