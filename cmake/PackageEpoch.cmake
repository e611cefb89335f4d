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
    set(changelog "${CPACK_SYSGLINT_SOURCE_DIR}/debian/changelog")
    find_program(SYSGLINT_DPKG_PARSECHANGELOG dpkg-parsechangelog)
    if(NOT SYSGLINT_DPKG_PARSECHANGELOG)
        message(FATAL_ERROR "without git's history the packages' time stamp is the date of the newest entry of "
            "${changelog}, which needs dpkg-parsechangelog (dpkg-dev), or set SOURCE_DATE_EPOCH")
    endif()
    execute_process(COMMAND "${SYSGLINT_DPKG_PARSECHANGELOG}" -l "${changelog}" -STimestamp
        OUTPUT_VARIABLE epoch RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
        message(FATAL_ERROR "cannot read the date of the newest entry of ${changelog}")
    endif()
endif()
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
