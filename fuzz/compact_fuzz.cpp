// Fuzz target for one file reader of the compact edition: the program's source
// unit is compiled in here unchanged, with its entry renamed, and the probe
// named by SYSGLINT_FUZZ_PROBE_* reads each input from its usual fixed path.
// Every result is released, so LeakSanitizer sees a leak in the probe.
//
// Each input is also answered by a reference written plainly from the rule in
// sysglint(1), on the whole input at once, cut into the 511-byte pieces the
// page describes; a probe whose answer differs aborts like a crash. Like the
// program, the target uses the C library alone, so it also builds under
// MemorySanitizer.
#define main sysglint_compact_main
#include "../compact/sysglint.cpp"
#undef main

#include <math.h>

#include "fixed_path.hpp"

namespace {

// The references guide nothing: coverage is the program's alone, and the
// hooks would cost most of the time of a run.
#define REFERENCE __attribute__((no_sanitize("coverage")))

const size_t longest_piece = 511;

// The length of the piece that starts at offset at: the rest of its line up
// to and including the line feed, or the next 511 bytes of a longer line.
REFERENCE size_t piece_at(const char *file, size_t size, size_t at) {
    size_t length = 0;
    while (at + length < size && length < longest_piece) {
        if (file[at + length++] == '\n')
            break;
    }
    return length;
}

// A piece as a text: the program's values are C strings, so a NUL byte ends
// one as a line feed does.
REFERENCE size_t text_length(const char *piece, size_t length) {
    size_t end = 0;
    while (end < length && piece[end] != '\0' && piece[end] != '\n')
        end++;
    return end;
}

REFERENCE bool begins_with(const char *piece, size_t length, const char *key) {
    return length >= strlen(key) && memcmp(piece, key, strlen(key)) == 0;
}

REFERENCE char *copy_of(const char *bytes, size_t length) {
    char *text = (char *)malloc(length + 1);
    if (text == nullptr)
        abort();
    memcpy(text, bytes, length);
    text[length] = '\0';
    return text;
}

// The value of the first piece that begins with PRETTY_NAME=, less a leading
// double quote, cut at its last double quote.
REFERENCE char *reference_os(const char *file, size_t size) {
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
        for (size_t i = value_length; i-- > 0;) {
            if (value[i] == '"') {
                value_length = i;
                break;
            }
        }
        return copy_of(value, value_length);
    }
    return copy_of("Linux", 5);
}

// Every piece that begins with "model name" counts; the model is the text of
// the first such piece that has any, from two characters after its colon, at
// most 255 bytes of it.
REFERENCE char *reference_cpu(const char *file, size_t size) {
    char model[256] = "";
    int count = 0;
    for (size_t at = 0, length; (length = piece_at(file, size, at)) != 0; at += length) {
        const char *piece = file + at;
        if (!begins_with(piece, length, "model name"))
            continue;
        count++;
        if (model[0] != '\0')
            continue;
        // The colon and the character after it are in the piece's text:
        // anything from its NUL on is not.
        size_t text_end = 0;
        while (text_end < length && piece[text_end] != '\0')
            text_end++;
        const char *colon = (const char *)memchr(piece, ':', text_end);
        if (colon == nullptr || colon + 1 == piece + text_end)
            continue;
        const char *value = colon + 2;
        size_t value_length = text_length(value, (size_t)(piece + text_end - value));
        if (value_length > sizeof model - 1)
            value_length = sizeof model - 1;
        memcpy(model, value, value_length);
        model[value_length] = '\0';
    }
    if (model[0] == '\0')
        return copy_of("unknown", 7);
    char text[512];
    snprintf(text, sizeof text, "%s (%d cores)", model, count);
    return copy_of(text, strlen(text));
}

// Days, hours and minutes of the first number, truncated; hours shown once
// there are days; "unknown" where there is no number or its whole seconds do
// not fit 32 bits.
REFERENCE char *reference_uptime(const char *file, size_t size) {
    // Terminated for sscanf, which stops at a NUL as fscanf stops at any
    // other byte that cannot continue a number.
    char *text = copy_of(file, size);
    double seconds = 0;
    const int numbers = sscanf(text, "%lf", &seconds);
    free(text);
    if (numbers != 1 || !isfinite(seconds) || trunc(seconds) < -2147483648.0 ||
        trunc(seconds) > 2147483647.0)
        return copy_of("unknown", 7);
    const long long total = (long long)trunc(seconds);
    const long long days = total / 86400;
    const long long hours = total % 86400 / 3600;
    const long long minutes = total % 3600 / 60;
    char shown[64];
    if (days != 0)
        snprintf(shown, sizeof shown, "%lldd %lldh %lldm", days, hours, minutes);
    else if (hours != 0)
        snprintf(shown, sizeof shown, "%lldh %lldm", hours, minutes);
    else
        snprintf(shown, sizeof shown, "%lldm", minutes);
    return copy_of(shown, strlen(shown));
}

#if SYSGLINT_FUZZ_PROBE_OS
const char *const fixed_path = os_release_path;
char *probe() {
    return get_os();
}
char *reference(const char *file, size_t size) {
    return reference_os(file, size);
}
#elif SYSGLINT_FUZZ_PROBE_CPU
const char *const fixed_path = cpuinfo_path;
char *probe() {
    return get_cpu();
}
char *reference(const char *file, size_t size) {
    return reference_cpu(file, size);
}
#elif SYSGLINT_FUZZ_PROBE_UPTIME
const char *const fixed_path = uptime_path;
char *probe() {
    return get_uptime();
}
char *reference(const char *file, size_t size) {
    return reference_uptime(file, size);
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
    char *answer = probe();
    // Memory is plentiful here: a null result would be a fault.
    if (answer == nullptr)
        abort();
    char *expected = reference((const char *)data, size);
    if (strcmp(answer, expected) != 0) {
        fprintf(stderr, "wrong answer\nprobe (%zu bytes): %.200s\nreference (%zu bytes): %.200s\n",
                strlen(answer), answer, strlen(expected), expected);
        abort();
    }
    free(answer);
    free(expected);
    return 0;
}
