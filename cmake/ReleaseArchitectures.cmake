# sysglint_release_architectures(<prefix>) reads packaging/release-architectures:
# <prefix> is the list of Debian's names, in the list's order, and for each
# name <prefix>_<name>_<column> holds the row's TRIPLET, QEMU, RPM, MULTIARCH,
# MUSL, LOADER and MACHINE (a - of the list read as empty).
function(sysglint_release_architectures prefix)
    set(list_file "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../packaging/release-architectures")
    file(STRINGS "${list_file}" rows REGEX "^[^#]")
    set(names "")
    foreach(row IN LISTS rows)
        if(NOT row MATCHES "^([^ ]+) +([^ ]+) +([^ ]+) +([^ ]+) +(yes|no) +([^ ]+) +([^ ]+) +([^ ].*)$")
            message(FATAL_ERROR "packaging/release-architectures: a row lacks a column: ${row}")
        endif()
        set(name "${CMAKE_MATCH_1}")
        set(values "${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}" "${CMAKE_MATCH_4}" "${CMAKE_MATCH_5}" "${CMAKE_MATCH_6}"
            "${CMAKE_MATCH_7}" "${CMAKE_MATCH_8}")
        list(APPEND names "${name}")
        foreach(column TRIPLET QEMU RPM MULTIARCH MUSL LOADER MACHINE)
            list(POP_FRONT values value)
            if(value STREQUAL "-")
                set(value "")
            endif()
            set(${prefix}_${name}_${column} "${value}" PARENT_SCOPE)
        endforeach()
    endforeach()
    set(${prefix} "${names}" PARENT_SCOPE)
endfunction()
