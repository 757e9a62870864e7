# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The two files every Debian package carries in usr/share/doc/<package>:
#   copyright      machine-readable (DEP-5), from data/copyright.in, with the
#                  licence texts Debian does not ship taken from LICENSES/
#   changelog.gz   CHANGELOG.md in the format of a Debian changelog
# Both are written at configure time and replaced only when they change.
# Needs ZELMO_PACKAGE_MAINTAINER and zelmo_date() (cmake/release.cmake).

set(ZELMO_DOC_DIR ${PROJECT_BINARY_DIR}/doc)

# Texts are carried through CMake's lists with their list-special
# characters set aside.
function(_zelmo_escape text_var)
    set(text "${${text_var}}")
    string(REPLACE ";" "@zelmo_semicolon@" text "${text}")
    string(REPLACE "[" "@zelmo_open@" text "${text}")
    string(REPLACE "]" "@zelmo_close@" text "${text}")
    set(${text_var} "${text}" PARENT_SCOPE)
endfunction()
function(_zelmo_unescape text_var)
    set(text "${${text_var}}")
    string(REPLACE "@zelmo_semicolon@" ";" text "${text}")
    string(REPLACE "@zelmo_open@" "[" text "${text}")
    string(REPLACE "@zelmo_close@" "]" text "${text}")
    set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# Writes content to file only when it differs, so that what depends on it
# is not rebuilt at every configure.
function(_zelmo_write file content)
    file(WRITE ${file}.new "${content}")
    configure_file(${file}.new ${file} COPYONLY)
    file(REMOVE ${file}.new)
endfunction()

# A licence text as the body of a DEP-5 field: every line indented by one
# blank, empty lines as " .".
function(_zelmo_dep5_body file out_var)
    file(READ ${file} text)
    string(REGEX REPLACE "[ \t\r]+\n" "\n" text "${text}")
    string(REGEX REPLACE "\n+$" "" text "${text}")
    string(REPLACE "\n" "\n " text " ${text}")
    while(text MATCHES "\n \n")
        string(REPLACE "\n \n" "\n .\n" text "${text}")
    endwhile()
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# --- copyright ---------------------------------------------------------------

_zelmo_dep5_body(${PROJECT_SOURCE_DIR}/LICENSES/CC-BY-SA-4.0.txt ZELMO_CC_BY_SA_4_0_TEXT)
file(READ ${PROJECT_SOURCE_DIR}/data/copyright.in _template)
# The template's own comment lines (its licence header) stay behind.
string(REGEX REPLACE "^(#[^\n]*\n)+\n*" "" _template "${_template}")
string(CONFIGURE "${_template}" _copyright @ONLY)
_zelmo_write(${ZELMO_DOC_DIR}/copyright "${_copyright}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/data/copyright.in ${PROJECT_SOURCE_DIR}/LICENSES/CC-BY-SA-4.0.txt)

# --- changelog ---------------------------------------------------------------

# Each "## <version> – <date>" of CHANGELOG.md becomes one entry; its
# bullets ("- ") become "  * ", their continued lines keep their place under
# the bullet's text. Anything else (title, notes, blank lines) is left out.
file(READ ${PROJECT_SOURCE_DIR}/CHANGELOG.md _text)
_zelmo_escape(_text)
string(REPLACE "\n" ";" _lines "${_text}")
set(_changelog "")
set(_entry_end "")
foreach(_line IN LISTS _lines)
    if(_line MATCHES "^## ([0-9.]+) – ([0-9-]+)$")
        zelmo_date(${CMAKE_MATCH_2} _epoch _rfc2822)
        string(APPEND _changelog "${_entry_end}zelmo (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
        set(_entry_end "\n -- ${ZELMO_PACKAGE_MAINTAINER}  ${_rfc2822}\n\n")
    elseif(_entry_end AND _line MATCHES "^- (.*)$")
        string(APPEND _changelog "  * ${CMAKE_MATCH_1}\n")
    elseif(_entry_end AND _line MATCHES "^  +([^ ].*)$")
        string(APPEND _changelog "    ${CMAKE_MATCH_1}\n")
    endif()
endforeach()
string(APPEND _changelog "${_entry_end}")
string(REGEX REPLACE "\n\n$" "\n" _changelog "${_changelog}")
_zelmo_unescape(_changelog)
_zelmo_write(${ZELMO_DOC_DIR}/changelog "${_changelog}")
