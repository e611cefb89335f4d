/* The floor: the least work a program can do that makes the calls sysglint
 * makes and reads the files it reads, then writes a report of about the same
 * size with one write. It parses nothing, so whatever a sysglint edition costs
 * above it is the price of its own parsing, formatting and runtime. Built
 * twice by bench/run: against the shared C library, and statically. */

#define _GNU_SOURCE
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

static const char *const paths[] = {"/etc/os-release", "/proc/cpuinfo", "/proc/uptime"};

/* The first read goes into a block this big; it doubles whenever it fills. */
enum { first_block_size = 4096, host_name_size = 256, report_size = 1024 };

/* The report's fixed part: as long as sysglint.new's report without its
 * values (374 bytes), so that both write about as much. */
static const char padding[374] = {[0 ... 372] = ' ', [373] = '\n'};

struct report {
    char bytes[report_size];
    size_t length;
};

static void append(struct report *r, const char *text, size_t length) {
    if (length > sizeof r->bytes - r->length)
        length = sizeof r->bytes - r->length;
    memcpy(r->bytes + r->length, text, length);
    r->length += length;
}

static void append_text(struct report *r, const char *text) {
    if (text != NULL)
        append(r, text, strlen(text));
}

/* Reads the file whole; appends its first byte so the read cannot be skipped. */
static void read_whole(struct report *r, const char *path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    size_t size = first_block_size, used = 0;
    char *block = malloc(size);
    while (block != NULL) {
        if (used == size) {
            char *bigger = realloc(block, size * 2);
            if (bigger == NULL)
                break;
            block = bigger;
            size *= 2;
        }
        ssize_t got = read(fd, block + used, size - used);
        if (got <= 0)
            break;
        used += (size_t)got;
    }
    close(fd);
    if (block != NULL && used > 0)
        append(r, block, 1);
    free(block);
}

int main(void) {
    struct report r = {.length = 0};
    const struct passwd *pw = getpwuid(getuid());
    if (pw != NULL) {
        append_text(&r, pw->pw_name);
        append_text(&r, pw->pw_shell);
    }
    char host[host_name_size] = "";
    if (gethostname(host, sizeof host) == 0)
        append(&r, host, strnlen(host, sizeof host));
    struct utsname u;
    if (uname(&u) == 0) {
        append_text(&r, u.sysname);
        append_text(&r, u.release);
    }
    struct sysinfo info;
    if (sysinfo(&info) == 0)
        append(&r, (const char *)&info.procs, 1);
    for (size_t i = 0; i < sizeof paths / sizeof paths[0]; i++)
        read_whole(&r, paths[i]);
    append(&r, padding, sizeof padding);
    return write(STDOUT_FILENO, r.bytes, r.length) < 0;
}
