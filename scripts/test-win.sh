#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows edition: builds Qt for Windows from Debian's source (once; see
# scripts/build-qt-win.sh), cross-builds zelmo.exe, zelmo-help.exe and the
# tests with MinGW-w64, and runs the tests under Wine: the suite offscreen,
# the desktop test, the installer. The downloads end up in build/win/dist.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh win
jobs=$(nproc)
start=$SECONDS
qt=$(scripts/build-qt-win.sh | tail -n 1)
echo "== Qt for Windows ready after $(((SECONDS - start) / 60)) min: $qt"

echo "== Windows build"
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-3G}
# A build tree made with another Qt (its cache key changed) starts afresh:
# CMake keeps the toolchain file of the first configuration.
if [ -f build/win/CMakeCache.txt ] &&
    ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$qt/lib/cmake/Qt6/qt.toolchain.cmake" build/win/CMakeCache.txt; then
    echo "== build/win was made with another Qt; starting it afresh"
    rm -rf build/win
fi
cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build/win -j "$jobs"
cmake --build build/win --target windows-dist
echo "== Windows tests under Wine"
ctest --test-dir build/win --output-on-failure -j "$jobs"
echo "== Windows part passed after $(((SECONDS - start) / 60)) min"
