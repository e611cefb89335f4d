# Cross build for Debian's ppc64el: 64-bit little-endian POWER.
set(SYSGLINT_TRIPLET powerpc64le-linux-gnu)
set(SYSGLINT_PROCESSOR ppc64le)
set(SYSGLINT_QEMU qemu-ppc64le-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
