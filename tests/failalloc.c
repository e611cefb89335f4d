// Test-only preload library: makes exactly one heap allocation of the program
// under test fail, the N-th counted one (FAILALLOC_NTH=N; 0 fails none), as if
// memory had run out at that moment. malloc, calloc, realloc and the aligned
// allocators are counted; operator new and strdup come through them (but in
// a sanitizer build, whose runtime supplies both itself past this library, so
// that there the sweep reaches fewer allocations). Only allocations made while
// main runs count: what the C library or a coverage or sanitizer runtime
// allocates at exit is not the program's to handle.
//
// At exit it writes "allocations=C failed=F" to the descriptor named by
// FAILALLOC_REPORT_FD, so that a sweep knows when N has passed the last
// allocation a run makes.
//
// Before counting starts it makes one password-database lookup of its own:
// glibc 2.36 crashes when certain allocations of the first lookup in a process
// fail (while it loads its name-service configuration), a fault outside the
// programs that would hide theirs. The programs' own lookups are swept.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pwd.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void *(*real_malloc)(size_t);
static void *(*real_calloc)(size_t, size_t);
static void *(*real_realloc)(void *, size_t);
static void (*real_free)(void *);
static int (*real_posix_memalign)(void **, size_t, size_t);
static void *(*real_aligned_alloc)(size_t, size_t);
static void *(*real_memalign)(size_t, size_t);

// dlsym itself may allocate while the real allocator is being looked up; those
// few blocks come from here and are never released.
static _Alignas(max_align_t) unsigned char bootstrap[8192];
static size_t bootstrap_used;
static int resolving;

static long long failing_at;  // the allocation to fail, counted from 1
static long long counted;
static long long failed;
static int counting;

static void *from_bootstrap(size_t size) {
    const size_t step = (size + sizeof(max_align_t) - 1) / sizeof(max_align_t) * sizeof(max_align_t);
    if (step > sizeof bootstrap - bootstrap_used)
        return NULL;
    void *block = bootstrap + bootstrap_used;
    bootstrap_used += step;
    return block;
}

static int in_bootstrap(const void *block) {
    const unsigned char *byte = (const unsigned char *)block;
    return byte >= bootstrap && byte < bootstrap + sizeof bootstrap;
}

static void resolve(void) {
    resolving = 1;
    real_malloc = (void *(*)(size_t))dlsym(RTLD_NEXT, "malloc");
    real_calloc = (void *(*)(size_t, size_t))dlsym(RTLD_NEXT, "calloc");
    real_realloc = (void *(*)(void *, size_t))dlsym(RTLD_NEXT, "realloc");
    real_free = (void (*)(void *))dlsym(RTLD_NEXT, "free");
    real_posix_memalign = (int (*)(void **, size_t, size_t))dlsym(RTLD_NEXT, "posix_memalign");
    real_aligned_alloc = (void *(*)(size_t, size_t))dlsym(RTLD_NEXT, "aligned_alloc");
    real_memalign = (void *(*)(size_t, size_t))dlsym(RTLD_NEXT, "memalign");
    resolving = 0;
}

// Whether this allocation is the one to fail.
static int fails_now(void) {
    if (!counting)
        return 0;
    ++counted;
    if (counted != failing_at)
        return 0;
    ++failed;
    errno = ENOMEM;
    return 1;
}

void *malloc(size_t size) {
    if (real_malloc == NULL) {
        if (resolving)
            return from_bootstrap(size);
        resolve();
    }
    return fails_now() ? NULL : real_malloc(size);
}

void *calloc(size_t count, size_t size) {
    if (real_calloc == NULL) {
        if (resolving) {
            if (size != 0 && count > SIZE_MAX / size)
                return NULL;
            return from_bootstrap(count * size);  // static, so already zero
        }
        resolve();
    }
    return fails_now() ? NULL : real_calloc(count, size);
}

void *realloc(void *block, size_t size) {
    if (real_realloc == NULL)
        resolve();
    if (in_bootstrap(block)) {
        void *moved = malloc(size);
        if (moved != NULL)
            memcpy(moved, block, size);  // reads at most the bootstrap's end
        return moved;
    }
    return fails_now() ? NULL : real_realloc(block, size);
}

void free(void *block) {
    if (block == NULL || in_bootstrap(block))
        return;
    if (real_free == NULL)
        resolve();
    real_free(block);
}

int posix_memalign(void **block, size_t alignment, size_t size) {
    if (real_posix_memalign == NULL)
        resolve();
    return fails_now() ? ENOMEM : real_posix_memalign(block, alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size) {
    if (real_aligned_alloc == NULL)
        resolve();
    return fails_now() ? NULL : real_aligned_alloc(alignment, size);
}

void *memalign(size_t alignment, size_t size) {
    if (real_memalign == NULL)
        resolve();
    return fails_now() ? NULL : real_memalign(alignment, size);
}

// Counting starts just before main and ends when it returns.
static void start_counting(void) {
    if (real_malloc == NULL)
        resolve();
    const char *nth = getenv("FAILALLOC_NTH");
    failing_at = nth != NULL ? strtoll(nth, NULL, 10) : 0;
    (void)getpwuid(getuid());
    counting = 1;
}

// The program's start-up calls __libc_start_main through its dynamic linking,
// which lets this library hand it a main of its own that wraps the program's.
#if defined(__powerpc__) && defined(__GLIBC__)
// On POWER, glibc passes main, with the auxiliary vector as a fourth
// argument, inside a structure of start-up addresses.
typedef int (*main_function)(int, char **, char **, void *);
struct startup_info {
    void *sda_base;
    main_function main;
    main_function init;
    void (*fini)(void);
};
typedef int (*start_function)(int, char **, char **, void *, void (*)(void), struct startup_info *, char **);

static main_function program_main;
static struct startup_info counted_startup;

static int counted_main(int argc, char **argv, char **envp, void *auxv) {
    start_counting();
    const int status = program_main(argc, argv, envp, auxv);
    counting = 0;
    return status;
}

int __libc_start_main(
    int argc, char **argv, char **envp, void *auxv, void (*rtld_fini)(void), struct startup_info *startup,
    char **stack_on_entry
) {
    const start_function real = (start_function)dlsym(RTLD_NEXT, "__libc_start_main");
    program_main = startup->main;
    counted_startup = *startup;
    counted_startup.main = counted_main;
    return real(argc, argv, envp, auxv, rtld_fini, &counted_startup, stack_on_entry);
}
#else
typedef int (*main_function)(int, char **, char **);
typedef int (*start_function)(main_function, int, char **, void (*)(void), void (*)(void), void (*)(void), void *);

static main_function program_main;

static int counted_main(int argc, char **argv, char **envp) {
    start_counting();
    const int status = program_main(argc, argv, envp);
    counting = 0;
    return status;
}

// musl's start-up passes the first six alone; the seventh is then whatever
// stands there, handed on and never read.
int __libc_start_main(
    main_function main, int argc, char **argv, void (*init)(void), void (*fini)(void), void (*rtld_fini)(void),
    void *stack_end
) {
    const start_function real = (start_function)dlsym(RTLD_NEXT, "__libc_start_main");
    program_main = main;
    return real(counted_main, argc, argv, init, fini, rtld_fini, stack_end);
}
#endif

static void put_number(char **at, long long number) {
    char digits[24];
    int length = 0;
    do {
        digits[length++] = (char)('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (length > 0)
        *(*at)++ = digits[--length];
}

__attribute__((destructor)) static void report(void) {
    counting = 0;
    const char *fd_text = getenv("FAILALLOC_REPORT_FD");
    if (fd_text == NULL)
        return;
    char line[80];
    char *at = line;
    memcpy(at, "allocations=", 12);
    at += 12;
    put_number(&at, counted);
    memcpy(at, " failed=", 8);
    at += 8;
    put_number(&at, failed);
    *at++ = '\n';
    (void)!write(atoi(fd_text), line, (size_t)(at - line));
}
