# Fails when a package declares another C library than its programs need:
# the release the programs need by the rule of cmake/GlibcNeeded.cmake,
# against the package's own dependency (a .deb's libc6 in Depends, which it
# must name once, an .rpm's requirements of glibc's libraries,
# libc.so.6(GLIBC_...) and the like, read by the same rule). With an older
# one the system installs the programs, and then their loader refuses to
# start them; a newer one keeps them off systems they run on.
#
#   cmake -DPACKAGE=FILE -DREADELF=readelf -DSCRATCH_DIR=DIR -P package_libc.cmake
foreach(variable PACKAGE READELF SCRATCH_DIR)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/GlibcNeeded.cmake")

function(run output)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "${command} failed: ${err}")
    endif()
    set(${output} "${out}" PARENT_SCOPE)
endfunction()

get_filename_component(PACKAGE "${PACKAGE}" ABSOLUTE)
get_filename_component(name "${PACKAGE}" NAME)
file(REMOVE_RECURSE "${SCRATCH_DIR}")
file(MAKE_DIRECTORY "${SCRATCH_DIR}")
set(declared "")
if(name MATCHES "\\.deb$")
    run(ignored dpkg-deb -x "${PACKAGE}" "${SCRATCH_DIR}")
    run(depends dpkg-deb --field "${PACKAGE}" Depends)
    string(STRIP "${depends}" depends)
    set(field "Depends: ${depends}")
    # Every clause that names libc6, alternatives too, must be the one
    # "libc6 (>= VERSION)".
    string(REGEX REPLACE "[,|]" ";" clauses "${depends}")
    set(libc_clauses "")
    foreach(clause IN LISTS clauses)
        string(STRIP "${clause}" clause)
        if(clause MATCHES "^libc6([ :(]|$)")
            list(APPEND libc_clauses "${clause}")
        endif()
    endforeach()
    list(LENGTH libc_clauses count)
    if(count GREATER 1)
        message(FATAL_ERROR "${name} names libc6 ${count} times (${field})")
    endif()
    if(libc_clauses MATCHES "^libc6 \\(>= ([0-9.]+)\\)$")
        set(declared "${CMAKE_MATCH_1}")
    elseif(count EQUAL 1)
        message(FATAL_ERROR "${name}: its libc6 is not \"libc6 (>= VERSION)\" (${field})")
    endif()
elseif(name MATCHES "\\.rpm$")
    # CMake's tar reads an RPM's payload.
    execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${PACKAGE}" WORKING_DIRECTORY "${SCRATCH_DIR}"
        RESULT_VARIABLE status ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cannot unpack ${PACKAGE}: ${err}")
    endif()
    run(requires rpm -qp --requires "${PACKAGE}")
    # Any of glibc's libraries: on ppc64el the loader's ld64.so.2 has the newest.
    string(REGEX MATCHALL "[a-z0-9_.-]+\\.so\\.[0-9]+\\(GLIBC_[A-Z0-9_.]+\\)" clauses "${requires}")
    string(REPLACE "\n" ", " field "Requires: ${requires}")
    foreach(clause IN LISTS clauses)
        string(REGEX REPLACE ".*\\((GLIBC_[A-Z0-9_.]+)\\)" "\\1" need "${clause}")
        sysglint_glibc_release(version "${need}")
        if(NOT version STREQUAL "" AND (declared STREQUAL "" OR version VERSION_GREATER declared))
            set(declared "${version}")
        endif()
    endforeach()
else()
    message(FATAL_ERROR "${name} is neither a .deb nor an .rpm")
endif()

file(GLOB programs "${SCRATCH_DIR}/usr/bin/*")
if(programs STREQUAL "")
    message(FATAL_ERROR "${name} installs no programs in /usr/bin")
endif()
sysglint_glibc_needed(needed "${READELF}" ${programs})
file(REMOVE_RECURSE "${SCRATCH_DIR}")
if(needed STREQUAL "")
    message(FATAL_ERROR "${name}: its programs need no GLIBC_ version, so they are not glibc's programs")
endif()
if(declared STREQUAL "")
    message(FATAL_ERROR "${name}: its programs need glibc ${needed}, and it declares no C library (${field})")
endif()
if(NOT declared VERSION_EQUAL needed)
    message(FATAL_ERROR "${name}: its programs need glibc ${needed} (GLIBC_ version needs), "
        "but it declares ${declared} (${field})")
endif()
message(STATUS "${name}: needs GLIBC_${needed}, declares ${declared}")
