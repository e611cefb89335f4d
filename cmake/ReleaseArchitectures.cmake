# sysglint_release_architectures(<prefix>) reads packaging/release-architectures:
# <prefix> is the list of Debian's names, in the list's order, and for each
# name <prefix>_<name>_<column> holds the row's TRIPLET, QEMU, RPM, MULTIARCH,
# MUSL, LOADER, ARCHLINUX, DEB, MACHINE and README (a - of the list read as
# empty), and <prefix>_<name>_LINE the row's line, for messages.
function(sysglint_release_architectures prefix)
    set(list_file "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../packaging/release-architectures")
    file(STRINGS "${list_file}" lines)
    set(names "")
    set(number 0)
    foreach(row IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(row STREQUAL "" OR row MATCHES "^#")
            continue()
        endif()
        # An expression holds 9 groups at most: the README's name first, then
        # the columns up to the Arch Linux name, then the last two.
        set(read NO)
        if(row MATCHES "^(.*[^ ]) *\\| *([^ ].*)$")
            set(readme "${CMAKE_MATCH_2}")
            if(CMAKE_MATCH_1 MATCHES
                "^([^ ]+) +([^ ]+) +([^ ]+) +([^ ]+) +(yes|no) +([^ ]+) +([^ ]+) +([^ ]+) +([^ ]+ +[^ ].*)$")
                set(read YES)
                set(name "${CMAKE_MATCH_1}")
                set(values "${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}" "${CMAKE_MATCH_4}" "${CMAKE_MATCH_5}"
                    "${CMAKE_MATCH_6}" "${CMAKE_MATCH_7}" "${CMAKE_MATCH_8}")
                string(REGEX MATCH "^([^ ]+) +(.*)$" ignored "${CMAKE_MATCH_9}")
                list(APPEND values "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" "${readme}")
            endif()
        endif()
        if(NOT read)
            message(FATAL_ERROR "packaging/release-architectures:${number}: the row lacks a column: ${row}")
        endif()
        list(APPEND names "${name}")
        set(${prefix}_${name}_LINE ${number} PARENT_SCOPE)
        foreach(column TRIPLET QEMU RPM MULTIARCH MUSL LOADER ARCHLINUX DEB MACHINE README)
            list(POP_FRONT values value)
            if(value STREQUAL "-")
                set(value "")
            endif()
            set(${prefix}_${name}_${column} "${value}" PARENT_SCOPE)
        endforeach()
    endforeach()
    set(${prefix} "${names}" PARENT_SCOPE)
endfunction()
