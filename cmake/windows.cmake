# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows programs: static, as GUI programs without a console, each with
# its icon and version information; and what the user downloads, built by
#     cmake --build <build> --target windows-dist
# into <build>/dist: Zelmo-<version>-setup.exe (NSIS) and
# Zelmo-<version>-portable.zip.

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

# The folder and the two files the user downloads.
find_program(ZELMO_MAKENSIS makensis)
find_program(ZELMO_STRIP NAMES x86_64-w64-mingw32-strip ${CMAKE_STRIP})
set(ZELMO_QT_DEBIAN_VERSION "")
if(EXISTS ${QT6_INSTALL_PREFIX}/.debian-source-version)
    file(STRINGS ${QT6_INSTALL_PREFIX}/.debian-source-version ZELMO_QT_DEBIAN_VERSION LIMIT_COUNT 1)
endif()
set(ZELMO_DIST_DIR ${PROJECT_BINARY_DIR}/dist)
add_custom_target(windows-dist
    COMMAND ${CMAKE_COMMAND}
        -DSOURCE=${PROJECT_SOURCE_DIR}
        -DDIST=${ZELMO_DIST_DIR}
        -DVERSION=${PROJECT_VERSION}
        -DRELEASE_DATE=${ZELMO_RELEASE_DATE}
        -DRELEASE_EPOCH=${ZELMO_RELEASE_EPOCH}
        -DZELMO=$<TARGET_FILE:zelmo>
        -DZELMO_HELP=$<TARGET_FILE:zelmo-help>
        -DSTRIP=${ZELMO_STRIP}
        -DMAKENSIS=${ZELMO_MAKENSIS}
        -DQT_PREFIX=${QT6_INSTALL_PREFIX}
        -DQT_VERSION=${Qt6_VERSION}
        -DQT_DEBIAN_VERSION=${ZELMO_QT_DEBIAN_VERSION}
        -P ${PROJECT_SOURCE_DIR}/cmake/windows_dist.cmake
    DEPENDS zelmo zelmo-help
    COMMENT "Building the Windows installer and the portable zip"
    VERBATIM)
