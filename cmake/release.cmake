# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# What a release takes from one place: the version from the project, the
# release date from the newest entry of CHANGELOG.md, which must name the
# same version, and the time stamp of reproducible builds from the last
# commit. Also the compiler settings that keep build paths out of the
# programs, so that two builds of one commit give the same bytes.

# The newest entry's heading: "## <version> – <YYYY-MM-DD>".
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md _zelmo_headings REGEX "^## " ENCODING UTF-8)
list(GET _zelmo_headings 0 _zelmo_newest)
if(NOT _zelmo_newest MATCHES "^## ([0-9.]+) – ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "CHANGELOG.md: the newest heading '${_zelmo_newest}' is not '## <version> – <YYYY-MM-DD>'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "CHANGELOG.md's newest entry is version ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}")
endif()
set(ZELMO_RELEASE_DATE ${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4})
set(_year ${CMAKE_MATCH_2})
math(EXPR _month "1${CMAKE_MATCH_3} - 100")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

# The manual pages' date: the German month and the year.
set(_months Januar Februar März April Mai Juni Juli August September Oktober November Dezember)
math(EXPR _index "${_month} - 1")
list(GET _months ${_index} _month_name)
set(ZELMO_RELEASE_MONTH "${_month_name} ${_year}")

# A date YYYY-MM-DD as seconds since 1970 (at midnight UTC) and in the
# form of RFC 2822, for the Debian changelog. The weekday comes from the
# days since 1970-01-01, a Thursday.
function(zelmo_date date epoch_var rfc2822_var)
    string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${date}")
    set(year ${CMAKE_MATCH_1})
    math(EXPR month "1${CMAKE_MATCH_2} - 100")
    set(dd ${CMAKE_MATCH_3})
    math(EXPR day "1${dd} - 100")
    set(y ${year})
    if(month LESS_EQUAL 2)
        math(EXPR y "${year} - 1")
    endif()
    math(EXPR era "${y} / 400")
    math(EXPR yoe "${y} - ${era} * 400")
    math(EXPR mp "(${month} + 9) % 12")
    math(EXPR doy "(153 * ${mp} + 2) / 5 + ${day} - 1")
    math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
    math(EXPR days "${era} * 146097 + ${doe} - 719468")
    set(weekdays Thu Fri Sat Sun Mon Tue Wed)
    math(EXPR index "${days} % 7")
    list(GET weekdays ${index} weekday)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    math(EXPR index "${month} - 1")
    list(GET months ${index} month_name)
    math(EXPR epoch "${days} * 86400")
    set(${epoch_var} ${epoch} PARENT_SCOPE)
    set(${rfc2822_var} "${weekday}, ${dd} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()
zelmo_date(${ZELMO_RELEASE_DATE} ZELMO_RELEASE_EPOCH ZELMO_RELEASE_RFC2822)

# The time stamp of everything the build dates: the builder's
# SOURCE_DATE_EPOCH, else the last commit's time (from the tarball's record
# or from git), else the release date.
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ZELMO_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
elseif(ZELMO_ARCHIVE_COMMIT_TIME MATCHES "^[0-9]+$")
    set(ZELMO_SOURCE_DATE_EPOCH ${ZELMO_ARCHIVE_COMMIT_TIME})
else()
    set(ZELMO_SOURCE_DATE_EPOCH ${ZELMO_RELEASE_EPOCH})
    find_package(Git QUIET)
    if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
            OUTPUT_VARIABLE _commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE _git_result ERROR_QUIET)
        if(_git_result EQUAL 0 AND _commit_time MATCHES "^[0-9]+$")
            set(ZELMO_SOURCE_DATE_EPOCH ${_commit_time})
        endif()
    endif()
endif()

# No build folder or source folder in the programs: file names in
# messages and debug information are relative to the source folder. The
# build folder comes last, so that it is replaced first where it lies
# inside the source folder.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(zelmo_options INTERFACE
        -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
        -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
endif()
