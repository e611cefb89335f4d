/* What a line in ~/.bashrc adds to the start of an interactive bash: starts
 * `bash --noprofile --rcfile RC -i` on a pseudo-terminal of its own, with
 * "exit" typed before it starts, and times it from fork to exit, output read
 * as a terminal would. Each round starts every rc file once, in an order
 * that moves by one each round; the first rc file is the bare one.
 *
 *   bench/shellstart ROUNDS BASH RC...
 *
 * Prints, per rc file, the median start in microseconds and the median of
 * its difference to the bare start of the same round:
 *   RC<TAB>median<TAB>added
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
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

/* One start of bash with the rc file; its wall time in microseconds. */
static double start_once(const char *bash, const char *rc) {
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
        if (poll(&fd, 1, 10000) <= 0)
            break;
        if (read(master, buffer, sizeof buffer) <= 0)
            break; /* EIO: nothing has the terminal open any more */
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

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: shellstart ROUNDS BASH BARE_RC [RC...]\n");
        return 2;
    }
    int rounds = atoi(argv[1]);
    const char *bash = argv[2];
    char **rcs = argv + 3;
    int configs = argc - 3;
    if (rounds < 1)
        return 2;
    double *times = calloc((size_t)(rounds * configs), sizeof *times);
    double *column = calloc((size_t)rounds, sizeof *column);
    if (times == NULL || column == NULL)
        die("calloc");
    for (int i = 0; i < configs; i++) /* warm the caches */
        start_once(bash, rcs[i]);
    for (int round = 0; round < rounds; round++)
        for (int k = 0; k < configs; k++) {
            int i = (k + round) % configs;
            times[round * configs + i] = start_once(bash, rcs[i]);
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
