# Run by CTest before the tests: CTest runs the rows and tests that the last
# build of each test program holds, so one added to a source since is not
# found (nor is a change to one run) until the program is built again. Stops
# the run, saying so, where a test program is older than one of its sources.
# PROGRAMS names a file of lines "program|source|source...".
if(NOT EXISTS "${PROGRAMS}")
    return()
endif()
file(STRINGS "${PROGRAMS}" lines)
set(stale "")
foreach(line ${lines})
    string(REPLACE "|" ";" files "${line}")
    list(POP_FRONT files program)
    if(NOT EXISTS "${program}")
        continue()  # not built at all: CTest says so itself
    endif()
    foreach(source ${files})
        if(EXISTS "${source}" AND "${source}" IS_NEWER_THAN "${program}")
            list(APPEND stale "${source}")
        endif()
    endforeach()
endforeach()
if(stale)
    list(REMOVE_DUPLICATES stale)
    list(JOIN stale ", " sources)
    message(FATAL_ERROR "sysglint: ${sources} changed after the last build of the tests, whose rows CTest would run "
                        "instead. Build first (cmake --build --preset test), or run cmake --workflow --preset test.")
endif()
