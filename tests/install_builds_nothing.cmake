# An install and CPack build nothing: in a copy of the sources, built once,
# a program's source changed after the build makes cpack and cmake --install
# fail, naming it, with the program as it was and nothing packaged or
# installed; after a build, cpack packages (the README's order).
foreach(variable SOURCE_DIR SCRATCH_DIR GENERATOR C_COMPILER CXX_COMPILER CPACK_COMMAND)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()
cmake_policy(VERSION 3.18)

function(run out)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${out} "${status}" PARENT_SCOPE)
    set(${out}_output "${output}" PARENT_SCOPE)
endfunction()

function(must_pass)
    run(status ${ARGN})
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "${command} failed:\n${status_output}")
    endif()
endfunction()

# Where the time stamp has its finest grain.
function(modified file out)
    execute_process(COMMAND stat -c %y "${file}" OUTPUT_VARIABLE time OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(${out} "${time}" PARENT_SCOPE)
endfunction()

set(source "${SCRATCH_DIR}/source")
set(build "${SCRATCH_DIR}/build")
file(REMOVE_RECURSE "${SCRATCH_DIR}")
file(MAKE_DIRECTORY "${source}/tests")
# What a build without the tests reads.
foreach(part CMakeLists.txt README.md LICENSE cmake compact full man debian packaging)
    file(COPY "${SOURCE_DIR}/${part}" DESTINATION "${source}")
endforeach()
file(COPY "${SOURCE_DIR}/tests/stale_check.cmake" DESTINATION "${source}/tests")
file(COPY "${SOURCE_DIR}/tools/architectures.bash" DESTINATION "${source}/tools")

must_pass("${CMAKE_COMMAND}" -S "${source}" -B "${build}" -G "${GENERATOR}" -DCMAKE_BUILD_TYPE=Release
    -DBUILD_TESTING=OFF -DSYSGLINT_DEBIAN_PACKAGE=OFF
    "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}")
must_pass("${CMAKE_COMMAND}" --build "${build}" --parallel 2)

# The source changed now, and the program two seconds older (for file
# systems that keep whole seconds); not the source later, which the next
# build would leave newer than what it makes.
file(TOUCH "${source}/compact/sysglint.cpp")
file(TIMESTAMP "${source}/compact/sysglint.cpp" changed "%s" UTC)
math(EXPR earlier "${changed} - 2")
execute_process(COMMAND touch -d "@${earlier}" "${build}/sysglint")
modified("${build}/sysglint" before)

set(failed FALSE)
run(status "${CPACK_COMMAND}" --config "${build}/CPackConfig.cmake")
file(GLOB packages "${build}/packages/*.tar.gz")
string(FIND "${status_output}" "${source}/compact/sysglint.cpp, newer than sysglint" named)
if(status EQUAL 0 OR named EQUAL -1 OR packages)
    message("cpack after a change to the source made ${packages}, or did not stop naming it:\n${status_output}")
    set(failed TRUE)
endif()
run(status "${CMAKE_COMMAND}" --install "${build}" --prefix "${SCRATCH_DIR}/prefix")
string(FIND "${status_output}" "${source}/compact/sysglint.cpp, newer than sysglint" named)
if(status EQUAL 0 OR named EQUAL -1 OR EXISTS "${SCRATCH_DIR}/prefix")
    message("cmake --install after a change to the source installed, or did not stop naming it:\n${status_output}")
    set(failed TRUE)
endif()
modified("${build}/sysglint" after)
if(NOT before STREQUAL after)
    message("the program was built again (${before}, then ${after})")
    set(failed TRUE)
endif()

must_pass("${CMAKE_COMMAND}" --build "${build}" --parallel 2)
must_pass("${CPACK_COMMAND}" --config "${build}/CPackConfig.cmake")
file(GLOB packages "${build}/packages/*.tar.gz")
if(NOT packages)
    message("cpack after the build made no tarball")
    set(failed TRUE)
endif()

if(failed)
    message(FATAL_ERROR "an install or a package built, or took a program older than its source")
endif()
file(REMOVE_RECURSE "${SCRATCH_DIR}")
