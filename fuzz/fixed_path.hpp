// Makes the fixed path a probe reads hold each fuzz input: once per process,
// a private mount namespace gets a file on a private tmpfs bound over the path
// (tests/private_mounts.hpp, as the test sandbox's); every input is then
// written to that file before the probe is called.
//
// C library only, so that the compact edition's targets build under
// MemorySanitizer, which needs every C++ library instrumented.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../tests/private_mounts.hpp"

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

inline void setInput(const std::uint8_t *data, std::size_t size) {
    if (ftruncate(inputFile, 0) != 0)
        setupFails("truncate input");
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = pwrite(inputFile, data + done, size - done, static_cast<off_t>(done));
        if (wrote <= 0)
            setupFails("write input");
        done += static_cast<std::size_t>(wrote);
    }
}

}  // namespace fuzz
