# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows programs: static, as GUI programs without a console, each with
# its icon and version information; and what the user downloads, built by
#     cmake --build <build> --target windows-dist
# into <build>/dist: Zelmo-<version>-setup.exe (NSIS), Zelmo-<version>.msi
# (for deployment by a school's IT) and Zelmo-<version>-portable.zip.

enable_language(RC)

# Icon, version information and manifest, one resource script per program.
function(zelmo_windows_program target description)
    set(ZELMO_RC_NAME ${target})
    set(ZELMO_RC_FILE ${target}.exe)
    set(ZELMO_RC_DESCRIPTION "${description}")
    set(ZELMO_RC_ICON ${PROJECT_SOURCE_DIR}/data/icons/zelmo.ico)
    set(ZELMO_RC_MANIFEST ${PROJECT_BINARY_DIR}/win/${target}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/platform/win/program.manifest
        ${ZELMO_RC_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/platform/win/version.rc.in
        ${PROJECT_BINARY_DIR}/win/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/win/${target}.rc)
    set_property(SOURCE ${PROJECT_BINARY_DIR}/win/${target}.rc TARGET_DIRECTORY ${target} APPEND PROPERTY
        OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/data/icons/zelmo.ico;${ZELMO_RC_MANIFEST}")
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
endfunction()

zelmo_windows_program(zelmo "Zelmo Bruchrechnen")
zelmo_windows_program(zelmo-help "Zelmo Bruchrechnen – Hilfe")

# The folder and the files the user downloads.
find_program(ZELMO_MAKENSIS makensis)
find_program(ZELMO_STRIP NAMES x86_64-w64-mingw32-strip ${CMAKE_STRIP})
set(ZELMO_QT_DEBIAN_VERSION "")
if(EXISTS ${QT6_INSTALL_PREFIX}/.debian-source-version)
    file(STRINGS ${QT6_INSTALL_PREFIX}/.debian-source-version ZELMO_QT_DEBIAN_VERSION LIMIT_COUNT 1)
endif()
find_program(ZELMO_WIXL wixl)
find_program(ZELMO_MSIBUILD msibuild)
find_program(ZELMO_FAKETIME faketime)
find_program(ZELMO_OSSLSIGNCODE osslsigncode)
set(ZELMO_DIST_DIR ${PROJECT_BINARY_DIR}/dist)
# What the packing step needs, in a file of its own, so that a test can pack
# the same programs into a folder of its own (cmake -DARGS=<this file>
# -DDIST=<folder> -P cmake/windows_dist.cmake).
set(ZELMO_DIST_ARGS ${PROJECT_BINARY_DIR}/win/dist-args.cmake)
file(GENERATE OUTPUT ${ZELMO_DIST_ARGS} CONTENT "\
set(SOURCE [[${PROJECT_SOURCE_DIR}]])
set(VERSION [[${PROJECT_VERSION}]])
set(RELEASE_DATE [[${ZELMO_RELEASE_DATE}]])
set(RELEASE_EPOCH [[${ZELMO_RELEASE_EPOCH}]])
set(ZELMO [[$<TARGET_FILE:zelmo>]])
set(ZELMO_HELP [[$<TARGET_FILE:zelmo-help>]])
set(STRIP [[${ZELMO_STRIP}]])
set(MAKENSIS [[${ZELMO_MAKENSIS}]])
set(WIXL [[${ZELMO_WIXL}]])
set(MSIBUILD [[${ZELMO_MSIBUILD}]])
set(FAKETIME [[${ZELMO_FAKETIME}]])
set(OSSLSIGNCODE [[${ZELMO_OSSLSIGNCODE}]])
set(QT_PREFIX [[${QT6_INSTALL_PREFIX}]])
set(QT_VERSION [[${Qt6_VERSION}]])
set(QT_DEBIAN_VERSION [[${ZELMO_QT_DEBIAN_VERSION}]])
")
# Signed when ZELMO_SIGN_CERT and ZELMO_SIGN_KEY name a certificate and its
# key (PEM) in the environment of the build; see cmake/windows_dist.cmake.
add_custom_target(windows-dist
    COMMAND ${CMAKE_COMMAND} -DARGS=${ZELMO_DIST_ARGS} -DDIST=${ZELMO_DIST_DIR}
        -P ${PROJECT_SOURCE_DIR}/cmake/windows_dist.cmake
    DEPENDS zelmo zelmo-help
    COMMENT "Building the Windows installers and the portable zip"
    VERBATIM)
