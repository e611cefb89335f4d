# Root's refused configure in another user's checkout (cmake/Ownership.cmake)
# leaves it as it was, never built and built by the user with the README's
# release command: every path, owner and mode, and each file's size and time
# stamp. The user's next build works, and so does the copy the refusal tells
# root to make. The checkout is a copy of the source tree without git's
# history, as a source tarball unpacks, owned by a user id of no account.
# Needs root, and setpriv (util-linux) to run as that user.
#
#   cmake -DSOURCE_DIR=DIR [-DBINARY_DIR=DIR] -P root_refusal.cmake
cmake_minimum_required(VERSION 3.18)
if(NOT DEFINED SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
    message("SKIPPED: root's configure in another user's checkout needs root")
    return()
endif()
find_program(SETPRIV setpriv)
if(NOT SETPRIV)
    message(FATAL_ERROR "setpriv (util-linux) is missing")
endif()

# A user id that names no account and no group.
set(user 4242)
while(1)
    execute_process(COMMAND getent passwd ${user} RESULT_VARIABLE account OUTPUT_QUIET)
    execute_process(COMMAND getent group ${user} RESULT_VARIABLE group OUTPUT_QUIET)
    if(NOT account EQUAL 0 AND NOT group EQUAL 0)
        break()
    endif()
    math(EXPR user "${user} + 1")
endwhile()

# The user's checkout must be reachable for that user, which a build tree in
# root's home, or a TMPDIR of root's, is not.
execute_process(COMMAND mktemp -d /tmp/sysglint-refusal-XXXXXX
    OUTPUT_VARIABLE scratch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "mktemp -d failed")
endif()
execute_process(COMMAND chmod 755 "${scratch}")
set(checkout "${scratch}/sysglint")
set(home "${scratch}/home")
set(failures "")

# Ends the test at a step that the next ones need, with the failures so far.
macro(give_up what)
    file(REMOVE_RECURSE "${scratch}")
    message(FATAL_ERROR "${failures}\n${what}")
endmacro()

# Runs a shell command in DIR as WHO (root or user), OUTPUT getting what it
# printed and STATUS its exit status.
function(run who dir command)
    set(as "")
    if(who STREQUAL "user")
        set(as "${SETPRIV}" --reuid=${user} --regid=${user} --clear-groups env "HOME=${home}" "TMPDIR=${home}")
    endif()
    execute_process(COMMAND ${as} sh -c "cd '${dir}' && ${command}"
        OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
    set(output "${out}" PARENT_SCOPE)
    set(status "${status}" PARENT_SCOPE)
endfunction()

# Every path under the checkout with its type, owner and mode, and a file's
# size and time stamp; a directory's time stamp changes with what CMake does
# before any line of a project is read (it makes CMakeFiles/pkgRedirects
# anew, and removes CMakeFiles/CMakeScratch, an empty leftover of its
# compiler checks).
function(listing variable)
    execute_process(COMMAND find "${checkout}" -path "*/CMakeFiles/CMakeScratch" -prune
            -o -type d -printf "%P %y %U:%G %m\\n" -o -printf "%P %y %U:%G %m %s %T@\\n"
        OUTPUT_VARIABLE paths RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        give_up("find ${checkout} failed")
    endif()
    string(REPLACE "\n" ";" paths "${paths}")
    list(SORT paths)
    set(${variable} "${paths}" PARENT_SCOPE)
endfunction()

# The README's commands, with presets where this CMake has them.
if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.25)
    set(configure "'${CMAKE_COMMAND}' --preset release")
    set(release "'${CMAKE_COMMAND}' --workflow --preset release")
else()
    set(configure "'${CMAKE_COMMAND}' -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF")
    set(release "${configure} && '${CMAKE_COMMAND}' --build build/release")
endif()

# Root runs COMMAND in the checkout, which must refuse and change nothing.
function(root_refuses when command)
    listing(before)
    run(root "${checkout}" "${command}")
    listing(after)
    if(status EQUAL 0)
        string(APPEND failures "\n${when}: root's ${command} did not refuse:\n${output}")
    elseif(NOT output MATCHES "This checkout belongs to")
        string(APPEND failures "\n${when}: root's ${command} failed, but not for the checkout's owner:\n${output}")
    endif()
    if(NOT after STREQUAL before)
        set(gone ${before})
        set(new ${after})
        list(REMOVE_ITEM gone ${after})
        list(REMOVE_ITEM new ${before})
        list(JOIN gone "\n  " gone)
        list(JOIN new "\n  " new)
        string(APPEND failures "\n${when}: root's ${command} changed the checkout; before:\n  ${gone}\n"
            "after:\n  ${new}")
    endif()
    set(failures "${failures}" PARENT_SCOPE)
    set(refusal "${output}" PARENT_SCOPE)
endfunction()

# The source tree as a tarball holds it: no git, no build trees.
file(GLOB entries LIST_DIRECTORIES true "${SOURCE_DIR}/*" "${SOURCE_DIR}/.*")
set(left_out .git build out)
if(DEFINED BINARY_DIR)
    file(RELATIVE_PATH inside "${SOURCE_DIR}" "${BINARY_DIR}")
    string(REGEX REPLACE "/.*" "" inside "${inside}")
    list(APPEND left_out "${inside}")
endif()
file(MAKE_DIRECTORY "${checkout}" "${home}")
foreach(entry IN LISTS entries)
    get_filename_component(name "${entry}" NAME)
    if(NOT name IN_LIST left_out AND NOT name MATCHES "^\\.\\.?$")
        file(COPY "${entry}" DESTINATION "${checkout}")
    endif()
endforeach()
# Root of a user namespace may have no other user to give files to.
execute_process(COMMAND chown -R ${user}:${user} "${checkout}" "${home}" RESULT_VARIABLE status ERROR_VARIABLE error)
if(NOT status EQUAL 0)
    file(REMOVE_RECURSE "${scratch}")
    string(REGEX REPLACE "\n.*" "" error "${error}")
    message("SKIPPED: root here cannot give files to user ${user}: ${error}")
    return()
endif()

root_refuses("never built" "${configure}")
root_refuses("never built" "${release}")

run(user "${checkout}" "${release}")
if(NOT status EQUAL 0)
    give_up("the user's ${release} failed:\n${output}")
endif()
root_refuses("built" "${configure}")
root_refuses("built" "${release}")

run(user "${checkout}" "${release}")
if(NOT status EQUAL 0)
    string(APPEND failures "\nthe user's ${release} after root's refusals failed:\n${output}")
endif()

# The copy the refusal names, made here in place of root's home, is one that
# root's configure takes.
string(REGEX REPLACE "[ \n]+" " " refusal "${refusal}")
if(refusal MATCHES "cp -r ([^ ]+) /root/sysglint( && rm -rf /root/sysglint/[^ ]+)?\\. ")
    set(copy_source "${CMAKE_MATCH_1}")
    set(copy "${scratch}/root-copy")
    string(REPLACE "/root/sysglint" "${copy}" command "${CMAKE_MATCH_0}")
    string(REGEX REPLACE "\\. $" "" command "${command}")
    if(NOT copy_source STREQUAL checkout)
        string(APPEND failures "\nthe refusal copies ${copy_source}, not the checkout ${checkout}")
    endif()
    run(root "${scratch}" "${command}")
    if(NOT status EQUAL 0)
        string(APPEND failures "\nthe refusal's copy, ${command}, failed:\n${output}")
    else()
        run(root "${copy}" "${configure}")
        if(NOT status EQUAL 0)
            string(APPEND failures "\nroot's ${configure} in the refusal's copy (${command}) failed:\n${output}")
        endif()
    endif()
else()
    string(APPEND failures "\nthe refusal names no copy of the checkout for root, as cp -r:\n${refusal}")
endif()

file(REMOVE_RECURSE "${scratch}")
if(NOT failures STREQUAL "")
    message(FATAL_ERROR "${failures}")
endif()
message(STATUS "root's refusals left the checkout as it was, never built and built; the user's build and "
    "root's copy work")
