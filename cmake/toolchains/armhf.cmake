# Cross build for Debian's armhf: 32-bit ARM with hardware floating point (Raspberry Pi OS).
set(SYSGLINT_TRIPLET arm-linux-gnueabihf)
set(SYSGLINT_PROCESSOR armv7)
set(SYSGLINT_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
