// The steps by which a process of the tests or the fuzz targets puts its own
// files over fixed paths: a mount namespace of its own whose mounts reach no
// other, then binds. A step that fails leaves errno telling why, for the
// caller to report its own way.
//
// The sandbox runner (tests/sandbox.cpp) and the fuzz targets
// (fuzz/harness.hpp) take these steps in the process itself, where the
// scripts run tools/with-fixtures. The runner works without root through a
// user namespace, as the case's user, whose capabilities an exec would drop;
// it binds whole folders over /etc and /proc, so that a case's file may be
// missing or a directory; and its child still redirects descriptors, counts
// its writes and sets limits before the program's exec. A fuzz target keeps
// its namespace for millions of inputs, each written to the bound file, with
// no process started per input.
//
// C library only, so that the compact edition's fuzz targets build under
// MemorySanitizer, which needs every C++ library instrumented.
#pragma once

#include <sched.h>
#include <sys/mount.h>

namespace private_mounts {

// A mount namespace of the calling process's own, with the namespaces of
// moreNamespaces (CLONE_NEWUTS, say) in the same call; the step that failed,
// or nullptr. Its mounts are made private: a new namespace keeps the
// propagation of the one it copies, and where / is shared (as systemd makes
// it) a bind made in the copy would show on the whole machine.
inline const char *enter(int moreNamespaces = 0) {
    if (unshare(CLONE_NEWNS | moreNamespaces) != 0)
        return "unshare";
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "make / private";
    return nullptr;
}

// Whether source is bound over target, a file over a file or a directory
// over a directory; recursive takes the mounts beneath source along.
inline bool bindOver(const char *source, const char *target, bool recursive = false) {
    const unsigned long flags = MS_BIND | (recursive ? MS_REC : 0UL);
    return mount(source, target, nullptr, flags, nullptr) == 0;
}

}  // namespace private_mounts
