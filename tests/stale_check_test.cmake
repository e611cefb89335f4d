# The stale check (stale_check.cmake) against this build's own lists, and
# CTest stopping on it before any test. The files of the build are stood in
# for by copies dated long ago, so that no source is touched:
#
# - each list names what a change would make the build remake: every
#   program's source unit, the test programs' sources and the runner's, a
#   helper's source, and (with a Makefile generator) a header that only the
#   compiler's dependency files name and the commands that build a program;
# - an equal time stamp is not a change (gzip dates its output as its input),
#   and an input of the last configure newer than it is;
# - CTest runs none of its tests when a list names a newer file; where
#   SYSGLINT_TEST_PROGRAMS_DIR names installed programs it leaves this
#   build's programs out, but where it names a build tree of ours it checks
#   that tree's, and it always checks the test programs.
#
# EXPECT_PROGRAMS, EXPECT_TESTS and EXPECT_HELPERS hold the files each list
# must lead to, separated by "|".
foreach(variable PROGRAMS TESTS HELPERS EXPECT_PROGRAMS EXPECT_TESTS EXPECT_HELPERS CHECK TEMPLATE CTEST SCRATCH_DIR)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()
cmake_policy(VERSION 3.18)
set(long_ago 1000000000)
set(later 1100000000)
file(REMOVE_RECURSE "${SCRATCH_DIR}")
file(MAKE_DIRECTORY "${SCRATCH_DIR}")
set(failed FALSE)

function(date file seconds)
    execute_process(COMMAND touch -d "@${seconds}" "${file}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cannot date ${file}")
    endif()
endfunction()

# Whether OUTPUT names FILE as newer than something.
function(names output file out)
    string(FIND "${output}" "${file}, newer than" at)
    if(at EQUAL -1)
        set(${out} FALSE PARENT_SCOPE)
    else()
        set(${out} TRUE PARENT_SCOPE)
    endif()
endfunction()

function(run_check out)
    execute_process(COMMAND "${CMAKE_COMMAND}" ${ARGN} -P "${CHECK}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${out} "${status}" PARENT_SCOPE)
    set(${out}_output "${output}" PARENT_SCOPE)
endfunction()

# --- This build's lists ------------------------------------------------------

# A copy of LIST whose built files are old, so that each is older than all it
# is made from.
function(aged_copy list out)
    get_filename_component(name "${list}" NAME)
    set(copy "${SCRATCH_DIR}/aged/${name}")
    file(STRINGS "${list}" lines)
    list(POP_FRONT lines tree)
    set(content "${tree}\n")
    set(n 0)
    foreach(line ${lines})
        math(EXPR n "${n} + 1")
        string(REGEX REPLACE "^[^|]+" "${SCRATCH_DIR}/aged/${name}-${n}" line "${line}")
        file(WRITE "${SCRATCH_DIR}/aged/${name}-${n}" "")
        date("${SCRATCH_DIR}/aged/${name}-${n}" ${long_ago})
        string(APPEND content "${line}\n")
    endforeach()
    file(WRITE "${copy}" "${content}")
    set(${out} "${copy}" PARENT_SCOPE)
endfunction()

foreach(kind PROGRAMS TESTS HELPERS)
    if(NOT EXISTS "${${kind}}")
        message("the list ${${kind}} is missing")
        set(failed TRUE)
        continue()
    endif()
    aged_copy("${${kind}}" copy)
    run_check(status "-D${kind}=${copy}")
    string(REPLACE "|" ";" expected "${EXPECT_${kind}}")
    if(status EQUAL 0)
        message("${${kind}} with every file aged: the check passed")
        set(failed TRUE)
    endif()
    foreach(file ${expected})
        names("${status_output}" "${file}" named)
        if(NOT named)
            message("${${kind}} with every file aged: ${file} is not named:\n${status_output}")
            set(failed TRUE)
        endif()
    endforeach()
endforeach()

# --- Time stamps, and the last configure --------------------------------------

set(tree "${SCRATCH_DIR}/tree")
file(MAKE_DIRECTORY "${tree}/CMakeFiles")
file(WRITE "${tree}/CMakeFiles/Makefile.cmake"
    "set(CMAKE_MAKEFILE_DEPENDS \"CMakeCache.txt\" \"${tree}/CMakeLists.txt\")\nset(CMAKE_MAKEFILE_OUTPUTS \"Makefile\")\n")
foreach(file CMakeCache.txt CMakeLists.txt Makefile program source)
    file(WRITE "${tree}/${file}" "")
    date("${tree}/${file}" ${long_ago})
endforeach()
file(WRITE "${tree}/list" "${tree}\n${tree}/program|${tree}/source\n")
# Each row: what is dated later (or nothing), and the file the check must
# name (or nothing, for a pass).
set(rows
    "equal time stamps" "" ""
    "a source newer" "source" "${tree}/source"
    "a configure input newer" "CMakeLists.txt" "${tree}/CMakeLists.txt"
    "a built file newer" "program" "")
while(rows)
    list(POP_FRONT rows name newer named)
    foreach(file CMakeLists.txt program source)
        date("${tree}/${file}" ${long_ago})
    endforeach()
    if(newer)
        date("${tree}/${newer}" ${later})
    endif()
    run_check(status "-DPROGRAMS=${tree}/list")
    names("${status_output}" "${named}" named_it)
    if(named STREQUAL "" AND NOT status EQUAL 0)
        message("${name}: the check failed:\n${status_output}")
        set(failed TRUE)
    elseif(NOT named STREQUAL "" AND (status EQUAL 0 OR NOT named_it))
        message("${name}: the check did not name ${named}:\n${status_output}")
        set(failed TRUE)
    endif()
endwhile()

# --- CTest -------------------------------------------------------------------

# A build tree of one program and its source, dated by PROGRAM and SOURCE,
# with its programs' list where this build keeps it.
function(program_tree dir program source)
    file(MAKE_DIRECTORY "${dir}/CMakeFiles")
    file(WRITE "${dir}/CMakeFiles/programs-built-from.txt" "${dir}\n${dir}/program|${dir}/source\n")
    file(WRITE "${dir}/program" "")
    file(WRITE "${dir}/source" "")
    date("${dir}/program" ${program})
    date("${dir}/source" ${source})
endfunction()

# Runs CTest on a tree of one test, whose pre-test commands are this build's
# (TEMPLATE) over the lists in OWN (its programs'), TESTS_LIST and none of
# helpers, with the environment settings given.
function(run_ctest out own tests_list)
    set(dir "${SCRATCH_DIR}/ctest")
    file(REMOVE_RECURSE "${dir}")
    file(MAKE_DIRECTORY "${dir}")
    set(sandbox_skip_log "${dir}/skipped.log")
    set(SYSGLINT_PROGRAMS_BUILT_FROM "${own}/CMakeFiles/programs-built-from.txt")
    set(helpers_built_from "${dir}/no-helpers.txt")
    set(tests_built_from "${tests_list}")
    get_filename_component(CMAKE_CURRENT_SOURCE_DIR "${CHECK}" DIRECTORY)
    configure_file("${TEMPLATE}" "${dir}/CTestCustom.cmake" @ONLY)
    file(WRITE "${dir}/CTestTestfile.cmake" "add_test(Ran \"${CMAKE_COMMAND}\" -E touch \"${dir}/ran\")\n")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env --unset=SYSGLINT_TEST_PROGRAMS_DIR --unset=SYSGLINT_TEST_HELPERS_DIR ${ARGN}
            "${CTEST}" --output-on-failure
        WORKING_DIRECTORY "${dir}" RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(EXISTS "${dir}/ran")
        set(${out} ran PARENT_SCOPE)
    elseif(status EQUAL 0)
        set(${out} "passed with no test run" PARENT_SCOPE)
    else()
        set(${out} stopped PARENT_SCOPE)
    endif()
    set(${out}_output "${output}" PARENT_SCOPE)
endfunction()

set(stale "${SCRATCH_DIR}/stale-build")
set(fresh "${SCRATCH_DIR}/fresh-build")
set(installed "${SCRATCH_DIR}/installed/bin")
program_tree("${stale}" ${long_ago} ${later})
program_tree("${fresh}" ${later} ${long_ago})
file(MAKE_DIRECTORY "${installed}")
set(no_tests "${SCRATCH_DIR}/no-tests.txt")
# Each row: its name, the build whose programs' list CTest has, its test
# programs' list, the programs directory (or nothing), what CTest does, and
# the file it names where it stops.
set(rows
    "this build's program stale" "${stale}" "${no_tests}" "" stopped "${stale}/source"
    "this build's program fresh" "${fresh}" "${no_tests}" "" ran ""
    "installed programs under test" "${stale}" "${no_tests}" "${installed}" ran ""
    "another build's programs under test" "${fresh}" "${no_tests}" "${stale}" stopped "${stale}/source"
    "a test program stale, installed programs under test" "${fresh}" "${stale}/CMakeFiles/programs-built-from.txt"
        "${installed}" stopped "${stale}/source")
while(rows)
    list(POP_FRONT rows name own tests_list programs_dir expected named)
    set(env "")
    if(programs_dir)
        set(env "SYSGLINT_TEST_PROGRAMS_DIR=${programs_dir}")
    endif()
    run_ctest(result "${own}" "${tests_list}" ${env})
    names("${result_output}" "${named}" named_it)
    if(NOT result STREQUAL expected OR (named AND NOT named_it))
        message("${name}: CTest ${result}, where it should have ${expected} (naming: ${named}):\n${result_output}")
        set(failed TRUE)
    endif()
endwhile()

if(failed)
    message(FATAL_ERROR "the stale check missed a change, or stopped for none")
endif()
file(REMOVE_RECURSE "${SCRATCH_DIR}")
