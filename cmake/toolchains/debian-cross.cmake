# What the per-architecture toolchain files share: each is named for Debian's
# name of its architecture and includes this file, which takes the triplet of
# Debian's cross compilers (g++-TRIPLET) and the emulator from that row of
# packaging/release-architectures through its reader, tools/architectures.bash
# (which says why the tests need no QEMU_LD_PREFIX for most), and so needs bash.
# Where this machine cannot run the target's programs, SYSGLINT_QEMU is the
# static qemu-user the tests then run under: the dynamic one would itself load
# the tests' LD_PRELOAD libraries, and say so on standard error.
get_filename_component(arch "${CMAKE_PARENT_LIST_FILE}" NAME_WE)
find_program(SYSGLINT_BASH bash REQUIRED)
execute_process(
    COMMAND "${SYSGLINT_BASH}" -c [[. "$1" &&
            echo "${arch_triplet[$2]};${arch_qemu[$2]:+qemu-${arch_qemu[$2]}-static}"]]
        - "${CMAKE_CURRENT_LIST_DIR}/../../tools/architectures.bash" "${arch}"
    OUTPUT_VARIABLE row
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT row MATCHES "^([^;]+);(.*)$")
    message(FATAL_ERROR "${CMAKE_PARENT_LIST_FILE}: tools/architectures.bash gives no row of ${arch}")
endif()
set(SYSGLINT_TRIPLET "${CMAKE_MATCH_1}")
set(SYSGLINT_QEMU "${CMAKE_MATCH_2}")
set(CMAKE_SYSTEM_NAME Linux)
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
