#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Each system compiles its own room under platform/ and no other's: a Linux
# build every file of platform/posix/ and platform/x11/ and none of
# platform/win/, a Windows build the other way round. Judged by the compile
# commands CMake wrote for the build.
#
# Usage: platform_rooms.sh SOURCE_DIR BUILD_DIR posix|win
set -euo pipefail
src=$(cd "$1" && pwd)
build=$2
system=$3
commands=$build/compile_commands.json
[ -s "$commands" ] || { echo "no $commands" >&2; exit 1; }

compiled=$(grep -o '"file": "[^"]*"' "$commands" | sed 's/^"file": "//; s/"$//' | sed "s|^$src/||" | sort -u)
case $system in
posix) own=(platform/posix platform/x11) foreign=(platform/win) ;;
win) own=(platform/win) foreign=(platform/posix platform/x11) ;;
*) echo "unknown system $system" >&2; exit 1 ;;
esac

status=0
for room in "${own[@]}"; do
    for f in $(cd "$src" && find "$room" -name '*.cpp' | sort); do
        grep -qx "$f" <<<"$compiled" || { echo "FAIL: $f is not compiled for $system" >&2; status=1; }
    done
done
for room in "${foreign[@]}"; do
    if grep "^$room/" <<<"$compiled"; then
        echo "FAIL: the files above are compiled for $system" >&2
        status=1
    fi
done
# Nothing of X11 or POSIX's headers in a Windows build's shared files goes
# unnoticed either: they would not compile there.
[ $status -eq 0 ] && echo "platform rooms: $system compiles $(grep -c '^platform/' <<<"$compiled") files of platform/, none of ${foreign[*]}"
exit $status
