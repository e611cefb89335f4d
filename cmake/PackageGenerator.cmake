# Included by CPack before it makes each package: the time stamps, the
# components of each kind of package, and the Debian package's C library.
include("${CMAKE_CURRENT_LIST_DIR}/PackageEpoch.cmake")

if(CPACK_GENERATOR STREQUAL "External")
    # The tarball (cmake/Tarball.cmake): what a plain install puts in place,
    # staged as one tree.
    set(CPACK_MONOLITHIC_INSTALL ON)
elseif(CPACK_GENERATOR STREQUAL "RPM")
    set(CPACK_COMPONENTS_ALL Unspecified rpm_doc)
elseif(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_COMPONENTS_ALL Unspecified package_doc)
    # The C library as new as the programs need, read from the programs: an
    # older one would install them, and their loader would refuse to start
    # them. (rpm reads every version need itself.)
    include("${CMAKE_CURRENT_LIST_DIR}/GlibcNeeded.cmake")
    sysglint_glibc_needed(glibc "${CPACK_SYSGLINT_READELF}" ${CPACK_SYSGLINT_PROGRAMS})
    if(NOT glibc STREQUAL "")
        if(CPACK_DEBIAN_PACKAGE_DEPENDS)
            string(PREPEND CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${glibc}), ")
        else()
            set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${glibc})")
        endif()
    endif()
endif()
