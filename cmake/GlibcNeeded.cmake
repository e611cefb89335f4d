# sysglint_glibc_needed(<variable> <readelf> <file>...) sets <variable> to the
# highest version of the GNU C library that the files need, from the version
# needs readelf shows (symbol versions, and GLIBC_ABI_DT_RELR, which no symbol
# carries: glibc has it from 2.36 on); empty when they need none.
function(sysglint_glibc_needed variable readelf)
    set(highest "")
    foreach(file IN LISTS ARGN)
        execute_process(COMMAND "${readelf}" --version-info --wide "${file}"
            OUTPUT_VARIABLE info RESULT_VARIABLE status ERROR_VARIABLE error)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "${readelf} --version-info ${file} failed: ${error}")
        endif()
        # Only the needs, not the versions the file defines itself.
        string(FIND "${info}" "Version needs section" needs)
        if(needs LESS 0)
            continue()
        endif()
        string(SUBSTRING "${info}" ${needs} -1 info)
        string(REGEX MATCHALL "Name: GLIBC_[A-Z0-9_.]+" names "${info}")
        foreach(name IN LISTS names)
            string(REPLACE "Name: GLIBC_" "" version "${name}")
            if(version STREQUAL "ABI_DT_RELR")
                set(version 2.36)
            elseif(NOT version MATCHES "^[0-9]+(\\.[0-9]+)*$")
                message(FATAL_ERROR "${file} needs GLIBC_${version}, which no release of the C library promises")
            endif()
            if(highest STREQUAL "" OR version VERSION_GREATER highest)
                set(highest "${version}")
            endif()
        endforeach()
    endforeach()
    set(${variable} "${highest}" PARENT_SCOPE)
endfunction()
