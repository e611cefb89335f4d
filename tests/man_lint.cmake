# Lints every manual page in MAN_DIR with mandoc, at its strictest level.
# Fails on any message but one kind: a cross reference to a manual that this
# machine lacks, since which manuals are installed is the machine's business.
# Without mandoc the check is skipped, or fails where skips are not allowed.
file(GLOB pages "${MAN_DIR}/*.[1-9]")
if(NOT pages)
    message(FATAL_ERROR "no manual pages in ${MAN_DIR}")
endif()
find_program(MANDOC mandoc)
if(NOT MANDOC)
    if("$ENV{SYSGLINT_REQUIRE_SANDBOX}" AND NOT "$ENV{SYSGLINT_REQUIRE_SANDBOX}" STREQUAL "0")
        message(FATAL_ERROR "mandoc is not installed (apt-get install mandoc)")
    endif()
    message("SKIPPED: mandoc is not installed (apt-get install mandoc)")
    return()
endif()

set(failed FALSE)
foreach(page IN LISTS pages)
    execute_process(COMMAND "${MANDOC}" -Tlint -Wstyle "${page}"
        OUTPUT_VARIABLE messages ERROR_VARIABLE messages)
    string(REGEX REPLACE "[^\n]*(referenced manual not found|outdated mandoc\\.db lacks)[^\n]*\n?" ""
        messages "${messages}")
    if(NOT messages STREQUAL "")
        message("${messages}")
        set(failed TRUE)
    endif()
    # Errors and warnings also show in the exit status.
    execute_process(COMMAND "${MANDOC}" -Tlint -Wwarning "${page}"
        OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message("mandoc -Tlint -Wwarning ${page} exited with ${status}")
        set(failed TRUE)
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "the manual pages have lint")
endif()
list(LENGTH pages count)
message(STATUS "${count} manual pages: no lint")
