# Fails where the cross presets and their toolchain files disagree with the
# release architectures (packaging/release-architectures), as the scripts read
# them through tools/architectures.bash, asked with BASH: a toolchain file and
# a cross preset, with its build, test and workflow presets, for every
# architecture but amd64, the machine the presets build on, in the list's
# order, and for no other; the toolchain file, included, giving the list's
# compiler and emulator; where Debian 12 has no multiarch packages of it, no
# .deb; and the test preset's QEMU_LD_PREFIX the scripts' one. A fault names
# the list's row where it has one.
#
#   cmake -DSOURCE_DIR=DIR -DBASH=PATH -P release_architectures.cmake
cmake_minimum_required(VERSION 3.19)  # string(JSON)
if(NOT DEFINED SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
file(READ "${SOURCE_DIR}/CMakePresets.json" presets)

# The list as the scripts read it, from tools/architectures.bash: list, Debian's
# names in order, and by name list_<arch>_<column>.
if(NOT BASH)
    message(FATAL_ERROR "no bash to read tools/architectures.bash with (BASH='${BASH}')")
endif()
execute_process(
    COMMAND "${BASH}" -c [[. "$1" && for arch in "${release_arches[@]}"; do
            printf '%s|' "$arch" "${arch_triplet[$arch]}" "${arch_qemu[$arch]}" "${arch_multiarch[$arch]}"
            echo "${arch_qemu_ld_prefix[$arch]}"
        done]]
        sh "${SOURCE_DIR}/tools/architectures.bash"
    OUTPUT_VARIABLE rows
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "tools/architectures.bash failed: ${status}")
endif()
string(REGEX MATCHALL "[^\n]+" rows "${rows}")
set(list "")
foreach(row IN LISTS rows)
    string(REPLACE "|" ";" row "${row}")
    list(POP_FRONT row arch)
    list(APPEND list "${arch}")
    foreach(column TRIPLET QEMU MULTIARCH QEMU_LD_PREFIX)
        list(POP_FRONT row list_${arch}_${column})
    endforeach()
endforeach()
# Each row's line, for the messages.
file(STRINGS "${SOURCE_DIR}/packaging/release-architectures" lines)
set(number 0)
foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^([^# ]+) ")
        set(list_${CMAKE_MATCH_1}_LINE ${number})
    endif()
endforeach()

set(problems "")
macro(problem text)
    string(APPEND problems "\n  ${text}")
endmacro()

# The presets of one kind, by name: <kind>_names, and <kind>_<name> its JSON.
function(read_presets kind)
    set(names "")
    string(JSON count LENGTH "${presets}" ${kind})
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        string(JSON preset GET "${presets}" ${kind} ${index})
        string(JSON name GET "${preset}" name)
        list(APPEND names "${name}")
        set(${kind}_${name} "${preset}" PARENT_SCOPE)
    endforeach()
    set(${kind}_names "${names}" PARENT_SCOPE)
endfunction()
foreach(kind configurePresets buildPresets testPresets workflowPresets)
    read_presets(${kind})
endforeach()

# A member of a preset's object (cacheVariables, environment), empty where
# it has none.
function(member variable preset object key)
    string(JSON value ERROR_VARIABLE missing GET "${preset}" ${object} ${key})
    if(missing)
        set(value "")
    endif()
    set(${variable} "${value}" PARENT_SCOPE)
endfunction()

# The compiler and emulator that cmake/toolchains/<arch>.cmake sets: compiler, emulator.
function(toolchain_of arch)
    include("${SOURCE_DIR}/cmake/toolchains/${arch}.cmake")
    set(compiler "${CMAKE_CXX_COMPILER}" PARENT_SCOPE)
    set(emulator "${SYSGLINT_QEMU}" PARENT_SCOPE)
endfunction()

set(crossed "")
foreach(name IN LISTS configurePresets_names)
    if(name MATCHES "^cross-(.+)$")
        list(APPEND crossed "${CMAKE_MATCH_1}")
    endif()
endforeach()
set(expected ${list})
list(REMOVE_ITEM expected amd64)
foreach(arch IN LISTS crossed)
    if(NOT arch IN_LIST expected)
        problem("CMakePresets.json: cross-${arch}, for an architecture without a row in packaging/release-architectures")
    endif()
endforeach()

foreach(arch IN LISTS expected)
    set(row "packaging/release-architectures:${list_${arch}_LINE}: the row of ${arch}")
    if(NOT EXISTS "${SOURCE_DIR}/cmake/toolchains/${arch}.cmake")
        problem("${row} has no toolchain file cmake/toolchains/${arch}.cmake")
    endif()
    set(preset cross-${arch})
    if(NOT preset IN_LIST configurePresets_names)
        problem("${row} has no configure preset ${preset} in CMakePresets.json")
        continue()
    endif()
    foreach(kind buildPresets testPresets workflowPresets)
        if(NOT preset IN_LIST ${kind}_names)
            problem("${preset}: no ${kind} entry")
        endif()
    endforeach()

    set(configure "${configurePresets_${preset}}")
    string(JSON toolchain ERROR_VARIABLE missing GET "${configure}" toolchainFile)
    if(NOT toolchain STREQUAL "\${sourceDir}/cmake/toolchains/${arch}.cmake")
        problem("${preset}: its toolchain file is ${toolchain}, not cmake/toolchains/${arch}.cmake")
        continue()
    endif()
    if(NOT EXISTS "${SOURCE_DIR}/cmake/toolchains/${arch}.cmake")
        continue()
    endif()
    toolchain_of(${arch})
    set(triplet "${list_${arch}_TRIPLET}")
    if(NOT compiler STREQUAL "${triplet}-g++")
        problem("cmake/toolchains/${arch}.cmake: compiler '${compiler}', the list's triplet '${triplet}'")
    endif()
    set(listed "")
    if(list_${arch}_QEMU)
        set(listed "qemu-${list_${arch}_QEMU}-static")
    endif()
    if(NOT emulator STREQUAL listed)
        problem("cmake/toolchains/${arch}.cmake: emulator '${emulator}', the list's '${listed}'")
    endif()

    member(package "${configure}" cacheVariables SYSGLINT_DEBIAN_PACKAGE)
    set(prefix "")
    if(preset IN_LIST testPresets_names)
        member(prefix "${testPresets_${preset}}" environment QEMU_LD_PREFIX)
    endif()
    if(list_${arch}_MULTIARCH STREQUAL "yes")
        set(want_package "")
    else()
        set(want_package OFF)
    endif()
    if(NOT package STREQUAL want_package)
        problem("${preset}: SYSGLINT_DEBIAN_PACKAGE '${package}', for multiarch ${list_${arch}_MULTIARCH} '${want_package}'")
    endif()
    set(want_prefix "${list_${arch}_QEMU_LD_PREFIX}")
    if(NOT prefix STREQUAL want_prefix)
        problem("${preset}: QEMU_LD_PREFIX '${prefix}', tools/architectures.bash's '${want_prefix}'")
    endif()
endforeach()

file(GLOB toolchains RELATIVE "${SOURCE_DIR}/cmake/toolchains" "${SOURCE_DIR}/cmake/toolchains/*.cmake")
foreach(file IN LISTS toolchains)
    string(REGEX REPLACE "\\.cmake$" "" arch "${file}")
    if(NOT arch STREQUAL "debian-cross" AND NOT arch IN_LIST expected)
        problem("cmake/toolchains/${file}: not an architecture of the list")
    endif()
endforeach()

# With a preset for each architecture and none more, they stand in the list's order.
if(problems STREQUAL "" AND NOT crossed STREQUAL expected)
    list(JOIN crossed " " have)
    list(JOIN expected " " want)
    problem("CMakePresets.json: the cross presets stand in the order ${have}, the list's is ${want}")
endif()
if(problems)
    message(FATAL_ERROR "the cross presets disagree with the release architectures:${problems}")
endif()
list(JOIN expected " " names)
message(STATUS "cross presets and toolchain files agree with the list: ${names}")
