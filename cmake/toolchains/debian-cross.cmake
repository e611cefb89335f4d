# What the per-architecture toolchain files share: each is named for Debian's
# name of its architecture and includes this file, which takes that row's
# triplet and emulator from packaging/release-architectures through
# tools/architectures.bash (whose head says why no QEMU_LD_PREFIX where the
# target's libraries are multiarch packages), and so needs bash. Where this
# machine cannot run the target's programs, SYSGLINT_QEMU is the static
# qemu-user the tests then run under: the dynamic one would itself load the
# tests' LD_PRELOAD libraries, and say so on standard error.
get_filename_component(SYSGLINT_ARCH "${CMAKE_PARENT_LIST_FILE}" NAME_WE)
find_program(SYSGLINT_BASH bash REQUIRED)
execute_process(
    COMMAND "${SYSGLINT_BASH}" -c [=[
        . "$1" || exit
        if [[ -z ${arch_triplet[$2]} ]]; then
            echo "packaging/release-architectures has no row of $2" >&2
            exit 1
        fi
        echo "${arch_triplet[$2]};${arch_qemu[$2]}"]=]
        - "${CMAKE_CURRENT_LIST_DIR}/../../tools/architectures.bash" "${SYSGLINT_ARCH}"
    OUTPUT_VARIABLE row
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE problem
    ERROR_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CMAKE_PARENT_LIST_FILE}: ${problem} (bash: ${status})")
endif()
list(GET row 0 SYSGLINT_TRIPLET)
list(GET row 1 qemu)
set(SYSGLINT_QEMU "")
if(qemu)
    set(SYSGLINT_QEMU qemu-${qemu}-static)
endif()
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
