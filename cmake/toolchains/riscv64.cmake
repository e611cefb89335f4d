# Cross build for riscv64: 64-bit RISC-V. Debian 12 has no riscv64 packages, so
# the C and C++ libraries are those of the cross compilers under
# /usr/riscv64-linux-gnu, where qemu finds them through QEMU_LD_PREFIX, and the
# cross-riscv64 preset builds GoogleTest from Debian's sources.
set(SYSGLINT_TRIPLET riscv64-linux-gnu)
set(SYSGLINT_PROCESSOR riscv64)
set(SYSGLINT_QEMU qemu-riscv64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
