# Cross build for Debian's ppc64el (debian-cross.cmake), with CMake's name of its processor.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
