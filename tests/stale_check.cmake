# Stops whatever would use a file of a build that is older than what it is
# made from, naming the newer file: CTest runs it before any test
# (CTestCustom.cmake.in), since CTest builds nothing and would run the last
# build's programs and rows; every install runs it before it copies anything
# (the top CMakeLists.txt), and so does CPack, which installs what it packages
# and builds nothing either.
#
# PROGRAMS, HELPERS and TESTS each name a list written at configure time (any
# may be left out): the programs and what an install takes with them, the
# test programs' preload libraries and helper programs, the test programs. A
# list's first line is "BUILD_TREE|SOURCE_TREE"; each other line is
# "FILE|FROM|FROM...". A FROM is a source, or a target's object directory
# (ending in .dir), which stands for the commands that build the target
# (Makefile generators write them there, rewriting them only when they
# change: a change to CMakeLists.txt or the cache that alters the target
# reaches it through them) and for every file the compiler read for it (the
# compiler's dependency files, which CMake lists there; before CMake 3.20, the
# project's headers that CMake found itself). So the check stops
# where the build would make a file again, and nowhere else. The build tree's
# own inputs (CMakeLists.txt, the cache, the toolchain file) are compared as
# the build compares them before it configures again.
#
# With UNDER_TEST, as CTest runs it: where SYSGLINT_TEST_PROGRAMS_DIR names
# the programs under test, this build's programs are not under test, and the
# programs' list is the one in that directory's CMakeFiles/ instead, where it
# is a build tree of ours (tools/emulated-suite's cross build); installed
# programs have no sources here to be older than. The same for the helpers
# with SYSGLINT_TEST_HELPERS_DIR.
#
# It only reads, so that root may run it in another user's tree.
cmake_policy(VERSION 3.18)

set(lists "")
foreach(kind PROGRAMS HELPERS TESTS)
    if("${${kind}}" STREQUAL "")
        continue()
    endif()
    set(list "${${kind}}")
    set(elsewhere "")
    if(UNDER_TEST AND kind STREQUAL "PROGRAMS")
        set(elsewhere "$ENV{SYSGLINT_TEST_PROGRAMS_DIR}")
    elseif(UNDER_TEST AND kind STREQUAL "HELPERS")
        set(elsewhere "$ENV{SYSGLINT_TEST_HELPERS_DIR}")
    endif()
    if(NOT elsewhere STREQUAL "")
        get_filename_component(name "${list}" NAME)
        set(list "${elsewhere}/CMakeFiles/${name}")
    endif()
    if(EXISTS "${list}")
        list(APPEND lists "${list}")
    endif()
endforeach()

# The files a compiler's dependency file names (the source and every header
# it read), made absolute from DIR, where the compiler ran.
function(compiler_read depfile dir out)
    file(READ "${depfile}" text)
    string(REPLACE "\\\n" " " text "${text}")
    string(REGEX REPLACE "^[^:]*:" "" text "${text}")  # the object it is for
    string(REGEX MATCHALL "[^ \t\n]+" files "${text}")
    set(read "")
    foreach(file ${files})
        get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${dir}")
        list(APPEND read "${file}")
    endforeach()
    set(${out} "${read}" PARENT_SCOPE)
endfunction()

# What a FROM entry of TREE's list stands for.
function(expand from tree out)
    if(NOT from MATCHES "\\.dir$")
        set(${out} "${from}" PARENT_SCOPE)
        return()
    endif()
    set(files "${from}/flags.make" "${from}/build.make" "${from}/link.txt")
    if(EXISTS "${from}/depend.make")
        # CMake before 3.20 finds the headers itself: "OBJECT: FILE" lines,
        # relative to TREE.
        file(STRINGS "${from}/depend.make" lines REGEX "^[^#].*: ")
        foreach(line ${lines})
            string(REGEX REPLACE "^.*: " "" file "${line}")
            get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${tree}")
            list(APPEND files "${file}")
        endforeach()
    endif()
    if(EXISTS "${from}/DependInfo.cmake")
        # Groups of four: source, object, compiler, dependency file; the
        # last two relative to TREE. The compiler runs in the target's own
        # binary directory, two levels above its object directory.
        include("${from}/DependInfo.cmake")
        get_filename_component(dir "${from}/../.." ABSOLUTE)
        set(groups ${CMAKE_DEPENDS_DEPENDENCY_FILES})
        while(groups)
            list(POP_FRONT groups source object compiler depfile)
            get_filename_component(depfile "${depfile}" ABSOLUTE BASE_DIR "${tree}")
            if(EXISTS "${depfile}")
                compiler_read("${depfile}" "${dir}" read)
                list(APPEND files ${read})
            endif()
        endwhile()
    endif()
    set(${out} "${files}" PARENT_SCOPE)
endfunction()

# Notes that FILE is newer than WHAT, of the build tree TREE.
macro(note tree file what)
    list(APPEND stale_trees "${tree}")
    list(APPEND changed "${file}")
    list(APPEND "newer_than_${file}" "${what}")
endmacro()

# TREE's build configures again where an input of its last configure is newer
# than what that configure wrote.
macro(check_configure tree)
    set(CMAKE_MAKEFILE_OUTPUTS "")
    set(CMAKE_MAKEFILE_DEPENDS "")
    if(EXISTS "${tree}/CMakeFiles/Makefile.cmake")
        include("${tree}/CMakeFiles/Makefile.cmake")
    endif()
    foreach(written ${CMAKE_MAKEFILE_OUTPUTS})
        get_filename_component(written "${written}" ABSOLUTE BASE_DIR "${tree}")
        foreach(input ${CMAKE_MAKEFILE_DEPENDS})
            get_filename_component(input "${input}" ABSOLUTE BASE_DIR "${tree}")
            if(EXISTS "${input}" AND EXISTS "${written}" AND NOT "${written}" IS_NEWER_THAN "${input}")
                note("${tree}" "${input}" "the last configure of ${tree}")
            endif()
        endforeach()
    endforeach()
endmacro()

set(changed "")
set(stale_trees "")
set(ours "")
foreach(list ${lists})
    file(STRINGS "${list}" lines)
    list(POP_FRONT lines trees_of_list)
    string(REPLACE "|" ";" trees_of_list "${trees_of_list}")
    list(GET trees_of_list 0 tree)
    list(APPEND ours ${trees_of_list})
    check_configure("${tree}")
    foreach(line ${lines})
        string(REPLACE "|" ";" froms "${line}")
        list(POP_FRONT froms built)
        if(NOT EXISTS "${built}")
            continue()  # never built: what looks for it says so
        endif()
        set(files "")
        foreach(from ${froms})
            expand("${from}" "${tree}" expanded)
            list(APPEND files ${expanded})
        endforeach()
        list(REMOVE_DUPLICATES files)
        file(RELATIVE_PATH name "${tree}" "${built}")
        foreach(file ${files})
            # Newer, not as new: make remakes nothing for an equal time stamp
            # (gzip gives its output its input's).
            if(EXISTS "${file}" AND NOT "${built}" IS_NEWER_THAN "${file}")
                note("${tree}" "${file}" "${name}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(changed)
    list(REMOVE_DUPLICATES changed)
    list(REMOVE_DUPLICATES stale_trees)
    # Every changed file of the checkout and the build tree is named; an
    # upgrade of a package the build reads (compiler headers, GoogleTest)
    # changes hundreds of the machine's, of which the first few say enough.
    set(report "")
    set(machine "")
    foreach(file ${changed})
        set(mine FALSE)
        foreach(tree ${ours})
            string(FIND "${file}" "${tree}/" at)
            if(at EQUAL 0)
                set(mine TRUE)
            endif()
        endforeach()
        list(REMOVE_DUPLICATES "newer_than_${file}")
        list(JOIN "newer_than_${file}" ", " what)
        if(mine)
            string(APPEND report "\n  ${file}, newer than ${what}")
        else()
            list(APPEND machine "${file}, newer than ${what}")
        endif()
    endforeach()
    list(LENGTH machine count)
    set(limit 12)
    if(count GREATER limit)
        math(EXPR more "${count} - ${limit}")
        list(SUBLIST machine 0 ${limit} machine)
        list(APPEND machine "and ${more} more of the machine's files")
    endif()
    foreach(line ${machine})
        string(APPEND report "\n  ${line}")
    endforeach()
    list(TRANSFORM stale_trees PREPEND "cmake --build ")
    list(JOIN stale_trees ", " builds)
    message(FATAL_ERROR "sysglint: changed since the last build, which has yet to make what is tested, installed or "
                        "packaged again from them:${report}\nBuild first: ${builds} (a preset's tree: cmake --build "
                        "--preset NAME).")
endif()
