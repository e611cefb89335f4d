# sysglint_description(<prefix>) reads the package's description where it is
# written, the Description field of debian/control, which Debian's tools take
# as it stands; the CPack packages are made from it and the test
# PackagingDescription holds packaging/arch/PKGBUILD to it. It sets
# <prefix>_SYNOPSIS, the field's first line (Debian's noun phrase, lower
# case), <prefix>_SUMMARY, the same with a capital, as RPM and Arch Linux want
# it, and <prefix>_TEXT, the extended description, each line without the
# space that starts it in the field and a line "." read as an empty one.
function(sysglint_description prefix)
    set(control "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../debian/control")
    file(READ "${control}" text)
    if(NOT text MATCHES "(^|\n)Description: ([^\n]+)((\n [^\n]+)+)")
        message(FATAL_ERROR "debian/control: no Description with an extended description")
    endif()
    set(synopsis "${CMAKE_MATCH_2}")
    set(extended "${CMAKE_MATCH_3}")
    string(REPLACE "\n " "\n" extended "${extended}")
    string(REGEX REPLACE "\n\\.(\n|$)" "\n\\1" extended "${extended}")
    string(SUBSTRING "${extended}" 1 -1 extended)
    string(SUBSTRING "${synopsis}" 0 1 first)
    string(SUBSTRING "${synopsis}" 1 -1 rest)
    string(TOUPPER "${first}" first)
    set(${prefix}_SYNOPSIS "${synopsis}" PARENT_SCOPE)
    set(${prefix}_SUMMARY "${first}${rest}" PARENT_SCOPE)
    set(${prefix}_TEXT "${extended}" PARENT_SCOPE)
endfunction()
