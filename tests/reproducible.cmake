# Builds the packages a second time, in another build tree and at a later
# time, and requires the same bytes as the build tree's own packages in
# PACKAGE_DIR. Without SOURCE_DATE_EPOCH they take the last
# commit's time; where git gives none, the Debian changelog's date, which the
# tarball's entries must then show.
foreach(variable SOURCE_DIR PACKAGE_DIR SCRATCH_DIR GENERATOR PACKAGE_COUNT BUILD_TYPE C_COMPILER CXX_COMPILER CPACK_COMMAND
        STATIC_CXX_RUNTIME)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()
unset(ENV{SOURCE_DATE_EPOCH})
set(ENV{TZ} UTC)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "${command} failed:\n${output}")
    endif()
endfunction()

file(REMOVE_RECURSE "${SCRATCH_DIR}")
file(MAKE_DIRECTORY "${SCRATCH_DIR}")
# A second apart at least, so that a time stamp taken from the clock differs.
execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1)
run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${SCRATCH_DIR}/build"
    -G "${GENERATOR}" -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DBUILD_TESTING=OFF
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}"
    "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}" "-DSYSGLINT_DEBIAN_PACKAGE=${DEBIAN_PACKAGE}"
    "-DSYSGLINT_STATIC_CXX_RUNTIME=${STATIC_CXX_RUNTIME}" "-DSYSGLINT_RPM_PACKAGE=${RPM_PACKAGE}")
run("${CMAKE_COMMAND}" --build "${SCRATCH_DIR}/build" --parallel 2)
run("${CPACK_COMMAND}" --config "${SCRATCH_DIR}/build/CPackConfig.cmake")

# One package for each generator of this build: a .deb and a tarball, or
# where no Debian package is made the tarball alone.
file(GLOB packages RELATIVE "${PACKAGE_DIR}" "${PACKAGE_DIR}/*.deb" "${PACKAGE_DIR}/*.rpm" "${PACKAGE_DIR}/*.tar.gz")
list(LENGTH packages count)
if(NOT count EQUAL PACKAGE_COUNT)
    message(FATAL_ERROR "expected ${PACKAGE_COUNT} packages in ${PACKAGE_DIR}, found: ${packages}")
endif()
set(failed FALSE)
foreach(package IN LISTS packages)
    set(again "${SCRATCH_DIR}/build/packages/${package}")
    if(NOT EXISTS "${again}")
        message("${package}: the second build made none")
        set(failed TRUE)
        continue()
    endif()
    file(SHA256 "${PACKAGE_DIR}/${package}" first)
    file(SHA256 "${again}" second)
    if(NOT first STREQUAL second)
        message("${package} differs between the two builds:\n  ${first}  ${PACKAGE_DIR}/${package}\n  ${second}  ${again}")
        set(failed TRUE)
    else()
        message(STATUS "${package}: the same bytes, ${first}")
    endif()
endforeach()

# Without git's history: every entry of the tarball carries the changelog's date.
file(STRINGS "${SOURCE_DIR}/debian/changelog" trailer REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX MATCH "([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9][0-9]:[0-9][0-9])" date "${trailer}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month)
math(EXPR month "${month} + 1")
string(LENGTH "${CMAKE_MATCH_1}" digits)
set(day "${CMAKE_MATCH_1}")
if(digits EQUAL 1)
    set(day "0${day}")
endif()
if(month LESS 10)
    set(month "0${month}")
endif()
set(expected "${CMAKE_MATCH_3}-${month}-${day} ${CMAKE_MATCH_4}")
set(ENV{GIT_DIR} "${SCRATCH_DIR}/no-such-repository")
run("${CPACK_COMMAND}" -G External --config "${SCRATCH_DIR}/build/CPackConfig.cmake")
file(GLOB tarball "${SCRATCH_DIR}/build/packages/*.tar.gz")
execute_process(COMMAND tar -tvzf "${tarball}" --full-time OUTPUT_VARIABLE listing RESULT_VARIABLE status)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" entries "${listing}")
if(NOT status EQUAL 0 OR entries STREQUAL "")
    message("cannot list ${tarball}")
    set(failed TRUE)
endif()
foreach(entry IN LISTS entries)
    if(NOT entry MATCHES " ${expected}:")
        message("without git, not dated ${expected} as debian/changelog is: ${entry}")
        set(failed TRUE)
    endif()
endforeach()

if(failed)
    message(FATAL_ERROR "the packages are not reproducible")
endif()
file(REMOVE_RECURSE "${SCRATCH_DIR}")
