# What the per-architecture toolchain files share: Debian's cross compilers
# (package g++-TRIPLET), and for the tests the target's C library, C++ library
# and GoogleTest as multiarch packages (libc6:ARCH, libstdc++6:ARCH,
# libgtest-dev:ARCH), found where Debian puts them. Each file sets
# SYSGLINT_TRIPLET (the GNU triplet of the compilers), SYSGLINT_PROCESSOR and,
# where this machine cannot run the target's programs itself, SYSGLINT_QEMU:
# the tests then run under that qemu-user-static emulator. The static one: the
# dynamically linked qemu-user would itself load the target's LD_PRELOAD
# libraries of the tests, and say so on standard error. No QEMU_LD_PREFIX
# where the target's C library is a multiarch package: the emulator would then
# load the cross compiler's copies of the libraries instead, and the test
# program abort (on s390x "stack smashing detected").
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
