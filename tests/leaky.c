// What the programs must never do, for the runner's own test: the file it
// opens stays open at exit, and its output leaves in two writes. Both of the
// runner's checks must catch it.
#include <fcntl.h>
#include <unistd.h>

int main(void) {
    static const char first[] = "first\n";
    static const char second[] = "second\n";
    if (open("/etc/os-release", O_RDONLY) < 0)
        return 1;
    if (write(1, first, sizeof first - 1) < 0 || write(1, second, sizeof second - 1) < 0)
        return 1;
    return 0;
}
