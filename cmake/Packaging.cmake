# Manual pages, and the packages and tarball that CPack makes from the install
# rules.

# --- Manual pages and package documents --------------------------------------

# sysglint_compressed(<list> <source> <copy>) appends to <list> the file to
# install for <source>: <copy>.gz where there is gzip, since Debian ships pages
# and documents compressed (man reads either form), and gzip -n leaves out the
# name and time stamp, so the same file gives the same bytes. Each compressed
# file goes into SYSGLINT_INSTALLED_BUILT_FROM with its source, for the
# install's check that nothing it takes is older than that (CMakeLists.txt).
find_program(SYSGLINT_GZIP gzip)
macro(sysglint_compressed list source copy)
    if(SYSGLINT_GZIP)
        add_custom_command(OUTPUT "${copy}.gz"
            COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${copy}"
            COMMAND "${SYSGLINT_GZIP}" -9nf "${copy}"
            DEPENDS "${source}"
            COMMENT "Compressing ${copy}"
            VERBATIM)
        list(APPEND ${list} "${copy}.gz")
        string(APPEND SYSGLINT_INSTALLED_BUILT_FROM "${copy}.gz|${source}\n")
    else()
        list(APPEND ${list} "${source}")
    endif()
endmacro()

set(pages sysglint.1)
if(TARGET sysglint_new)
    list(APPEND pages sysglint.new.1)
endif()
set(SYSGLINT_MAN_FILES "")
foreach(page IN LISTS pages)
    sysglint_compressed(SYSGLINT_MAN_FILES "${PROJECT_SOURCE_DIR}/man/${page}"
        "${PROJECT_BINARY_DIR}/man/${page}")
endforeach()
add_custom_target(sysglint_man ALL DEPENDS ${SYSGLINT_MAN_FILES})
install(FILES ${SYSGLINT_MAN_FILES} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# Debian wants the licence and a changelog of its own format in the package's
# documentation directory: those of the Debian source packaging, debian/. The
# README goes along, for the user who has the package and not the source.
# They go into the package alone: a plain install puts only the programs and
# their manual pages in place.
set(package_docs "")
foreach(document debian/changelog README.md)
    get_filename_component(name "${document}" NAME)
    sysglint_compressed(package_docs "${PROJECT_SOURCE_DIR}/${document}"
        "${PROJECT_BINARY_DIR}/package-doc/${name}")
endforeach()
add_custom_target(sysglint_package_doc ALL DEPENDS ${package_docs})
install(FILES "${PROJECT_SOURCE_DIR}/debian/copyright" ${package_docs}
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME}"
    COMPONENT package_doc EXCLUDE_FROM_ALL)
# An RPM package carries the licence as it is, where rpm's %license puts it,
# and the README among its documents.
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME}"
    COMPONENT rpm_doc EXCLUDE_FROM_ALL)
install(FILES "${PROJECT_SOURCE_DIR}/README.md"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME}"
    COMPONENT rpm_doc EXCLUDE_FROM_ALL)

# --- CPack -------------------------------------------------------------------

# Directories made by an install, and so by CPack, get the usual modes
# whatever the umask of whoever builds: files already have theirs from install().
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The maintainer, section, priority, home page and description are
# debian/control's (cmake/Description.cmake); a change there configures again.
include("${CMAKE_CURRENT_LIST_DIR}/Description.cmake")
sysglint_control_field(CPACK_PACKAGE_CONTACT Maintainer)
string(REGEX REPLACE " *<.*" "" CPACK_PACKAGE_VENDOR "${CPACK_PACKAGE_CONTACT}")
sysglint_control_field(CPACK_DEBIAN_PACKAGE_SECTION Section)
sysglint_control_field(CPACK_DEBIAN_PACKAGE_PRIORITY Priority)
sysglint_control_field(CPACK_PACKAGE_HOMEPAGE_URL Homepage)
sysglint_description(SYSGLINT_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/debian/control")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${SYSGLINT_DESCRIPTION_SYNOPSIS}")
set(CPACK_PACKAGE_DESCRIPTION "${SYSGLINT_DESCRIPTION_TEXT}")
# A musl build is not a Debian system's program, and a target whose C library
# Debian does not package (riscv64 in Debian 12) leaves dpkg-shlibdeps nothing
# to work its dependency out from: each gets the tarball alone.
option(SYSGLINT_DEBIAN_PACKAGE "Make a Debian package beside the tarball" ON)
# An RPM package as well, for distributions of that family (rpm's rpmbuild).
option(SYSGLINT_RPM_PACKAGE "Make an RPM package beside the tarball" OFF)
# The tarball comes from CPack's External generator and cmake/Tarball.cmake,
# which says why; the generator also leaves a .json file beside the packages.
set(CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT "${PROJECT_SOURCE_DIR}/cmake/Tarball.cmake")
if(NOT SYSGLINT_MUSL)
    if(SYSGLINT_DEBIAN_PACKAGE)
        list(APPEND CPACK_GENERATOR DEB)
    endif()
    if(SYSGLINT_RPM_PACKAGE)
        list(APPEND CPACK_GENERATOR RPM)
    endif()
endif()
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)
# Each package is built from the programs' component and its own documents'
# (package_doc; cmake/PackageGenerator.cmake takes rpm_doc for the RPM), in one
# package; the tarball holds what a plain install puts in place.
set(CPACK_COMPONENTS_ALL Unspecified package_doc)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_RPM_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
# The architecture the programs are built for, which in a cross build is not
# the build machine's (CPack's default): Debian's name for the compiler's
# multiarch triplet. The install tests read it back from the programs.
if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    find_program(SYSGLINT_DPKG_ARCHITECTURE dpkg-architecture)
    if(SYSGLINT_DPKG_ARCHITECTURE AND CMAKE_LIBRARY_ARCHITECTURE)
        execute_process(
            COMMAND "${SYSGLINT_DPKG_ARCHITECTURE}" --host-type "${CMAKE_LIBRARY_ARCHITECTURE}" --query DEB_HOST_ARCH
            OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
            OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET)
    elseif(NOT CMAKE_CROSSCOMPILING)
        execute_process(COMMAND dpkg --print-architecture
            OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
            OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET)
    endif()
    if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE AND CMAKE_CROSSCOMPILING)
        message(WARNING "The Debian package's architecture is unknown (dpkg-architecture is in dpkg-dev): "
            "set CPACK_DEBIAN_PACKAGE_ARCHITECTURE")
    endif()
endif()

# The tarballs are named for the architecture too, in Debian's words (amd64,
# arm64, armhf, ...), with -static for the static musl build: a release page
# holds them side by side, and installers look them up by these names.
set(SYSGLINT_STATIC_SUFFIX "")
if(SYSGLINT_STATIC)
    set(SYSGLINT_STATIC_SUFFIX "-static")
endif()
set(CPACK_PACKAGE_FILE_NAME
    "${PROJECT_NAME}-${PROJECT_VERSION}-linux-${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}${SYSGLINT_STATIC_SUFFIX}")

# dpkg-shlibdeps names the libraries the programs need, where the target's are
# installed as packages, but for the C library, which cmake/PackageGenerator.cmake
# reads from the programs and says why; it runs dpkg-shlibdeps in CPack's place.
option(SYSGLINT_DEBIAN_SHLIBDEPS "Let dpkg-shlibdeps add the libraries' dependencies to the Debian package" ON)
set(CPACK_SYSGLINT_SHLIBDEPS ${SYSGLINT_DEBIAN_SHLIBDEPS})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# --- RPM ---------------------------------------------------------------------

# rpm's architecture name, from Debian's, as packaging/release-architectures
# gives it, asked of its reader tools/architectures.bash; a change to the list
# configures again.
find_program(SYSGLINT_BASH bash REQUIRED)
if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    execute_process(
        COMMAND "${SYSGLINT_BASH}" -c [[. "$1" && echo "${arch_rpm[$2]}"]]
            - "${PROJECT_SOURCE_DIR}/tools/architectures.bash" "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}"
        OUTPUT_VARIABLE CPACK_RPM_PACKAGE_ARCHITECTURE
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "tools/architectures.bash failed (${status}), so the RPM architecture is unknown")
    endif()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/packaging/release-architectures")
if(SYSGLINT_RPM_PACKAGE AND NOT CPACK_RPM_PACKAGE_ARCHITECTURE)
    message(FATAL_ERROR "no RPM architecture for ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
endif()
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_SUMMARY "${SYSGLINT_DESCRIPTION_SUMMARY}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${SYSGLINT_DESCRIPTION_TEXT}")
# Installed where the package says, as the programs' manual pages expect.
set(CPACK_PACKAGE_RELOCATABLE OFF)
# Directories of the file system belong to its own package, not to this one.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/licenses)
set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/${PROJECT_NAME}/LICENSE")
# The same bytes from every build of one commit: no build host or build time
# of the machine, file times no later than SOURCE_DATE_EPOCH. The programs
# are stripped and the pages compressed already, and rpm's own scripts know
# only the build machine's architecture; nor is there a debug package.
# Debian 11's CPack writes all six install scriptlets, empty, and each would
# make the package require /bin/sh for nothing: rpm expands the macros of a
# line before it reads it, so the last six make their headers empty lines.
set(CPACK_RPM_SPEC_MORE_DEFINE
"%define packager ${CPACK_PACKAGE_CONTACT}
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _build_id_links none
%define debug_package %{nil}
%define __os_install_post %{nil}
%define pre %{nil}
%define post %{nil}
%define preun %{nil}
%define postun %{nil}
%define pretrans %{nil}
%define posttrans %{nil}")

# Time stamps from SOURCE_DATE_EPOCH, by default the last commit's time; the
# Debian package's dependencies from the programs (PackageGenerator.cmake).
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/PackageGenerator.cmake")
set(CPACK_SYSGLINT_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_SYSGLINT_READELF "${CMAKE_READELF}")
set(CPACK_SYSGLINT_PROGRAMS "")
foreach(program IN LISTS SYSGLINT_PROGRAMS)
    get_target_property(name ${program} OUTPUT_NAME)
    if(NOT name)
        set(name ${program})
    endif()
    list(APPEND CPACK_SYSGLINT_PROGRAMS "${PROJECT_BINARY_DIR}/${name}")
endforeach()

include(CPack)
