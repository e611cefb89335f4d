# The GNU C library a program needs: the newest release among the GLIBC_
# versions readelf shows in its version needs, GLIBC_2.X being release 2.X and
# GLIBC_ABI_DT_RELR (packed relative relocations, which no symbol carries)
# release 2.36, which brought it. Every package's C library dependency and
# its check follow this one rule: CPack's .deb (PackageGenerator.cmake),
# debian/rules, tests/package_libc.cmake and the scripts through it.
#
#   include(GlibcNeeded.cmake), then
#     sysglint_glibc_release(<variable> <name>): the release of one version
#       name (GLIBC_2.17, GLIBC_ABI_DT_RELR); empty where it promises none
#     sysglint_glibc_needs(<variable> <file> <readelf's output> [<release>]):
#       the newest that output of `readelf --version-info` shows <file> needs,
#       or <release> where that is newer
#     sysglint_glibc_needed(<variable> <readelf> <file>...): the newest the
#       files need, by readelf; empty when they need none
#   cmake [-DREADELF=readelf] -DFILES=FILE[;FILE...] -P GlibcNeeded.cmake
#     prints the newest the files need (an empty line for none)

function(sysglint_glibc_release variable name)
    set(release "")
    if(name STREQUAL "GLIBC_ABI_DT_RELR")
        set(release 2.36)
    elseif(name MATCHES "^GLIBC_([0-9]+(\\.[0-9]+)*)$")
        set(release "${CMAKE_MATCH_1}")
    endif()
    set(${variable} "${release}" PARENT_SCOPE)
endfunction()

function(sysglint_glibc_needs variable file info)
    set(highest "${ARGN}")
    # Only the needs, not the versions the file defines itself.
    string(FIND "${info}" "Version needs section" needs)
    if(needs GREATER_EQUAL 0)
        string(SUBSTRING "${info}" ${needs} -1 info)
        string(REGEX MATCHALL "Name: GLIBC_[A-Z0-9_.]+" names "${info}")
    else()
        set(names "")
    endif()
    foreach(name IN LISTS names)
        string(REPLACE "Name: " "" name "${name}")
        sysglint_glibc_release(release "${name}")
        if(release STREQUAL "")
            message(FATAL_ERROR "${file} needs ${name}, which no release of the C library promises")
        endif()
        if(highest STREQUAL "" OR release VERSION_GREATER highest)
            set(highest "${release}")
        endif()
    endforeach()
    set(${variable} "${highest}" PARENT_SCOPE)
endfunction()

function(sysglint_glibc_needed variable readelf)
    set(highest "")
    foreach(file IN LISTS ARGN)
        execute_process(COMMAND "${readelf}" --version-info --wide "${file}"
            OUTPUT_VARIABLE info RESULT_VARIABLE status ERROR_VARIABLE error)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "${readelf} --version-info ${file} failed: ${error}")
        endif()
        sysglint_glibc_needs(highest "${file}" "${info}" "${highest}")
    endforeach()
    set(${variable} "${highest}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT DEFINED READELF)
        set(READELF readelf)
    endif()
    if("${FILES}" STREQUAL "")
        message(FATAL_ERROR "usage: cmake [-DREADELF=readelf] -DFILES=FILE[;FILE...] -P GlibcNeeded.cmake")
    endif()
    sysglint_glibc_needed(needed "${READELF}" ${FILES})
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${needed}")
endif()
