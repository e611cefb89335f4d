# Included by CPack before it makes each package. Every time stamp in the
# packages is SOURCE_DATE_EPOCH, so that two builds of one commit give the
# same bytes. Where the environment sets none, it is the time of the last
# commit, or, in a tree without git's history (such as a source tarball), the
# time of the latest entry of the Debian changelog.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    return()
endif()

set(epoch "")
find_program(SYSGLINT_GIT git)
if(SYSGLINT_GIT AND EXISTS "${CPACK_SYSGLINT_SOURCE_DIR}/.git")
    # safe.directory: the tree may belong to another user than the packager.
    execute_process(
        COMMAND "${SYSGLINT_GIT}" -c "safe.directory=${CPACK_SYSGLINT_SOURCE_DIR}"
            -C "${CPACK_SYSGLINT_SOURCE_DIR}" log -1 --format=%ct
        OUTPUT_VARIABLE epoch RESULT_VARIABLE status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
        set(epoch "")
    endif()
endif()

if(epoch STREQUAL "")
    # The trailer line of the newest entry: " -- Name <address>  Tue, 22 Dec 2026 12:00:00 +0000".
    file(STRINGS "${CPACK_SYSGLINT_SOURCE_DIR}/cmake/debian/changelog" trailer REGEX "^ -- " LIMIT_COUNT 1)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    if(NOT trailer MATCHES "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
        message(FATAL_ERROR "cannot read the date of the newest entry of cmake/debian/changelog")
    endif()
    set(day ${CMAKE_MATCH_1})
    list(FIND months "${CMAKE_MATCH_2}" month)
    set(year ${CMAKE_MATCH_3})
    math(EXPR seconds "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
    math(EXPR offset "${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60")
    set(sign "${CMAKE_MATCH_7}")
    # Days since 1970-01-01 of a Gregorian date, counting years from March so
    # that the leap day comes last.
    math(EXPR month "${month} + 1")
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
        math(EXPR month "${month} + 9")
    else()
        math(EXPR month "${month} - 3")
    endif()
    math(EXPR era "${year} / 400")
    math(EXPR year_of_era "${year} - ${era} * 400")
    math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
    math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
    math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
    math(EXPR epoch "${days} * 86400 + ${seconds} - (${sign}${offset})")
endif()
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
