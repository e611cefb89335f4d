# Included by CPack before it makes each package: the time stamps, the
# components of each kind of package, and the Debian package's dependencies.
include("${CMAKE_CURRENT_LIST_DIR}/PackageEpoch.cmake")

if(CPACK_GENERATOR STREQUAL "External")
    # The tarball (cmake/Tarball.cmake) holds what a plain install puts in place.
    set(CPACK_MONOLITHIC_INSTALL ON)
elseif(CPACK_GENERATOR STREQUAL "RPM")
    set(CPACK_COMPONENTS_ALL Unspecified rpm_doc)
elseif(CPACK_GENERATOR STREQUAL "DEB")
    # The C library as new as the programs need, read from the programs: an
    # older one would install them, and their loader would refuse to start
    # them. (rpm reads every version need itself.)
    include("${CMAKE_CURRENT_LIST_DIR}/GlibcNeeded.cmake")
    sysglint_glibc_needed(glibc "${CPACK_SYSGLINT_READELF}" ${CPACK_SYSGLINT_PROGRAMS})
    set(depends "")
    if(NOT glibc STREQUAL "")
        list(APPEND depends "libc6 (>= ${glibc})")
    endif()
    if(CPACK_DEBIAN_PACKAGE_DEPENDS)
        list(APPEND depends "${CPACK_DEBIAN_PACKAGE_DEPENDS}")
    endif()
    # The other libraries, by dpkg-shlibdeps as CPack would run it, but for the
    # C library: CPack would add its libc6 after the one above, at the version
    # of the symbols alone.
    if(CPACK_SYSGLINT_SHLIBDEPS)
        find_program(SYSGLINT_DPKG_SHLIBDEPS dpkg-shlibdeps)
        if(SYSGLINT_DPKG_SHLIBDEPS)
            # It runs where a debian/control is, and only reads it.
            execute_process(
                COMMAND "${SYSGLINT_DPKG_SHLIBDEPS}" --ignore-missing-info -xlibc6 -O ${CPACK_SYSGLINT_PROGRAMS}
                WORKING_DIRECTORY "${CPACK_SYSGLINT_SOURCE_DIR}"
                OUTPUT_VARIABLE shlibs RESULT_VARIABLE status ERROR_VARIABLE error OUTPUT_STRIP_TRAILING_WHITESPACE)
            if(NOT status EQUAL 0)
                message(FATAL_ERROR "dpkg-shlibdeps failed: ${error}")
            endif()
            if(shlibs MATCHES "shlibs:Depends=([^\n]+)")
                list(APPEND depends "${CMAKE_MATCH_1}")
            endif()
        else()
            message("The Debian package names the C library alone: dpkg-shlibdeps (dpkg-dev) is missing.")
        endif()
    endif()
    list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()
