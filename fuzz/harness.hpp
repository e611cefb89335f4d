// What the fuzz targets of both editions share. A target compiles one
// edition's source unit in unchanged, with its entry renamed; the probe named
// by SYSGLINT_FUZZ_PROBE reads each input from its usual fixed path, and a
// reference written plainly from the edition's manual page, never from the
// program's code, answers it too. A probe whose answer differs aborts like a
// crash. The references' placeholders are the test suite's
// (tests/reports.hpp), so that one changed in the program alone, or in the
// suite alone, fails here as it does there.
//
// Once per process, a private mount namespace gets a file on a private tmpfs
// bound over the fixed path (tests/private_mounts.hpp), and each input is
// written to that file. C library only, so that the compact edition's targets
// build under MemorySanitizer, which needs every C++ library instrumented.
#pragma once

#include <fcntl.h>
#include <math.h>
#include <string.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../tests/private_mounts.hpp"

#define SYSGLINT_REPORTS_PLACEHOLDERS_ONLY 1
#include "../tests/reports.hpp"

// The references guide nothing: coverage is the program's alone, and the
// hooks would cost most of the time of a run.
#define REFERENCE __attribute__((no_sanitize("coverage")))

namespace fuzz {

inline int inputFile = -1;

// Dies loudly: a fuzz run without its namespace would read the real files.
[[noreturn]] inline void setupFails(const char *step) {
    std::perror(step);
    std::abort();
}

inline void bindInputOver(const char *fixedPath) {
    if (const char *step = private_mounts::enter())
        setupFails(geteuid() == 0 ? step : "the fuzz targets need root");
    char directory[] = "/tmp/sysglint-fuzz-XXXXXX";
    if (mkdtemp(directory) == nullptr)
        setupFails("mkdtemp");
    if (mount("tmpfs", directory, "tmpfs", 0, "size=64m") != 0)
        setupFails("mount tmpfs");
    char input[sizeof directory + sizeof "/input"];
    std::snprintf(input, sizeof input, "%s/input", directory);
    inputFile = open(input, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (inputFile < 0)
        setupFails("create input file");
    if (!private_mounts::bindOver(input, fixedPath))
        setupFails("bind input over the fixed path");
    // The bind and the open file keep the tmpfs alive; its mount point, a
    // directory of the real /tmp, goes at once, so nothing is left behind.
    if (umount2(directory, MNT_DETACH) != 0 || rmdir(directory) != 0)
        setupFails("remove the tmpfs mount point");
}

// Makes the fixed path hold the input, binding the file over it first.
inline void setInput(const char *fixedPath, const std::uint8_t *data, std::size_t size) {
    if (inputFile < 0)
        bindInputOver(fixedPath);
    if (ftruncate(inputFile, 0) != 0)
        setupFails("truncate input");
    // A file on tmpfs takes the whole input at once, or has failed (no space).
    if (pwrite(inputFile, data, size, 0) != static_cast<ssize_t>(size))
        setupFails("write input");
}

// The input as a C stream, for a reference to read as a program reads a file.
REFERENCE inline FILE *streamOf(const char *file, size_t size) {
    FILE *stream = fmemopen(const_cast<char *>(file), size, "r");
    if (stream == nullptr)
        std::abort();
    return stream;
}

// The first 200 bytes of a text, with its length, for a mismatch report.
inline void show(const char *what, const char *text, std::size_t size) {
    std::fprintf(stderr, "%s (%zu bytes): ", what, size);
    std::fwrite(text, 1, size < 200 ? size : 200, stderr);
    std::fputc('\n', stderr);
}

inline void expectSame(const char *answer, size_t answerSize, const char *expected, size_t expectedSize) {
    if (answerSize == expectedSize && memcmp(answer, expected, answerSize) == 0)
        return;
    std::fprintf(stderr, "wrong answer\n");
    show("probe", answer, answerSize);
    show("reference", expected, expectedSize);
    std::abort();
}

struct SinceBoot {
    long long days, hours, minutes;
};

// Both manual pages: the uptime comes "from the first number in
// /proc/uptime", and there is "no usable number at its start" where there is
// none, or one that is not finite or whose whole seconds do not fit 32 bits;
// false then. Seconds are never shown and nothing is rounded: the whole
// minutes since boot make the days, the hours of the day and the minutes of
// the hour.
REFERENCE inline bool readUptime(const char *file, std::size_t size, SinceBoot &since) {
    FILE *stream = streamOf(file, size);
    double seconds = 0;
    const int numbers = std::fscanf(stream, "%lf", &seconds);
    std::fclose(stream);
    const double whole = trunc(seconds);
    if (numbers != 1 || !isfinite(seconds) || whole < -2147483648.0 || whole > 2147483647.0)
        return false;
    const long long minutes = static_cast<long long>(whole) / 60;
    since = {minutes / (24 * 60), minutes / 60 % 24, minutes % 60};
    return true;
}

}  // namespace fuzz
