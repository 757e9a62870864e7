# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Run by the windows-dist target (cmake -DARGS=<build>/win/dist-args.cmake
# -DDIST=<folder> -P): stages the programs, the help file and the licence
# texts, and packs them as the portable zip, the NSIS installer and the MSI.
# Every staged file gets the release date as its time, and the MSI is written
# at that time, so that two builds of one commit give the same bytes.
#
# Signing: when the environment names a certificate and its private key,
#     ZELMO_SIGN_CERT=<certificate chain, PEM> ZELMO_SIGN_KEY=<key, PEM>
# both programs, the uninstaller, the installer and the MSI are signed with
# osslsigncode (SHA-256). The key is read where it lies and never copied.
# Without them nothing is signed and the bytes are those of any other build.

cmake_policy(SET CMP0057 NEW) # if(IN_LIST)

# -DVERSION=<version> packs the same programs as another version, as the test
# of an upgrade needs.
set(version_asked "${VERSION}")
include(${ARGS})
if(version_asked)
    set(VERSION "${version_asked}")
endif()
# -DDOWNLOADS=<some of setup;msi;zip> makes only those, for a test that
# needs one of them.
if(NOT DEFINED DOWNLOADS)
    set(DOWNLOADS setup msi zip)
endif()
set(name Zelmo-${VERSION})

set(sign_cert "$ENV{ZELMO_SIGN_CERT}")
set(sign_key "$ENV{ZELMO_SIGN_KEY}")
set(signing OFF)
if(sign_cert OR sign_key)
    if(NOT EXISTS "${sign_cert}" OR NOT EXISTS "${sign_key}")
        message(FATAL_ERROR "Signing needs both ZELMO_SIGN_CERT and ZELMO_SIGN_KEY, each an existing PEM file")
    endif()
    if(NOT OSSLSIGNCODE)
        message(FATAL_ERROR "Signing needs osslsigncode (Debian: apt-get install osslsigncode)")
    endif()
    set(signing ON)
    set(sign_command sh ${SOURCE}/cmake/windows_sign.sh ${OSSLSIGNCODE} ${sign_cert} ${sign_key})
endif()
# Signs a file in place.
function(zelmo_sign file)
    if(signing)
        execute_process(COMMAND ${sign_command} ${file} COMMAND_ERROR_IS_FATAL ANY)
    endif()
endfunction()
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
    zelmo_sign(${stage}/${file})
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

file(REMOVE ${DIST}/${name}-portable.zip ${DIST}/${name}-setup.exe ${DIST}/${name}.msi)
# zip -X leaves out the extra fields with access and change times; the list
# is sorted, and the times are read in UTC.
if("zip" IN_LIST DOWNLOADS)
    list(JOIN staged "\n" zip_list)
    file(WRITE ${DIST}/zip-list.txt "${zip_list}\n")
    find_program(ZIP zip REQUIRED)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -X -D -q ${DIST}/${name}-portable.zip -@
        INPUT_FILE ${DIST}/zip-list.txt WORKING_DIRECTORY ${DIST}/stage COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${DIST}/zip-list.txt)
endif()

# The installer's side picture, 164 by 314 pixels: the icon on a light
# ground, drawn here from the icon's own PNG.
find_program(CONVERT convert)
set(side ${DIST}/build/side.bmp)
file(MAKE_DIRECTORY ${DIST}/build)
if(CONVERT AND "setup" IN_LIST DOWNLOADS)
    execute_process(COMMAND ${CONVERT} -size 164x314 "gradient:#f4f8fd-#dceff0"
            ${SOURCE}/data/icons/hicolor/128x128/apps/de.zelmo_bruchrechnen.Zelmo.png
            -gravity north -geometry +0+48 -composite -type TrueColor BMP3:${side}
        COMMAND_ERROR_IS_FATAL ANY)
    # The installer keeps the picture's time with it.
    execute_process(COMMAND touch -d "${RELEASE_DATE} 00:00:00 UTC" ${side} COMMAND_ERROR_IS_FATAL ANY)
endif()

if(NOT "setup" IN_LIST DOWNLOADS)
elseif(NOT MAKENSIS OR NOT CONVERT)
    message(WARNING "makensis or convert not found: no installer (Debian: apt-get install nsis imagemagick)")
else()
    set(nsis_sign "")
    if(signing)
        # The uninstaller is written by the installer from bytes makensis
        # keeps: it is signed while makensis runs.
        set(sign_line "")
        foreach(word ${sign_command})
            string(APPEND sign_line " \"${word}\"")
        endforeach()
        set(nsis_sign "-DSIGN=${sign_line}")
    endif()
    execute_process(COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8
            -DVERSION=${VERSION} -DSTAGE=${stage} -DICON=${SOURCE}/data/icons/zelmo.ico -DSIDE=${side}
            ${nsis_sign} -DOUTFILE=${DIST}/${name}-setup.exe ${SOURCE}/platform/win/installer.nsi
        COMMAND_ERROR_IS_FATAL ANY)
    zelmo_sign(${DIST}/${name}-setup.exe)
endif()

# The MSI, for installing on many machines at once. Its codes follow from the
# version alone: the upgrade code stays, the product and package codes are
# those of this version, so that a later version replaces this one.
if(NOT "msi" IN_LIST DOWNLOADS)
elseif(NOT WIXL OR NOT MSIBUILD OR NOT FAKETIME)
    message(WARNING "wixl, msibuild or faketime not found: no MSI (Debian: apt-get install wixl msitools faketime)")
else()
    set(upgrade_code 6C0D3F1E-6E1A-4B43-9F52-3A8D2E5B7C41)
    string(UUID product_code NAMESPACE ${upgrade_code} NAME "product ${VERSION}" TYPE SHA1 UPPER)
    string(UUID package_code NAMESPACE ${upgrade_code} NAME "package ${VERSION}" TYPE SHA1 UPPER)
    foreach(component programs licences menu menu_adfree)
        string(UUID guid_${component} NAMESPACE ${upgrade_code} NAME "component ${component}" TYPE SHA1 UPPER)
    endforeach()
    # The size the Apps entry shows, in KiB, as Windows counts it: each file
    # rounded up to whole KiB.
    set(size_kb 0)
    set(licence_files "")
    set(n 0)
    foreach(file ${staged})
        if(NOT IS_DIRECTORY ${DIST}/stage/${file})
            file(SIZE ${DIST}/stage/${file} bytes)
            math(EXPR size_kb "${size_kb} + (${bytes} + 1023) / 1024")
        endif()
        if(file MATCHES "^${name}/Lizenzen/(.+)$")
            math(EXPR n "${n} + 1")
            string(APPEND licence_files "
              <File Id=\"licence${n}\" Name=\"${CMAKE_MATCH_1}\" Source=\"../stage/${file}\"/>")
        endif()
    endforeach()
    set(stage_rel ../stage/${name})
    configure_file(${SOURCE}/data/icons/zelmo.ico ${DIST}/build/zelmo.ico COPYONLY)
    configure_file(${SOURCE}/platform/win/installer.wxs ${DIST}/build/zelmo.wxs @ONLY)
    # wixl takes the summary's times from the clock and a random package
    # code: the clock stands at the release date, and msibuild sets the code.
    # The files' own times stay as they are (NO_FAKE_STAT).
    set(at_release NO_FAKE_STAT=1 ${FAKETIME} -f "${RELEASE_DATE} 00:00:00")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${at_release}
            ${WIXL} -a x64 -o ${DIST}/${name}.msi zelmo.wxs
        WORKING_DIRECTORY ${DIST}/build COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${at_release}
            ${MSIBUILD} ${DIST}/${name}.msi -s "Zelmo ${VERSION}" "Die Zelmo-Entwickler" "x64;1031" "{${package_code}}"
        COMMAND_ERROR_IS_FATAL ANY)
    # msibuild takes no query after the summary.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${at_release}
            ${MSIBUILD} ${DIST}/${name}.msi -q "UPDATE `Component` SET `Condition` = 'ADFREE <> \"1\"' WHERE `Component` = 'Menu'"
            -q "UPDATE `Component` SET `Condition` = 'ADFREE = \"1\"' WHERE `Component` = 'MenuAdfree'"
        COMMAND_ERROR_IS_FATAL ANY)
    zelmo_sign(${DIST}/${name}.msi)
endif()
message(STATUS "Windows downloads in ${DIST}: ${DOWNLOADS}")
