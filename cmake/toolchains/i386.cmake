# Cross build for Debian's i386: 32-bit x86; the build machine runs its programs itself.
set(SYSGLINT_TRIPLET i686-linux-gnu)
set(SYSGLINT_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
