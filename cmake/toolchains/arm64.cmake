# Cross build for Debian's arm64 (debian-cross.cmake), with CMake's name of its processor.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
