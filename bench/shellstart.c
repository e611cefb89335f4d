/* What a line in ~/.bashrc adds to the start of an interactive bash: starts
 * `bash --noprofile --rcfile RC -i` on a pseudo-terminal of its own, with
 * "exit" typed before it starts, and times it from fork to exit, output read
 * as a terminal would until nothing has the terminal open. Each round starts
 * every rc file once, in a random order of its own drawn from SEED, so that
 * no rc file always follows the same one and a run can be repeated; the
 * first rc file is the bare one.
 *
 *   shellstart SEED ROUNDS BASH RC...
 *   shellstart --transcript BASH RC    one start, what the terminal received
 *                                      written to standard output
 *
 * Prints, per rc file, the median start in microseconds and the median of
 * its difference to the bare start of the same round:
 *   RC<TAB>median<TAB>added
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static double now_us(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

static void die(const char *what) {
    perror(what);
    exit(1);
}

/* A start that shows nothing for this long hangs: an error, never a
 * measurement cut short. */
enum { silence_ms = 60000 };

/* One start of bash with the rc file; its wall time in microseconds. What
 * the terminal received goes to TRANSCRIPT where it is not -1. */
static double start_once(const char *bash, const char *rc, int transcript) {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        die("pseudo-terminal");
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct winsize size = {24, 80, 0, 0};
    if (slave < 0 || ioctl(slave, TIOCSWINSZ, &size) != 0)
        die("pseudo-terminal");
    /* Typed ahead: readline reads it once bash is ready. */
    if (write(master, "exit\n", 5) != 5)
        die("write");
    double begin = now_us();
    pid_t child = fork();
    if (child < 0)
        die("fork");
    if (child == 0) {
        if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0 || dup2(slave, 0) < 0 || dup2(slave, 1) < 0 ||
            dup2(slave, 2) < 0)
            _exit(126);
        execl(bash, "bash", "--noprofile", "--rcfile", rc, "-i", (char *)NULL);
        _exit(127);
    }
    close(slave);
    char buffer[4096];
    for (;;) {
        struct pollfd fd = {master, POLLIN, 0};
        int ready = poll(&fd, 1, silence_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            die("poll");
        if (ready == 0) {
            fprintf(stderr, "shellstart: bash with %s showed nothing for %d s\n", rc, silence_ms / 1000);
            kill(child, SIGKILL);
            exit(1);
        }
        ssize_t got = read(master, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; /* EIO: nothing has the terminal open any more */
        if (transcript >= 0 && write(transcript, buffer, (size_t)got) != got)
            die("write");
    }
    int status = 0;
    waitpid(child, &status, 0);
    double end = now_us();
    close(master);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "shellstart: bash with %s did not exit cleanly\n", rc);
        exit(1);
    }
    return end - begin;
}

static int by_value(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

static double median(double *values, int n) {
    qsort(values, (size_t)n, sizeof *values, by_value);
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/* splitmix64: a small generator whose whole state is the seed, so that one
 * seed gives the same orders on every machine. */
static uint64_t next_random(uint64_t *state) {
    uint64_t z = (*state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

/* A uniform random order of 0..n-1 (Fisher-Yates). */
static void shuffle(int *order, int n, uint64_t *state) {
    for (int i = 0; i < n; i++)
        order[i] = i;
    for (int i = n - 1; i > 0; i--) {
        int j = (int)(next_random(state) % (uint64_t)(i + 1));
        int t = order[i];
        order[i] = order[j];
        order[j] = t;
    }
}

int main(int argc, char **argv) {
    if (argc == 4 && strcmp(argv[1], "--transcript") == 0) {
        start_once(argv[2], argv[3], STDOUT_FILENO);
        return 0;
    }
    if (argc < 5) {
        fprintf(stderr,
                "usage: shellstart SEED ROUNDS BASH BARE_RC [RC...]\n"
                "       shellstart --transcript BASH RC\n");
        return 2;
    }
    char *end;
    errno = 0;
    uint64_t state = strtoull(argv[1], &end, 10);
    int rounds = atoi(argv[2]);
    const char *bash = argv[3];
    char **rcs = argv + 4;
    int configs = argc - 4;
    if (errno != 0 || *end != '\0' || end == argv[1] || rounds < 1)
        return 2;
    double *times = calloc((size_t)(rounds * configs), sizeof *times);
    double *column = calloc((size_t)rounds, sizeof *column);
    int *order = calloc((size_t)configs, sizeof *order);
    if (times == NULL || column == NULL || order == NULL)
        die("calloc");
    for (int i = 0; i < configs; i++) /* warm the caches */
        start_once(bash, rcs[i], -1);
    for (int round = 0; round < rounds; round++) {
        shuffle(order, configs, &state);
        for (int k = 0; k < configs; k++)
            times[round * configs + order[k]] = start_once(bash, rcs[order[k]], -1);
    }
    for (int i = 0; i < configs; i++) {
        for (int round = 0; round < rounds; round++)
            column[round] = times[round * configs + i];
        double whole = median(column, rounds);
        for (int round = 0; round < rounds; round++)
            column[round] = times[round * configs + i] - times[round * configs];
        printf("%s\t%.0f\t%.0f\n", rcs[i], whole, median(column, rounds));
    }
    return 0;
}
