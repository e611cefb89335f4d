// Test-only preload library: hands the program, where it opens one of the
// listed paths, a descriptor that delivers the first K bytes of the file and
// then fails with EIO, as a disk or a pseudo-file failing part-way would:
//
//   FAILREAD=/etc/os-release:17,/proc/cpuinfo:300
//
// glibc's stdio reads through internal calls that no preload library can
// reach, so the fault is made at open time: the descriptor is the master side
// of a fresh pseudo-terminal whose slave side was fed the K bytes, in raw mode,
// and then closed. Reading the master then gives those bytes and then EIO.
// K is kept below what a pseudo-terminal buffers (some tens of KiB).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

// How many bytes of path to deliver before the error; -1 when it is not listed.
static long fail_after(const char *path) {
    const char *list = getenv("FAILREAD");
    const size_t length = strlen(path);
    while (list != NULL && *list != '\0') {
        if (strncmp(list, path, length) == 0 && list[length] == ':')
            return strtol(list + length + 1, NULL, 10);
        list = strchr(list, ',');
        if (list != NULL)
            list++;
    }
    return -1;
}

static int real_open_read(const char *path) {
    int (*real)(const char *, int, ...) = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, "open");
    return real(path, O_RDONLY | O_CLOEXEC);
}

// The failing descriptor, or -1 with errno set where the file cannot be opened
// (so the program sees the same failure as without the library).
static int failing_descriptor(const char *path, long after) {
    const int file = real_open_read(path);
    if (file < 0)
        return -1;
    char *bytes = malloc((size_t)after + 1);
    long have = 0;
    while (bytes != NULL && have < after) {
        const ssize_t got = read(file, bytes + have, (size_t)(after - have));
        if (got <= 0)
            break;
        have += got;
    }
    close(file);
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (bytes == NULL || master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        free(bytes);
        abort();  // the fixture cannot be made: say so loudly
    }
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    struct termios raw;
    if (slave < 0 || tcgetattr(slave, &raw) != 0)
        abort();
    cfmakeraw(&raw);
    if (tcsetattr(slave, TCSANOW, &raw) != 0)
        abort();
    for (long done = 0; done < have;) {
        const ssize_t wrote = write(slave, bytes + done, (size_t)(have - done));
        if (wrote <= 0)
            abort();
        done += wrote;
    }
    free(bytes);
    close(slave);
    return master;
}

static FILE *open_stream(const char *symbol, const char *path, const char *mode) {
    const long after = fail_after(path);
    if (after >= 0) {
        const int fd = failing_descriptor(path, after);
        return fd < 0 ? NULL : fdopen(fd, mode);
    }
    FILE *(*real)(const char *, const char *) = (FILE * (*)(const char *, const char *)) dlsym(RTLD_NEXT, symbol);
    return real(path, mode);
}

// glibc has entry points of their own for large files; musl's headers name
// them as macros for the plain ones, which are then all there is to catch.
FILE *fopen(const char *path, const char *mode) { return open_stream("fopen", path, mode); }
#ifndef fopen64
FILE *fopen64(const char *path, const char *mode) { return open_stream("fopen64", path, mode); }
#endif

static int open_descriptor(const char *symbol, int dirfd, const char *path, int flags, mode_t mode) {
    const long after = fail_after(path);
    if (after >= 0)
        return failing_descriptor(path, after);
    if (dirfd == -1) {
        int (*real)(const char *, int, ...) = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, symbol);
        return real(path, flags, mode);
    }
    int (*real)(int, const char *, int, ...) = (int (*)(int, const char *, int, ...))dlsym(RTLD_NEXT, symbol);
    return real(dirfd, path, flags, mode);
}

#define MODE_ARGUMENT(flags, mode)             \
    mode_t mode = 0;                           \
    if ((flags) & (O_CREAT | O_TMPFILE)) {     \
        va_list arguments;                     \
        va_start(arguments, flags);            \
        mode = (mode_t)va_arg(arguments, int); \
        va_end(arguments);                     \
    }

int open(const char *path, int flags, ...) {
    MODE_ARGUMENT(flags, mode)
    return open_descriptor("open", -1, path, flags, mode);
}
#ifndef open64
int open64(const char *path, int flags, ...) {
    MODE_ARGUMENT(flags, mode)
    return open_descriptor("open64", -1, path, flags, mode);
}
#endif
int openat(int dirfd, const char *path, int flags, ...) {
    MODE_ARGUMENT(flags, mode)
    return open_descriptor("openat", dirfd, path, flags, mode);
}
#ifndef openat64
int openat64(int dirfd, const char *path, int flags, ...) {
    MODE_ARGUMENT(flags, mode)
    return open_descriptor("openat64", dirfd, path, flags, mode);
}
#endif

// A fortified build whose flags the compiler cannot see to be constant (clang
// with glibc 2.40 and later) opens through these checking entry points.
int __open_2(const char *path, int flags) { return open_descriptor("__open_2", -1, path, flags, 0); }
int __open64_2(const char *path, int flags) { return open_descriptor("__open64_2", -1, path, flags, 0); }
int __openat_2(int dirfd, const char *path, int flags) { return open_descriptor("__openat_2", dirfd, path, flags, 0); }
int __openat64_2(int dirfd, const char *path, int flags) {
    return open_descriptor("__openat64_2", dirfd, path, flags, 0);
}
