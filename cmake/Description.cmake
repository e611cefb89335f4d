# The package's facts are written in debian/control alone, which Debian's tools
# take as they stand; the CPack packages are made from them, and the test
# PackagingDescription holds packaging/arch/PKGBUILD to the description.
# sysglint_control_field(<variable> <field>) sets <variable> to the field's value
# (of its first stanza that has it), continuation lines included.
function(sysglint_control_field variable field)
    file(READ "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../debian/control" text)
    if(NOT text MATCHES "(^|\n)${field}: ([^\n]+(\n [^\n]+)*)")
        message(FATAL_ERROR "debian/control: no ${field} field")
    endif()
    set(${variable} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

# sysglint_description(<prefix>) sets <prefix>_SYNOPSIS, the Description's
# first line (Debian's noun phrase, lower case), <prefix>_SUMMARY, the same with
# a capital, as RPM and Arch Linux want it, and <prefix>_TEXT, the extended
# description, each line without the space that starts it in the field and a
# line "." read as an empty one.
function(sysglint_description prefix)
    sysglint_control_field(description Description)
    if(NOT description MATCHES "^([^\n]+)(\n.+)$")
        message(FATAL_ERROR "debian/control: the Description has no extended description")
    endif()
    set(synopsis "${CMAKE_MATCH_1}")
    string(REPLACE "\n " "\n" extended "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "\n\\.(\n|$)" "\n\\1" extended "${extended}")
    string(SUBSTRING "${extended}" 1 -1 extended)
    string(SUBSTRING "${synopsis}" 0 1 first)
    string(SUBSTRING "${synopsis}" 1 -1 rest)
    string(TOUPPER "${first}" first)
    set(${prefix}_SYNOPSIS "${synopsis}" PARENT_SCOPE)
    set(${prefix}_SUMMARY "${first}${rest}" PARENT_SCOPE)
    set(${prefix}_TEXT "${extended}" PARENT_SCOPE)
endfunction()
