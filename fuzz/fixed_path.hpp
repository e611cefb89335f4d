// Makes the fixed path a probe reads hold each fuzz input: once per process,
// a private mount namespace gets a file on a private tmpfs bound over the path;
// every input is then written to that file before the probe is called.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

inline int inputFile = -1;

// Dies loudly: a fuzz run without its namespace would read the real files.
[[noreturn]] inline void setupFails(const char *step) {
    std::perror(step);
    std::abort();
}

inline void bindInputOver(const char *fixedPath) {
    if (unshare(CLONE_NEWNS) != 0)
        setupFails("unshare (the fuzz targets need root)");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        setupFails("make / private");
    char pattern[] = "/tmp/sysglint-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        setupFails("mkdtemp");
    const std::string directory = pattern;
    // The tmpfs exists only in this namespace: nothing is left behind on disk.
    if (mount("tmpfs", directory.c_str(), "tmpfs", 0, "size=64m") != 0)
        setupFails("mount tmpfs");
    const std::string input = directory + "/input";
    inputFile = open(input.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (inputFile < 0)
        setupFails("create input file");
    if (mount(input.c_str(), fixedPath, nullptr, MS_BIND, nullptr) != 0)
        setupFails("bind input over the fixed path");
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
