/* Times what a line in ~/.bashrc adds to the start of an interactive bash
 * (bench/shell-start runs it): starts `bash --noprofile --rcfile RC -i` on a
 * pseudo-terminal of its own, with "exit" typed before it starts, and times it
 * from fork to exit, output read as a terminal would until nothing has the
 * terminal open.
 *
 *   shellstart BASH RC...              one start with each RC in turn, its
 *                                      microseconds printed one a line
 *   shellstart --transcript BASH RC    one start, what the terminal received
 *                                      written to standard output
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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

int main(int argc, char **argv) {
    if (argc == 4 && strcmp(argv[1], "--transcript") == 0) {
        start_once(argv[2], argv[3], STDOUT_FILENO);
        return 0;
    }
    if (argc < 3) {
        fprintf(stderr, "usage: shellstart BASH RC...\n       shellstart --transcript BASH RC\n");
        return 2;
    }
    for (int i = 2; i < argc; i++)
        printf("%.0f\n", start_once(argv[1], argv[i], -1));
    return 0;
}
