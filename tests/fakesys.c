// Test-only preload library: makes the system services that no fixture can
// change fail, or answer what a test asks for. The sandbox loads it into the
// program under test when a case sets any of these variables:
//
//   FAKESYS_FAIL=gethostname,uname,sysinfo   these calls fail with EFAULT
//   FAKESYS_SYSNAME=Linux FAKESYS_RELEASE=6.1.0   what uname reports
//   FAKESYS_PROCS=123                        the process count sysinfo reports
//   FAKESYS_HOST_NAME_MAX=-1                 what sysconf(_SC_HOST_NAME_MAX) says
//   FAKESYS_PW_FIELDS_NULL=name,shell        these fields of the password entry are null
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

static int listed(const char *variable, const char *word) {
    const char *list = getenv(variable);
    const size_t length = strlen(word);
    while (list != NULL && *list != '\0') {
        if (strncmp(list, word, length) == 0 && (list[length] == ',' || list[length] == '\0'))
            return 1;
        list = strchr(list, ',');
        if (list != NULL)
            list++;
    }
    return 0;
}

static void *next(const char *symbol) { return dlsym(RTLD_NEXT, symbol); }

int gethostname(char *name, size_t length) {
    if (listed("FAKESYS_FAIL", "gethostname")) {
        errno = EFAULT;
        return -1;
    }
    int (*real)(char *, size_t) = (int (*)(char *, size_t))next("gethostname");
    return real(name, length);
}

// A fortified build where the compiler cannot prove the length fits (clang
// with glibc 2.40 and later) calls this checking entry point instead.
int __gethostname_chk(char *name, size_t length, size_t buffer_size) {
    if (length > buffer_size)
        abort();
    return gethostname(name, length);
}

static void copyField(char *field, size_t size, const char *value) {
    strncpy(field, value, size - 1);
    field[size - 1] = '\0';
}

int uname(struct utsname *u) {
    if (listed("FAKESYS_FAIL", "uname")) {
        errno = EFAULT;
        return -1;
    }
    int (*real)(struct utsname *) = (int (*)(struct utsname *))next("uname");
    const int result = real(u);
    const char *sysname = getenv("FAKESYS_SYSNAME");
    const char *release = getenv("FAKESYS_RELEASE");
    if (result == 0 && sysname != NULL)
        copyField(u->sysname, sizeof u->sysname, sysname);
    if (result == 0 && release != NULL)
        copyField(u->release, sizeof u->release, release);
    return result;
}

int sysinfo(struct sysinfo *info) {
    if (listed("FAKESYS_FAIL", "sysinfo")) {
        errno = EFAULT;
        return -1;
    }
    int (*real)(struct sysinfo *) = (int (*)(struct sysinfo *))next("sysinfo");
    const int result = real(info);
    const char *procs = getenv("FAKESYS_PROCS");
    if (result == 0 && procs != NULL)
        info->procs = (unsigned short)strtoul(procs, NULL, 10);
    return result;
}

long sysconf(int name) {
    const char *limit = getenv("FAKESYS_HOST_NAME_MAX");
    if (name == _SC_HOST_NAME_MAX && limit != NULL)
        return strtol(limit, NULL, 10);
    long (*real)(int) = (long (*)(int))next("sysconf");
    return real(name);
}

struct passwd *getpwuid(uid_t uid) {
    static struct passwd altered;
    struct passwd *(*real)(uid_t) = (struct passwd * (*)(uid_t)) next("getpwuid");
    struct passwd *entry = real(uid);
    if (entry == NULL || getenv("FAKESYS_PW_FIELDS_NULL") == NULL)
        return entry;
    altered = *entry;
    if (listed("FAKESYS_PW_FIELDS_NULL", "name"))
        altered.pw_name = NULL;
    if (listed("FAKESYS_PW_FIELDS_NULL", "shell"))
        altered.pw_shell = NULL;
    return &altered;
}
