# Fails when the program needs a C++ runtime library at run time; with
# NEEDED=ON, when it does not (a full edition linked to the shared one).
execute_process(COMMAND readelf -d "${PROGRAM}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "readelf -d ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
message(STATUS "needed: ${needed}")
if(NEEDED AND NOT needed MATCHES "libstdc\\+\\+")
    message(FATAL_ERROR "${PROGRAM} does not load the shared C++ runtime: ${needed}")
elseif(NOT NEEDED AND needed MATCHES "libstdc\\+\\+|libgcc_s|libc\\+\\+")
    message(FATAL_ERROR "${PROGRAM} needs a C++ runtime: ${needed}")
endif()
