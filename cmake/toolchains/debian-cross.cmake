# What the per-architecture toolchain files share. Each sets SYSGLINT_TRIPLET,
# that of Debian's cross compilers (g++-TRIPLET), SYSGLINT_PROCESSOR and, where
# this machine cannot run the target's programs, SYSGLINT_QEMU, the static
# qemu-user the tests then run under: the dynamic one would itself load the
# tests' LD_PRELOAD libraries, and say so on standard error. The tests find the
# target's C library, C++ library and GoogleTest as multiarch packages
# (libc6:ARCH, libstdc++6:ARCH, libgtest-dev:ARCH), and so need no
# QEMU_LD_PREFIX: with it the emulator would load the cross compiler's copies
# of the libraries instead, and the test program abort (on s390x "stack
# smashing detected").
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${SYSGLINT_PROCESSOR})
set(CMAKE_C_COMPILER ${SYSGLINT_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${SYSGLINT_TRIPLET}-g++)
# A build without the tests runs nothing of the target's and needs no emulator;
# the tests require it (tests/CMakeLists.txt).
if(SYSGLINT_QEMU)
    find_program(SYSGLINT_EMULATOR ${SYSGLINT_QEMU})
    if(SYSGLINT_EMULATOR)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${SYSGLINT_EMULATOR})
    endif()
endif()
