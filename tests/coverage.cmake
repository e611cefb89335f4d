# Runs the whole test suite of a coverage build, then prints line and branch
# coverage of both programs (the coverage target, which the coverage build
# preset builds: cmake --workflow --preset coverage).
#
# The programs run as other users inside the sandbox, so their counts go to a
# world-writable tree (GCOV_PREFIX, written with umask 0 by the sandbox) and
# are copied next to the build's notes files before gcovr reads them.
#
# Branches that only an exception thrown through a call could take are left
# out. The full edition's out-of-memory handler shows as not run: the
# allocation sweep runs it, but its _exit ends the process before gcov writes
# the counts.
set(prefix "${BINARY_DIR}/gcov-runs")
file(REMOVE_RECURSE "${prefix}")
file(GLOB_RECURSE stale "${BINARY_DIR}/*.gcda")
if(stale)
    file(REMOVE ${stale})
endif()
file(MAKE_DIRECTORY "${prefix}")
execute_process(COMMAND chmod 0777 "${prefix}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot make ${prefix} writable for everyone")
endif()

# umask 0 for the test runner too: whoever writes first makes the directories.
execute_process(
    COMMAND sh -c "umask 0 && exec \"$0\" \"$@\"" ${CMAKE_COMMAND} -E env GCOV_PREFIX=${prefix}
        ${CTEST} -j8 --output-on-failure
    WORKING_DIRECTORY ${BINARY_DIR}
    RESULT_VARIABLE tests_status)
file(COPY "${prefix}${BINARY_DIR}/" DESTINATION "${BINARY_DIR}")

set(gcovr_options --root ${SOURCE_DIR} --object-directory ${BINARY_DIR}
    --exclude-directories "${BINARY_DIR}/CMakeFiles/[0-9.]+"
    --filter "${SOURCE_DIR}/(full|compact)/" --exclude-throw-branches --exclude-unreachable-branches)
execute_process(COMMAND ${GCOVR} ${gcovr_options} WORKING_DIRECTORY ${SOURCE_DIR})
execute_process(COMMAND ${GCOVR} ${gcovr_options} --branches WORKING_DIRECTORY ${SOURCE_DIR})
if(NOT tests_status EQUAL 0)
    message(FATAL_ERROR "some tests failed; the coverage above is of the tests that ran")
endif()
