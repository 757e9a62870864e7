# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Windows, the program and the help viewer. Qt 6 Widgets.
find_package(Qt6 6.2 REQUIRED COMPONENTS Widgets Network)
include(GNUInstallDirs)

# In the build tree the program, the help viewer and the help file sit side
# by side in one folder; installed, the help file is in the data folder.
set(ZELMO_BIN_DIR ${PROJECT_BINARY_DIR}/bin)
set(ZELMO_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/zelmo)
# The program gets the data folder relative to its own folder, so that an
# installed tree works under any prefix and after a copy; only install
# folders set absolute at configure time keep it absolute.
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
    set(ZELMO_DATA_DIR_FROM_BIN ${ZELMO_DATA_DIR})
else()
    file(RELATIVE_PATH ZELMO_DATA_DIR_FROM_BIN
        /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_DATADIR}/zelmo)
endif()

# The choice of window system at start, shared by the program and the help
# viewer; it asks the X server itself, so it needs libxcb.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
add_library(zelmo_display STATIC platform/display.cpp platform/display.h)
target_link_libraries(zelmo_display PUBLIC zelmo_options PkgConfig::XCB Qt6::Gui)

add_subdirectory(help)
target_link_libraries(zelmo-help PRIVATE zelmo_display)

add_library(zelmo_forms STATIC
    platform/accessible.cpp
    platform/accessible.h
    platform/accessible_field.cpp
    platform/accessible_field.h
    platform/application.cpp
    platform/application.h
    platform/forms.cpp
    platform/forms.h
    platform/vcl.cpp
    platform/vcl.h
    platform/shell.cpp
    platform/shell.h
    platform/winhelp.cpp
    help/helpclient.cpp
    platform/posix/peer.cpp
    platform/posix/peer.h
    platform/winhelp.h
    platform/windowmanager.cpp
    platform/windowmanager.h
    app/start.cpp
    app/start.h
    app/unit1.cpp
    app/unit1.h
    tools/unit2.cpp
    tools/unit2.h
    ui/unit3.cpp
    ui/unit3.h
    ui/unit5.cpp
    ui/unit5.h
    promo/unit6.cpp
    promo/unit6.h
    promo/promo.qrc
    data/icons/zelmo_icon.qrc
)
set_target_properties(zelmo_forms PROPERTIES AUTOMOC ON AUTORCC ON)
# rcc writes each resource file's modification time into the program, and
# that differs from one checkout to the next; where SOURCE_DATE_EPOCH is
# set, a later time is written as that time. A checkout's files are newer
# than its commit, so rcc runs with the commit's time.
get_target_property(ZELMO_RCC Qt6::rcc IMPORTED_LOCATION)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/rcc-dated/rcc @ONLY CONTENT [[#!/bin/sh
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-@ZELMO_SOURCE_DATE_EPOCH@}"
exec "@ZELMO_RCC@" "$@"
]])
file(CHMOD ${PROJECT_BINARY_DIR}/rcc-dated/rcc FILE_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set_target_properties(zelmo_forms PROPERTIES AUTORCC_EXECUTABLE ${PROJECT_BINARY_DIR}/rcc-dated/rcc)
# The help client speaks to the viewer without Qt's network module, which
# would load a dozen libraries more at every start.
target_link_libraries(zelmo_forms PUBLIC zelmo_engine zelmo_display Qt6::Widgets)
target_compile_definitions(zelmo_forms PRIVATE
    ZELMO_DATA_DIR="${ZELMO_DATA_DIR_FROM_BIN}"
    ZELMO_INSTALL_BINDIR="${CMAKE_INSTALL_FULL_BINDIR}")

add_executable(zelmo app/zelmo.cpp)
target_link_libraries(zelmo PRIVATE zelmo_forms)
set_target_properties(zelmo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZELMO_BIN_DIR})
add_dependencies(zelmo zelmo-help)

install(TARGETS zelmo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Desktop entry, icons, metainfo, manual page and the Debian package.
include(${CMAKE_CURRENT_LIST_DIR}/install.cmake)
