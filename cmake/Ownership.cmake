# Root's runs in a tree that belongs to someone else must leave nothing there
# that the owner cannot overwrite. Included before project(), so that a
# refused configure has made no more than the build directory itself.

execute_process(COMMAND id -u OUTPUT_VARIABLE sysglint_uid OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
execute_process(COMMAND stat -c "%u:%g %U" "${CMAKE_SOURCE_DIR}"
    OUTPUT_VARIABLE sysglint_owner OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
string(REGEX REPLACE " .*" "" sysglint_owner_ids "${sysglint_owner}")
string(REGEX REPLACE "^[^ ]* " "" sysglint_owner_name "${sysglint_owner}")

# A build or a test run by root here would leave root's files in the build
# tree, and the owner's next configure would fail with "Permission denied".
option(SYSGLINT_ROOT_IN_OTHERS_TREE "Let root build in a checkout that belongs to another user" OFF)
if(sysglint_uid STREQUAL "0" AND sysglint_owner_ids MATCHES "^[0-9]+:" AND NOT sysglint_owner_ids MATCHES "^0:"
   AND NOT SYSGLINT_ROOT_IN_OTHERS_TREE)
    # Hand back what this run has made so far, and the two files CMake still
    # writes after the error, which keep their owner when written again.
    file(TOUCH "${CMAKE_BINARY_DIR}/CMakeCache.txt" "${CMAKE_BINARY_DIR}/CMakeFiles/cmake.check_cache")
    execute_process(COMMAND chown -R "${sysglint_owner_ids}" "${CMAKE_BINARY_DIR}")
    message(FATAL_ERROR
        "This checkout belongs to ${sysglint_owner_name}, and a build or test run by root would leave files "
        "in it that ${sysglint_owner_name} cannot overwrite. Run it as ${sysglint_owner_name}: the tests need "
        "no root where unprivileged user namespaces are allowed (\"unshare -Urmu true\" tells). To run them as "
        "root, use a checkout of root's own, such as a fresh clone (git clone ${CMAKE_SOURCE_DIR} "
        "/root/sysglint). Install as root with \"cmake --install\" alone, which is safe here; "
        "-DSYSGLINT_ROOT_IN_OTHERS_TREE=ON builds here anyway.")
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
