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
# viewer. On Linux it asks the X server itself, so it needs libxcb, as does
# the window manager's side of the forms.
if(WIN32)
    add_library(zelmo_display STATIC platform/win/display.cpp platform/display.h)
    target_link_libraries(zelmo_display PUBLIC zelmo_options Qt6::Gui)
    set(ZELMO_WINDOW_MANAGER platform/win/windowmanager.cpp)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
    add_library(zelmo_display STATIC platform/x11/display.cpp platform/display.h
        platform/posix/wayland.cpp platform/posix/wayland.h)
    target_link_libraries(zelmo_display PUBLIC zelmo_options PkgConfig::XCB Qt6::Gui)
    set(ZELMO_WINDOW_MANAGER platform/x11/windowmanager.cpp)
endif()

# What the program and the help viewer ask of the system itself: the help
# transport, the browser, waits that can be cut short (platform/system.h).
add_library(zelmo_system STATIC
    platform/system.h
    platform/${ZELMO_SYSTEM}/system.cpp
    platform/helprequest.h
    platform/helptransport.h
    platform/${ZELMO_SYSTEM}/helptransport.cpp
)
if(NOT WIN32)
    # Who is at the other end of a socket, and whether a process still runs.
    target_sources(zelmo_system PRIVATE platform/posix/peer.cpp platform/posix/peer.h platform/posix/helpsocket.h)
endif()
target_link_libraries(zelmo_system PUBLIC zelmo_options Qt6::Gui)

add_subdirectory(help)
target_link_libraries(zelmo-help PRIVATE zelmo_display)

add_library(zelmo_forms STATIC
    platform/accessible.cpp
    platform/accessible.h
    platform/accessible_events.h
    platform/accessible_objects.cpp
    platform/accessible_field.cpp
    platform/accessible_field.h
    platform/application.cpp
    platform/application.h
    platform/forms.cpp
    platform/forms.h
    platform/vcl.cpp
    platform/vcl.h
    platform/contrast.cpp
    platform/fonts.cpp
    platform/image.cpp
    platform/keys.cpp
    platform/keys.h
    platform/rtl_time.cpp
    platform/rtl_time.h
    platform/textfields.cpp
    platform/shell.cpp
    platform/shell.h
    platform/system.h
    platform/${ZELMO_SYSTEM}/endrequests.cpp
    platform/winhelp.cpp
    platform/winhelp.h
    ${ZELMO_WINDOW_MANAGER}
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
target_link_libraries(zelmo_forms PUBLIC zelmo_engine zelmo_display zelmo_system Qt6::Widgets)
target_compile_definitions(zelmo_forms PRIVATE
    ZELMO_DATA_DIR="${ZELMO_DATA_DIR_FROM_BIN}"
    ZELMO_INSTALL_BINDIR="${CMAKE_INSTALL_FULL_BINDIR}")

add_executable(zelmo app/zelmo.cpp)
target_link_libraries(zelmo PRIVATE zelmo_forms)
set_target_properties(zelmo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZELMO_BIN_DIR})
add_dependencies(zelmo zelmo-help)

install(TARGETS zelmo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(WIN32)
    # Icons, version information, the installer and the portable zip.
    include(${CMAKE_CURRENT_LIST_DIR}/windows.cmake)
else()
    # Desktop entry, icons, metainfo, manual page and the Debian package.
    include(${CMAKE_CURRENT_LIST_DIR}/install.cmake)
endif()
