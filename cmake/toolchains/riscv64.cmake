# Cross build for riscv64, as debian-cross.cmake says. Debian 12 has no riscv64
# packages: the cross-riscv64 presets take the cross compilers' own libraries
# (tools/architectures.bash says how) and build GoogleTest from Debian's sources.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
