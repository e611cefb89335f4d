# Cross build for Debian's arm64: 64-bit ARM (Raspberry Pi 3 and later on a 64-bit system).
set(SYSGLINT_TRIPLET aarch64-linux-gnu)
set(SYSGLINT_PROCESSOR aarch64)
set(SYSGLINT_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
