# Fails when the program needs a C++ runtime library at run time; with
# NEEDED=ON, when it does not (a full edition linked to the shared one).
# With INSTALLED_NAME, the program is the one of that name in the directory
# SYSGLINT_TEST_PROGRAMS_DIR names when the tests run, where it names one.
if(INSTALLED_NAME AND NOT "$ENV{SYSGLINT_TEST_PROGRAMS_DIR}" STREQUAL "")
    set(PROGRAM "$ENV{SYSGLINT_TEST_PROGRAMS_DIR}/${INSTALLED_NAME}")
endif()
execute_process(COMMAND readelf -d "${PROGRAM}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "readelf -d ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
message(STATUS "${PROGRAM} needs: ${needed}")
if(NEEDED AND NOT needed MATCHES "libstdc\\+\\+")
    message(FATAL_ERROR "${PROGRAM} does not load the shared C++ runtime: ${needed}")
elseif(NOT NEEDED AND needed MATCHES "libstdc\\+\\+|libgcc_s|libc\\+\\+")
    message(FATAL_ERROR "${PROGRAM} needs a C++ runtime: ${needed}")
endif()
