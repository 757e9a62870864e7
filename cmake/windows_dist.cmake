# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Run by the windows-dist target (cmake -P): stages the programs, the help
# file and the licence texts, and packs them as the portable zip and the
# NSIS installer. Every staged file gets the release date as its time, so
# that two builds of one commit give the same bytes.

set(name Zelmo-${VERSION})
set(stage ${DIST}/stage/${name})
file(REMOVE_RECURSE ${DIST}/stage)
file(MAKE_DIRECTORY ${stage}/Lizenzen)

# Stripped: the symbols are for debugging and double the size. strip writes
# a time into the program's header: the release date, not the clock's.
foreach(program ${ZELMO} ${ZELMO_HELP})
    get_filename_component(file ${program} NAME)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${RELEASE_EPOCH}
            ${STRIP} --strip-all -o ${stage}/${file} ${program}
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(COPY ${SOURCE}/help/zelmo.hlp DESTINATION ${stage})
configure_file(${SOURCE}/LICENSES/GPL-3.0-or-later.txt ${stage}/LIZENZ.txt COPYONLY)

# Qt is linked in statically: its licences, and those of the parts it bundles,
# travel with the programs, as do the MinGW run-time's.
file(GLOB qt_licenses ${QT_PREFIX}/licenses/*.txt)
foreach(license ${qt_licenses})
    get_filename_component(file ${license} NAME)
    configure_file(${license} ${stage}/Lizenzen/Qt-${file} COPYONLY)
endforeach()
foreach(doc mingw-w64-common gcc-mingw-w64-base)
    if(EXISTS /usr/share/doc/${doc}/copyright)
        configure_file(/usr/share/doc/${doc}/copyright ${stage}/Lizenzen/${doc}-copyright.txt COPYONLY)
    endif()
endforeach()

set(qt_source "Qt ${QT_VERSION}")
if(QT_DEBIAN_VERSION)
    set(qt_source "Qt ${QT_VERSION}, Debian-Quellpaket qt6-base ${QT_DEBIAN_VERSION}")
endif()
file(WRITE ${stage}/QUELLTEXT.txt "Zelmo ${VERSION} für Windows: Quelltext
=========================================

Zelmo ist freie Software unter der GNU General Public License, Version 3
oder (nach Ihrer Wahl) jeder späteren Version: siehe LIZENZ.txt.

zelmo.exe und zelmo-help.exe enthalten statisch gebunden:
- ${qt_source}, unter der GNU Lesser General
  Public License 3 (Lizenzen/Qt-LGPL-3.0-only.txt) bzw. der GNU General
  Public License; die Lizenzen der mitgelieferten Teile von Qt (FreeType,
  HarfBuzz, libpng, libjpeg, zlib, PCRE2, double-conversion, md4c) stehen in
  Lizenzen/Qt-debian-copyright.txt;
- die Laufzeitbibliotheken von MinGW-w64 und GCC (Lizenzen/).

Den vollständigen Quelltext dieser Programme bekommen Sie:
- Zelmo: als Quelltextarchiv zelmo-${VERSION}.tar.gz von der Zelmo-Homepage,
  https://www.zelmo-bruchrechnen.de/ . Darin baut scripts/build-qt-win.sh Qt
  genau so, wie es hier gebunden ist, und cmake/windows.cmake die Programme.
- Qt: als Debian-Quellpaket qt6-base ${QT_DEBIAN_VERSION} aus dem
  Debian-Archiv (apt-get source qt6-base=${QT_DEBIAN_VERSION}).

Außerdem schicken wir jedem, der diese Programme erhalten hat, auf Anfrage
an info@zelmo-bruchrechnen.de den vollständigen Quelltext von Zelmo und Qt
auf einem üblichen Datenträger oder zum Herunterladen, zum Selbstkostenpreis.
Dieses Angebot gilt mindestens drei Jahre nach dem ${RELEASE_DATE}.
")
file(WRITE ${stage}/LIESMICH.txt "Zelmo ${VERSION} – Bruchrechnen üben
=====================================

zelmo.exe startet das Programm. Die Hilfe (F1 oder die Hilfe-Knöpfe) zeigt
zelmo-help.exe an; die Hilfedatei zelmo.hlp muss neben den Programmen liegen.
Das Programm schreibt keine Dateien und keine Einträge in die Registrierung.
\"zelmo.exe adfree\" startet es ohne den Hinweis auf die Homepage.

Lizenz: LIZENZ.txt; Quelltext: QUELLTEXT.txt; weitere Lizenzen: Lizenzen\\
")

# Same times, same bytes.
file(GLOB_RECURSE staged LIST_DIRECTORIES true RELATIVE ${DIST}/stage ${stage}/*)
list(SORT staged)
execute_process(COMMAND touch -d "${RELEASE_DATE} 00:00:00 UTC" ${stage} ${staged}
    WORKING_DIRECTORY ${DIST}/stage COMMAND_ERROR_IS_FATAL ANY)

file(REMOVE ${DIST}/${name}-portable.zip ${DIST}/${name}-setup.exe)
# zip -X leaves out the extra fields with access and change times; the list
# is sorted, and the times are read in UTC.
list(JOIN staged "\n" zip_list)
file(WRITE ${DIST}/zip-list.txt "${zip_list}\n")
find_program(ZIP zip REQUIRED)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -X -D -q ${DIST}/${name}-portable.zip -@
    INPUT_FILE ${DIST}/zip-list.txt WORKING_DIRECTORY ${DIST}/stage COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${DIST}/zip-list.txt)

if(NOT MAKENSIS)
    message(WARNING "makensis not found: no installer (Debian: apt-get install nsis)")
    return()
endif()
execute_process(COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8
        -DVERSION=${VERSION} -DSTAGE=${stage} -DICON=${SOURCE}/data/icons/zelmo.ico
        -DOUTFILE=${DIST}/${name}-setup.exe ${SOURCE}/platform/win/installer.nsi
    COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Windows downloads: ${DIST}/${name}-setup.exe, ${DIST}/${name}-portable.zip")
