# Root's runs in a tree that belongs to someone else must leave nothing there
# that the owner cannot overwrite, and a refused configure leaves the tree as
# it was. Included before project(), so that only what CMake itself does
# before the project's first line is there to undo.

execute_process(COMMAND id -u OUTPUT_VARIABLE sysglint_uid OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
execute_process(COMMAND stat -c "%u:%g %U" "${CMAKE_SOURCE_DIR}"
    OUTPUT_VARIABLE sysglint_owner OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
string(REGEX REPLACE " .*" "" sysglint_owner_ids "${sysglint_owner}")
string(REGEX REPLACE "^[^ ]* " "" sysglint_owner_name "${sysglint_owner}")
if(sysglint_owner_name STREQUAL "UNKNOWN")
    string(REGEX REPLACE ":.*" "" sysglint_owner_name "user ${sysglint_owner_ids}")
endif()

# A build or a test run by root here would leave root's files in the build
# tree, and the owner's next configure would fail with "Permission denied".
option(SYSGLINT_ROOT_IN_OTHERS_TREE "Let root build in a checkout that belongs to another user" OFF)
if(sysglint_uid STREQUAL "0" AND sysglint_owner_ids MATCHES "^[0-9]+:" AND NOT sysglint_owner_ids MATCHES "^0:"
   AND NOT SYSGLINT_ROOT_IN_OTHERS_TREE)
    # CMake has made the build directory where there was none, and from 3.24
    # on CMakeFiles/pkgRedirects anew, as root. Where CMakeFiles was there
    # before, pkgRedirects goes back to its owner; elsewhere each directory
    # this run made goes, from pkgRedirects up to the checkout.
    set(sysglint_files "${CMAKE_BINARY_DIR}/CMakeFiles")
    set(sysglint_made_build_dir OFF)
    string(LENGTH "${CMAKE_SOURCE_DIR}/" sysglint_length)
    execute_process(COMMAND stat -c "%u:%g;%a" "${sysglint_files}"
        OUTPUT_VARIABLE sysglint_files_owner OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(sysglint_files_owner MATCHES "^[1-9]")
        list(GET sysglint_files_owner 0 sysglint_ids)
        list(GET sysglint_files_owner 1 sysglint_mode)
        execute_process(COMMAND chown "${sysglint_ids}" "${sysglint_files}/pkgRedirects" ERROR_QUIET)
        execute_process(COMMAND chmod "${sysglint_mode}" "${sysglint_files}/pkgRedirects" ERROR_QUIET)
    else()
        set(sysglint_made "${sysglint_files}/pkgRedirects" "${sysglint_files}")
        set(sysglint_dir "${CMAKE_BINARY_DIR}")
        while(1)
            list(APPEND sysglint_made "${sysglint_dir}")
            get_filename_component(sysglint_dir "${sysglint_dir}" DIRECTORY)
            string(SUBSTRING "${sysglint_dir}/" 0 ${sysglint_length} sysglint_prefix)
            if(NOT sysglint_prefix STREQUAL "${CMAKE_SOURCE_DIR}/" OR sysglint_dir STREQUAL CMAKE_SOURCE_DIR)
                break()
            endif()
        endwhile()
        foreach(sysglint_dir IN LISTS sysglint_made)
            if(NOT IS_DIRECTORY "${sysglint_dir}")
                continue()
            endif()
            execute_process(COMMAND stat -c %u "${sysglint_dir}" OUTPUT_VARIABLE sysglint_dir_owner
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            if(NOT sysglint_dir_owner STREQUAL "0")
                break()
            endif()
            execute_process(COMMAND rmdir "${sysglint_dir}" RESULT_VARIABLE sysglint_status ERROR_QUIET)
            if(NOT sysglint_status EQUAL 0)
                break()
            endif()
            if(sysglint_dir STREQUAL CMAKE_BINARY_DIR)
                set(sysglint_made_build_dir ON)
            endif()
        endforeach()
    endif()

    # A copy of root's own, without the build directories, works for a git
    # checkout and an unpacked source tarball alike.
    set(sysglint_copy "cp -r ${CMAKE_SOURCE_DIR} /root/sysglint")
    string(SUBSTRING "${CMAKE_BINARY_DIR}/" 0 ${sysglint_length} sysglint_prefix)
    if(sysglint_prefix STREQUAL "${CMAKE_SOURCE_DIR}/" AND NOT CMAKE_BINARY_DIR STREQUAL CMAKE_SOURCE_DIR)
        string(SUBSTRING "${CMAKE_BINARY_DIR}" ${sysglint_length} -1 sysglint_build)
        string(REGEX REPLACE "/.*" "" sysglint_build "${sysglint_build}")
        string(APPEND sysglint_copy " && rm -rf /root/sysglint/${sysglint_build}")
    endif()
    string(CONCAT sysglint_refusal
        "This checkout belongs to ${sysglint_owner_name}, and a build or test run by root would leave files "
        "in it that ${sysglint_owner_name} cannot overwrite. Run it as ${sysglint_owner_name}: the tests need "
        "no root where unprivileged user namespaces are allowed (\"unshare -Urmu true\" tells). To run them as "
        "root, build in a copy of root's own: ${sysglint_copy}. Install as root with \"cmake --install\" "
        "alone, which is safe here; -DSYSGLINT_ROOT_IN_OTHERS_TREE=ON builds here anyway.")

    # CMake saves its cache after any error, putting a new file, root's, in
    # the old one's place, and rewrites CMakeFiles/cmake.check_cache. With no
    # file left to open it writes neither and fails as after any error; but
    # where this run made the build directory, CMake would make it again to
    # save in, so the run ends here.
    if(sysglint_made_build_dir)
        message(SEND_ERROR "${sysglint_refusal}")
        execute_process(COMMAND sh -c "kill $PPID")
        set(sysglint_refusal "")
    else()
        execute_process(COMMAND sh -c "prlimit --pid $PPID --nofile=0")
        string(APPEND sysglint_refusal " CMake's complaints below, that it cannot save its cache, are this run "
            "leaving the tree as it was.")
    endif()
    message(FATAL_ERROR "${sysglint_refusal}")
endif()

# An install by root from the owner's build tree (the README's "for everyone"
# line): CMake writes its list of installed files at the end and keeps the
# owner of a list that is already there, so the list is made the owner's first.
install(CODE "
    if(CMAKE_INSTALL_COMPONENT)
        set(sysglint_manifest \"install_manifest_\${CMAKE_INSTALL_COMPONENT}.txt\")
    else()
        set(sysglint_manifest \"install_manifest.txt\")
    endif()
    execute_process(COMMAND id -u OUTPUT_VARIABLE sysglint_uid OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND stat -c %u:%g \"${CMAKE_BINARY_DIR}\"
        OUTPUT_VARIABLE sysglint_owner OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(sysglint_uid STREQUAL \"0\" AND sysglint_owner MATCHES \"^[1-9][0-9]*:\")
        file(TOUCH \"${CMAKE_BINARY_DIR}/\${sysglint_manifest}\")
        execute_process(COMMAND chown \"\${sysglint_owner}\" \"${CMAKE_BINARY_DIR}/\${sysglint_manifest}\")
    endif()
")
