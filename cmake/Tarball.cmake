# Run by CPack's External generator (cmake/Packaging.cmake) once it has
# staged the install: makes the tarball of it, with an entry for each file and
# none for a directory. tar gives a directory that exists the mode and owner of
# its entry, so that, unpacked into ~/.local, directory entries would open a
# private ~/.local/bin or ~/.local/share to all; without them, GNU tar and
# busybox's tar leave the directories there as they are and make the missing
# ones by the umask. The entries come in name order (file(GLOB) sorts), and
# cmake -E tar gives them the time SOURCE_DATE_EPOCH (cmake/PackageEpoch.cmake)
# and leaves the time out of the gzip header, as CPack's own tarballs do.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${CPACK_TOPLEVEL_DIRECTORY}"
    "${CPACK_TEMPORARY_DIRECTORY}/*")
if(files STREQUAL "")
    message(FATAL_ERROR "nothing was installed into ${CPACK_TEMPORARY_DIRECTORY}")
endif()
set(tarball "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.tar.gz")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar czf "${tarball}" --format=paxr -- ${files}
    WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake -E tar could not make ${tarball}")
endif()

# CPack copies the built packages it is told of into the package directory
# since CMake 3.19; before, that is left to this script.
set(CPACK_EXTERNAL_BUILT_PACKAGES "${tarball}")
if(CMAKE_VERSION VERSION_LESS 3.19)
    file(COPY "${tarball}" DESTINATION "${CPACK_PACKAGE_DIRECTORY}")
    message(STATUS "made ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.tar.gz")
endif()
