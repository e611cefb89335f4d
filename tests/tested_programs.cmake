# Says which programs the suite runs against: this build's (COMPACT, and FULL
# unless empty), or those in the directory that SYSGLINT_TEST_PROGRAMS_DIR
# names when the tests run. Fails when one of them is missing, and skips,
# saying so, when that directory holds no full edition to test.
set(dir "$ENV{SYSGLINT_TEST_PROGRAMS_DIR}")
if(dir STREQUAL "")
    message(STATUS "testing this build's ${COMPACT} ${FULL}")
    return()
endif()
if(NOT IS_ABSOLUTE "${dir}")
    message(FATAL_ERROR "SYSGLINT_TEST_PROGRAMS_DIR must be an absolute path, not '${dir}'")
endif()
if(NOT EXISTS "${dir}/sysglint" OR IS_DIRECTORY "${dir}/sysglint")
    message(FATAL_ERROR "there is no ${dir}/sysglint to test (the suite needs the compact edition; install it first)")
endif()
message(STATUS "testing ${dir}/sysglint")
if(FULL STREQUAL "")
    return()  # a build without the full edition (musl) tests none
endif()
if(EXISTS "${dir}/sysglint.new")
    message(STATUS "testing ${dir}/sysglint.new")
else()
    message("SKIPPED: there is no ${dir}/sysglint.new: the tests of the full edition alone skip, the others test the compact edition alone")
endif()
