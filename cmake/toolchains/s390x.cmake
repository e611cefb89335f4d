# Cross build for Debian's s390x (debian-cross.cmake), with CMake's name of its processor.
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
