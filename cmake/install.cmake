# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# What an installation holds besides the two programs and the help file
# (installed with their targets): the desktop entry, the icon in the hicolor
# theme, the AppStream metainfo, the manual pages, the copyright file and
# the changelog. And the Debian package,
# built from the same installation by CPack:
#     cmake --build <build> --target package     (or: cd <build> && cpack)

set(ZELMO_APP_ID de.zelmo_bruchrechnen.Zelmo)
set(ZELMO_DATA_SOURCE ${PROJECT_SOURCE_DIR}/data)

install(FILES ${ZELMO_DATA_SOURCE}/${ZELMO_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The metainfo and the manual pages carry the release's version and date.
configure_file(${ZELMO_DATA_SOURCE}/${ZELMO_APP_ID}.metainfo.xml.in
    ${PROJECT_BINARY_DIR}/data/${ZELMO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/${ZELMO_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The PNGs are rendered ahead and committed (data/icons/render.sh).
install(DIRECTORY ${ZELMO_DATA_SOURCE}/icons/hicolor
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
    FILES_MATCHING PATTERN "${ZELMO_APP_ID}.png" PATTERN "${ZELMO_APP_ID}.svg")

set(ZELMO_PACKAGE_MAINTAINER "Zelmo <info@zelmo-bruchrechnen.de>"
    CACHE STRING "Maintainer named in the Debian package")
# usr/share/doc/zelmo: copyright (DEP-5) and changelog.
include(${CMAKE_CURRENT_LIST_DIR}/debian_doc.cmake)
install(FILES ${ZELMO_DOC_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages and the changelog are installed compressed where gzip is
# there to do it; -n: no name or time stamp in the header, so equal sources
# give equal files.
find_program(ZELMO_GZIP gzip)
set(ZELMO_MANPAGES)
foreach(page zelmo.1 zelmo-help.1)
    configure_file(${ZELMO_DATA_SOURCE}/${page}.in ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
    list(APPEND ZELMO_MANPAGES ${PROJECT_BINARY_DIR}/man/${page})
endforeach()
set(ZELMO_CHANGELOG ${ZELMO_DOC_DIR}/changelog)
if(ZELMO_GZIP)
    set(compressed)
    foreach(file IN LISTS ZELMO_MANPAGES ZELMO_CHANGELOG)
        add_custom_command(
            OUTPUT ${file}.gz
            COMMAND ${ZELMO_GZIP} -9 -n -k -f ${file}
            DEPENDS ${file}
            VERBATIM)
        list(APPEND compressed ${file}.gz)
    endforeach()
    add_custom_target(zelmo-manpage ALL DEPENDS ${compressed})
    list(TRANSFORM ZELMO_MANPAGES APPEND .gz)
    string(APPEND ZELMO_CHANGELOG .gz)
endif()
install(FILES ${ZELMO_MANPAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ZELMO_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(NOT PROJECT_IS_TOP_LEVEL)
    return()
endif()

# The Debian package. dpkg-shlibdeps finds the libraries the programs link;
# the windows' fonts and the browser starter are named by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelmo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Bruchrechnen üben – fraction arithmetic practice")
# CPack puts the summary as the synopsis line above this.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Zelmo is a desktop program in which pupils practise fraction arithmetic.\n"
    "Its user interface is German. Three drills (addition and subtraction,\n"
    "multiplication and division, mixed) give random exercises of two to five\n"
    "fractions, check the fully reduced answer and show the exact solution as\n"
    "a mixed number. A second tool factors numbers from 2 to 999 into primes.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.zelmo-bruchrechnen.de/")
set(CPACK_PACKAGE_CONTACT ${ZELMO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)

# The source tarball zelmo-<version>.tar.gz with the top folder
# zelmo-<version>/ (cmake/cpack_project.cmake.in says what it holds):
#     cmake --build <build> --target dist     (the same as: package_source)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME zelmo-${PROJECT_VERSION})
set(ZELMO_DIST_STAGE ${PROJECT_BINARY_DIR}/dist-stage)
set(CPACK_SOURCE_INSTALLED_DIRECTORIES "${ZELMO_DIST_STAGE};/")
find_package(Git QUIET)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_project.cmake.in
    ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)
add_custom_target(dist
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake
            -B ${PROJECT_BINARY_DIR}
    COMMENT "Making the source tarball zelmo-${PROJECT_VERSION}.tar.gz"
    VERBATIM)
