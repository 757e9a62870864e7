# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# What the folders with windows share: Qt 6 Widgets, the folders of the build
# tree and of the installation, and the resource compiler they run.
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
# The folders with resources give it to AUTORCC_EXECUTABLE.
set(ZELMO_RCC_DATED ${PROJECT_BINARY_DIR}/rcc-dated/rcc)
