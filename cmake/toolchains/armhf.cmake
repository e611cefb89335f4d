# Cross build for Debian's armhf (debian-cross.cmake), with CMake's name of its processor.
set(CMAKE_SYSTEM_PROCESSOR armv7)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
