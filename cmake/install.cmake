# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# What an installation holds besides the two programs and the help file
# (installed with their targets): the desktop entry, the icon in the hicolor
# theme, the AppStream metainfo and the manual page. And the Debian package,
# built from the same installation by CPack:
#     cmake --build <build> --target package     (or: cd <build> && cpack)

set(ZELMO_APP_ID de.zelmo_bruchrechnen.Zelmo)
set(ZELMO_DATA_SOURCE ${PROJECT_SOURCE_DIR}/data)

install(FILES ${ZELMO_DATA_SOURCE}/${ZELMO_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZELMO_DATA_SOURCE}/${ZELMO_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The PNGs are rendered ahead and committed (data/icons/render.sh).
install(DIRECTORY ${ZELMO_DATA_SOURCE}/icons/hicolor
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
    FILES_MATCHING PATTERN "${ZELMO_APP_ID}.png" PATTERN "${ZELMO_APP_ID}.svg")

# Manual pages are installed compressed where gzip is there to do it.
find_program(ZELMO_GZIP gzip)
if(ZELMO_GZIP)
    set(ZELMO_MANPAGE ${PROJECT_BINARY_DIR}/man/zelmo.1.gz)
    # -n: no name or time stamp in the header, so equal sources give equal files.
    add_custom_command(
        OUTPUT ${ZELMO_MANPAGE}
        COMMAND ${CMAKE_COMMAND} -E copy ${ZELMO_DATA_SOURCE}/zelmo.1 ${PROJECT_BINARY_DIR}/man/zelmo.1
        COMMAND ${ZELMO_GZIP} -9 -n -f ${PROJECT_BINARY_DIR}/man/zelmo.1
        DEPENDS ${ZELMO_DATA_SOURCE}/zelmo.1
        COMMENT "Compressing the manual page"
        VERBATIM)
    add_custom_target(zelmo-manpage ALL DEPENDS ${ZELMO_MANPAGE})
else()
    set(ZELMO_MANPAGE ${ZELMO_DATA_SOURCE}/zelmo.1)
endif()
install(FILES ${ZELMO_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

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
set(ZELMO_PACKAGE_MAINTAINER "Zelmo <info@zelmo-bruchrechnen.de>"
    CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGE_CONTACT ${ZELMO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
include(CPack)
