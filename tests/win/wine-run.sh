#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program of the cross-built tests under Wine: the test runner
# (CMAKE_CROSSCOMPILING_EMULATOR), and GoogleTest's discovery when the tests start.
# The Wine prefix lives in the given folder of the build tree and is made
# once, by the first caller, while the others wait. Headless: Wine's null
# display driver, no dialogs, no desktop entries in the user's home.
# Beside it, PREFIX-template, a copy as it was made, before any program ran
# in it: the desktop and installer tests start from copies of that instead
# of making prefixes of their own (a copy takes seconds, wineboot dozens).
#
# Usage: wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
#        wine-run.sh PREFIX --windows PROGRAM.exe [ARGUMENTS...]
#        wine-run.sh PREFIX --init       (only makes the prefix)
# The first program in a prefix starts Wine's own services, which keep its
# standard error open until the prefix's last program has ended: a caller that
# waits for the end of the output (CTest) would wait for the whole suite. So
# the program's output goes through files, passed on from there until the
# program ends.
# --windows for a program that shows windows of its own: Wine then starts its
# desktop process, which the other tests' programs are better without; such a
# program runs in a copy of the prefix of its own, ended with it.
set -euo pipefail
prefix=$1
shift

export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
fonts=$prefix-fonts
template=$prefix-template

# What a prefix is made with, kept in its mark of readiness: a prefix made
# otherwise (by an older copy of this script) is made again.
rig="windows 10; Wine's own fonts"
ready() { [ "$(cat "$1/.zelmo-ready" 2>/dev/null)" = "$rig" ]; }

mkdir -p "$(dirname "$prefix")"
{
    flock 9
    if ! ready "$prefix" || ! ready "$template"; then
        rm -rf "$prefix" "$fonts" "$template"
        wineboot --init >/dev/null 2>&1
        # Windows without a screen: the tests draw offscreen, and windows
        # that only take messages need no display.
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
        # The Windows the program is made for; a fresh prefix says Windows 7,
        # and Qt takes frames and styles by the version the system reports.
        winecfg -v win10 >/dev/null 2>&1
        # Wine's own fonts (Tahoma, and Marlett for the symbols of the title
        # bars' buttons), which Debian's Wine does not look for where Debian
        # puts them: into the prefix's font folder, which Wine reads.
        cp /usr/share/wine/fonts/*.ttf "$prefix/drive_c/windows/Fonts/"
        wineserver -w
        # The offscreen platform reads its fonts from one folder.
        mkdir -p "$fonts"
        for f in /usr/share/fonts/truetype/liberation/LiberationSans-*.ttf \
            /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf; do
            [ -e "$f" ] && ln -sf "$f" "$fonts/"
        done
        cp -a "$prefix" "$template"
        echo "$rig" >"$template/.zelmo-ready"
        echo "$rig" >"$prefix/.zelmo-ready"
    fi
} 9>"$prefix.lock"
[ "${1:-}" = --init ] && exit 0

# Wine hands the program Qt's variables (QT_*) only under the names WINEQT_*.
while IFS= read -r var; do
    case $var in QT_*) export "WINE$var=${!var}" ;; esac
done < <(compgen -e)
# QtTest writes to the debugger channel on Windows unless told otherwise.
export WINEQT_FORCE_STDERR_LOGGING=1
export WINEQT_QPA_FONTDIR="Z:${fonts//\//\\}"
# Those fonts stand in for Windows' own: checks of line breaks that depend
# on the exact metrics skip themselves.
export ZELMO_STAND_IN_FONTS=1
own=$(mktemp -d)
cleanup() { rm -rf "$own"; }
if [ "${1:-}" = --windows ]; then
    shift
    cp -a "$template" "$own/prefix"
    export WINEPREFIX=$own/prefix
    cleanup() { wineserver -k 2>/dev/null || true; rm -rf "$own"; }
fi
trap cleanup EXIT
wine "$@" >"$own/out" 2>"$own/err" </dev/null &
program=$!
# Passed on as it comes, so that a program stopped for taking too long has
# shown how far it came; each copy ends shortly after the program.
tail -q -s 0.2 -n +1 -F --pid=$program "$own/out" 2>/dev/null &
out=$!
tail -q -s 0.2 -n +1 -F --pid=$program "$own/err" 2>/dev/null >&2 &
err=$!
status=0
wait $program || status=$?
wait $out $err || true
exit "$status"
