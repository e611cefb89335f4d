# Run by CTest after the tests: one line on how many end-to-end tests skipped
# for want of a sandbox, and why. Silent when none did.
if(NOT EXISTS "${LOG}")
    return()
endif()
file(STRINGS "${LOG}" reasons)
list(LENGTH reasons count)
if(count EQUAL 0)
    return()
endif()
list(REMOVE_DUPLICATES reasons)  # the reasons hold no semicolons
list(JOIN reasons "; " why)
if(count EQUAL 1)
    message("sysglint: 1 end-to-end test was skipped: ${why}")
else()
    message("sysglint: ${count} end-to-end tests were skipped: ${why}")
endif()
