// Fuzz target for one file reader of the compact edition: the program's source
// unit is compiled in here unchanged, with its entry renamed, and the probe
// named by SYSGLINT_FUZZ_PROBE_* reads each input from its usual fixed path.
// Every result is released, so LeakSanitizer sees a leak in the probe.
//
// Each input is also answered by a reference written plainly from the wording
// of sysglint(1), quoted above each one, never from the program's own format
// strings: on the whole input at once, cut into the 511-byte pieces the page
// describes. A probe whose answer differs aborts like a crash. The
// placeholders the references give are the test suite's (tests/reports.hpp),
// so that one changed in the program alone, or in the suite alone, fails here
// as it does there. Like the program, the target uses the C library alone, so
// it also builds under MemorySanitizer.
#define main sysglint_compact_main
#include "../compact/sysglint.cpp"
#undef main

#include <math.h>

#include "fixed_path.hpp"

#define SYSGLINT_REPORTS_PLACEHOLDERS_ONLY 1
#include "../tests/reports.hpp"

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

REFERENCE char *copy_text(const char *text) {
    return copy_of(text, strlen(text));
}

// sysglint(1): "The distribution name: the value of the first line of
// /etc/os-release that begins with PRETTY_NAME=. A leading double quote is
// removed, and the value is cut at its last double quote", where "lines are
// read in pieces of at most 511 bytes, and each piece is taken as a line of
// its own"; the placeholder where no line has PRETTY_NAME=.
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
    return copy_text(reports::kCompactPlaceholderTexts.distro);
}

// Appends a number in decimal, with its minus sign where it is negative.
REFERENCE size_t append_decimal(char *text, size_t length, long long number) {
    char digits[24];
    size_t count = 0;
    unsigned long long rest = number < 0 ? 0ULL - (unsigned long long)number : (unsigned long long)number;
    do {
        digits[count++] = (char)('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    if (number < 0)
        text[length++] = '-';
    while (count > 0)
        text[length++] = digits[--count];
    return length;
}

REFERENCE size_t append_text(char *text, size_t length, const char *more, size_t more_length) {
    memcpy(text + length, more, more_length);
    return length + more_length;
}

// sysglint(1): "The processor model and the number of processor entries, as
// model (count cores). Every line of /proc/cpuinfo that begins with model name
// is counted; the model is the text of the first such line that has any,
// starting two characters after its colon, and at most 255 bytes of it."
// And the placeholder where none has any.
REFERENCE char *reference_cpu(const char *file, size_t size) {
    char model[256] = "";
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
        size_t text_end = 0;
        while (text_end < length && piece[text_end] != '\0')
            text_end++;
        const char *colon = (const char *)memchr(piece, ':', text_end);
        if (colon == nullptr || colon + 1 == piece + text_end)
            continue;
        const char *value = colon + 2;
        model_length = text_length(value, (size_t)(piece + text_end - value));
        if (model_length > 255)
            model_length = 255;
        memcpy(model, value, model_length);
    }
    if (model_length == 0)
        return copy_text(reports::kCompactPlaceholderTexts.cpu);
    char text[512];
    size_t length = append_text(text, 0, model, model_length);
    length = append_text(text, length, " (", 2);
    length = append_decimal(text, length, count);
    length = append_text(text, length, " cores)", 7);
    return copy_of(text, length);
}

// One part of the uptime: a space before all but the first, the number, its unit.
REFERENCE size_t append_part(char *text, size_t length, long long number, char unit) {
    if (length > 0)
        text[length++] = ' ';
    length = append_decimal(text, length, number);
    text[length++] = unit;
    return length;
}

// sysglint(1): "The time since boot in days, hours and minutes, such as
// 1d 2h 3m, from the first number in /proc/uptime. Zero days are left out,
// and so are zero hours when there are no days, as in 1d 0h 0m, 2h 0m and 5m;
// seconds are never shown and nothing is rounded." And the placeholder where
// there is "no usable number at its start": none, or one that is not finite
// or whose whole seconds do not fit 32 bits.
REFERENCE char *reference_uptime(const char *file, size_t size) {
    // Terminated for sscanf, which stops at a NUL as fscanf stops at any
    // other byte that cannot continue a number.
    char *text = copy_of(file, size);
    double seconds = 0;
    const int numbers = sscanf(text, "%lf", &seconds);
    free(text);
    if (numbers != 1 || !isfinite(seconds) || trunc(seconds) < -2147483648.0 || trunc(seconds) > 2147483647.0)
        return copy_text(reports::kCompactPlaceholderTexts.uptime);
    // Whole minutes since boot, then how many whole days, hours of the day
    // and minutes of the hour they make.
    const long long since_boot = (long long)trunc(seconds) / 60;
    const long long days = since_boot / (24 * 60);
    const long long hours = since_boot / 60 % 24;
    const long long minutes = since_boot % 60;
    char shown[64];
    size_t length = 0;
    if (days != 0)
        length = append_part(shown, length, days, 'd');
    if (days != 0 || hours != 0)
        length = append_part(shown, length, hours, 'h');
    length = append_part(shown, length, minutes, 'm');
    return copy_of(shown, length);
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
        fprintf(stderr, "wrong answer\nprobe (%zu bytes): %.200s\nreference (%zu bytes): %.200s\n", strlen(answer),
                answer, strlen(expected), expected);
        abort();
    }
    free(answer);
    free(expected);
    return 0;
}
