# Cross build for Debian's i386 (debian-cross.cmake), with CMake's name of its processor.
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
