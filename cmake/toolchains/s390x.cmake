# Cross build for Debian's s390x: IBM Z, big-endian.
set(SYSGLINT_TRIPLET s390x-linux-gnu)
set(SYSGLINT_PROCESSOR s390x)
set(SYSGLINT_QEMU qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
