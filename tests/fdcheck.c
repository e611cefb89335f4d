// Test-only preload library, loaded into every program the sandbox runs:
// every file a probe opens must be closed again before the program ends, on
// every path. Before main it notes the descriptors the program was started
// with (the standard streams, a report pipe, an emulator's own); when the
// program has ended (after main and the program's own destructors) it writes
// one line to standard error for each descriptor opened since and still open,
// so that the run is no longer clean. A descriptor that was closed at start
// and is open at exit counts too: standard input closed at start makes the
// first file a probe opens descriptor 0.
//
// It makes no allocation and uses no stdio, so that the allocation sweep
// counts none of its work and the report it writes is its own.
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// More than any run starts with; an emulator or a sanitizer's runtime keeps a
// few descriptors of its own.
#define MAX_NOTED 64

struct noted {
    int fd;
    dev_t dev;
    ino_t ino;
};

static struct noted at_start[MAX_NOTED];
static int noted_count;
static int noted_all = 1;  // false where more than MAX_NOTED were open

struct linux_dirent64 {
    uint64_t d_ino;
    int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

// Calls each(fd) for every open descriptor but the one the listing uses.
static void for_each_open(void (*each)(int fd)) {
    const int dir = open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    char buffer[4096] __attribute__((aligned(8)));
    for (;;) {
        const long got = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (long at = 0; at < got;) {
            const struct linux_dirent64 *entry = (const struct linux_dirent64 *)(buffer + at);
            at += entry->d_reclen;
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
                continue;
            int fd = 0;
            for (const char *digit = entry->d_name; *digit != '\0'; digit++)
                fd = fd * 10 + (*digit - '0');
            if (fd != dir)
                each(fd);
        }
    }
    close(dir);
}

static void note(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return;
    if (noted_count == MAX_NOTED) {
        noted_all = 0;
        return;
    }
    at_start[noted_count++] = (struct noted){fd, st.st_dev, st.st_ino};
}

static void say(const char *text, size_t length) {
    while (length > 0) {
        const ssize_t wrote = write(2, text, length);
        if (wrote <= 0)
            return;
        text += wrote;
        length -= (size_t)wrote;
    }
}

// Appends fd in decimal to text at length; returns the new length.
static size_t append_number(char *text, size_t length, int fd) {
    char digits[16];
    size_t count = 0;
    for (int rest = fd; count == 0 || rest > 0; rest /= 10)
        digits[count++] = (char)('0' + rest % 10);
    while (count > 0)
        text[length++] = digits[--count];
    return length;
}

static size_t append(char *text, size_t length, const char *more) {
    const size_t more_length = strlen(more);
    memcpy(text + length, more, more_length);
    return length + more_length;
}

static void check(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return;
    for (int i = 0; i < noted_count; i++)
        if (at_start[i].fd == fd && at_start[i].dev == st.st_dev && at_start[i].ino == st.st_ino)
            return;
    char line[512];
    size_t length = append(line, 0, "descriptor ");
    length = append_number(line, length, fd);
    length = append(line, length, " is open at exit: ");
    // The path it was opened at, as the kernel tells it.
    char link[32];
    link[append_number(link, append(link, 0, "/proc/self/fd/"), fd)] = '\0';
    const ssize_t target = readlink(link, line + length, sizeof line - length - 1);
    if (target > 0)
        length += (size_t)target;
    line[length++] = '\n';
    say(line, length);
}

__attribute__((constructor)) static void note_descriptors(void) { for_each_open(note); }

__attribute__((destructor)) static void check_descriptors(void) {
    if (noted_all)
        for_each_open(check);
}
