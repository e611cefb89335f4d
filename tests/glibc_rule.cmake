# The C library rule (cmake/GlibcNeeded.cmake) on readelf's output, a case a
# row: releases compare as version numbers, a file's own version definitions
# and other libraries' versions do not count, GLIBC_ABI_DT_RELR needs 2.36,
# and what earlier files of a list needed carries over whichever comes last.
#
#   cmake -P glibc_rule.cmake
cmake_minimum_required(VERSION 3.18)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/GlibcNeeded.cmake")

# What `readelf --version-info --wide` shows of a file that defines the
# versions DEFINES and needs NEEDS (lists, split at commas).
function(readelf_output variable defines needs)
    set(text "Version symbols section '.gnu.version' contains 4 entries:\n")
    if(NOT defines STREQUAL "")
        string(REPLACE "," ";" defines "${defines}")
        string(APPEND text "\nVersion definition section '.gnu.version_d' contains 2 entries:\n"
            "  000000: Rev: 1  Flags: BASE  Index: 1  Cnt: 1  Name: libsample.so.1\n")
        foreach(name IN LISTS defines)
            string(APPEND text "  0x001c: Rev: 1  Flags: none  Index: 2  Cnt: 1  Name: ${name}\n")
        endforeach()
    endif()
    if(NOT needs STREQUAL "")
        string(REPLACE "," ";" needs "${needs}")
        string(APPEND text "\nVersion needs section '.gnu.version_r' contains 1 entry:\n"
            "  000000: Version: 1  File: libc.so.6  Cnt: 2\n")
        foreach(name IN LISTS needs)
            string(APPEND text "  0x0010:   Name: ${name}  Flags: none  Version: 3\n")
        endforeach()
    endif()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# name | defines | needs | the release needed | what earlier files needed
set(cases
    "versions compare as numbers||GLIBC_2.9,GLIBC_2.17,GLIBC_2.2.5|2.17|"
    "packed relocations need 2.36||GLIBC_2.34,GLIBC_ABI_DT_RELR|2.36|"
    "a newer symbol than packed relocations||GLIBC_ABI_DT_RELR,GLIBC_2.38|2.38|"
    "the file's own definitions do not count|GLIBC_2.99|GLIBC_2.17|2.17|"
    "other libraries' versions do not count||LIBSELINUX_1.0,GLIBC_2.3|2.3|"
    "no version needs|GLIBC_2.2.5|||"
    "an earlier file's newer need stays||GLIBC_2.17,GLIBC_2.9|2.36|2.36"
    "an earlier file's older need gives way||GLIBC_2.34|2.34|2.17"
    "an earlier need where this file needs none|GLIBC_2.2.5||2.31|2.31")
set(failures "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}|")
    list(GET fields 0 name)
    list(GET fields 1 defines)
    list(GET fields 2 needs)
    list(GET fields 3 expected)
    list(GET fields 4 earlier)
    readelf_output(info "${defines}" "${needs}")
    sysglint_glibc_needs(needed "${name}" "${info}" ${earlier})
    if(NOT needed STREQUAL expected)
        string(APPEND failures "\n  ${name}: needs '${needed}', expected '${expected}'")
    endif()
endforeach()
# Over a list of files, by a readelf that shows each file's saved output: the
# newest need wins wherever in the list it stands.
set(scratch "${CMAKE_CURRENT_BINARY_DIR}/glibc_rule")
file(MAKE_DIRECTORY "${scratch}")
file(WRITE "${scratch}/readelf" "#!/bin/sh\ncat \"$3\"\n")
execute_process(COMMAND chmod +x "${scratch}/readelf")
readelf_output(info "" "GLIBC_2.17")
file(WRITE "${scratch}/older" "${info}")
readelf_output(info "" "GLIBC_2.34,GLIBC_ABI_DT_RELR")
file(WRITE "${scratch}/newer" "${info}")
foreach(order IN ITEMS "older;newer" "newer;older")
    set(files "")
    foreach(name IN LISTS order)
        list(APPEND files "${scratch}/${name}")
    endforeach()
    sysglint_glibc_needed(needed "${scratch}/readelf" ${files})
    if(NOT needed STREQUAL "2.36")
        string(APPEND failures "\n  files ${order}: need '${needed}', expected '2.36'")
    endif()
endforeach()
file(REMOVE_RECURSE "${scratch}")

if(failures)
    message(FATAL_ERROR "the C library rule:${failures}")
endif()
