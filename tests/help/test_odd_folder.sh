#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The program in a folder whose name is not UTF-8, as an archive unpacked
# under another code page names it ("Brüche" in Latin-1): F1 starts the
# viewer that lies beside it, which shows the help file from there, and so
# does the viewer started there by hand with the file's name. Real
# processes on a private X display.
#
# Usage: test_odd_folder.sh BUILD_BIN
#   BUILD_BIN   the folder of the program, the viewer and the help file
set -euo pipefail

bin=$1
. "$(dirname "$0")/../harness/lib.sh"

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh test installs it)"
done
bin=$(cd "$bin" && pwd -P)

odd=$tmp/$'Br\xfcche'
mkdir "$odd"
cp "$bin/zelmo" "$bin/zelmo-help" "$bin/zelmo.hlp" "$odd/"

# The viewer's socket goes into the harness's private folder, away from any
# viewer of the user; no session bus, as in the installation test.
mkdir -m 700 "$tmp/run"
export XDG_RUNTIME_DIR=$tmp/run
export DBUS_SESSION_BUS_ADDRESS=unix:path=$tmp/no-bus
start_xvfb
export QT_QPA_PLATFORM=xcb
if [[ ${ASAN_OPTIONS:-} == *strict_string_checks=1* ]]; then
    # As in the installation test: the X keymap reader trips the strict checks.
    export ASAN_OPTIONS=${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}
fi

"$odd/zelmo" adfree >"$tmp/zelmo.log" 2>&1 &
program=$!
note "$program"
on_fail() { cat "$tmp/zelmo.log" >&2; }
window=$(timeout 20 xdotool search --all --sync --onlyvisible --pid "$program" --name 'Zelmo') ||
    fail "no main window"
window=${window%%$'\n'*}

# The viewer that runs from the odd folder, into viewer.
find_viewer() {
    local exe pid
    for exe in /proc/[0-9]*/exe; do
        [ "$(readlink "$exe" 2>/dev/null)" = "$odd/zelmo-help" ] || continue
        pid=${exe#/proc/}
        pid=${pid%/exe}
        [ -n "${marks[$pid]:-}" ] || note "$pid"
        alive "$pid" && viewer=$pid && return 0
    done
    return 1
}
shows_help() {
    xdotool search --all --onlyvisible --pid "$viewer" --name 'Hilfe' >/dev/null
}

xdotool windowfocus --sync "$window"
xdotool key F1
wait_for "a viewer from the folder after F1" find_viewer
wait_for "the help file's window" shows_help

# The program's end tells the viewer, which then ends too.
signal_to TERM "$program" || fail "the program had ended before it was asked to"
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
gone() { ! alive "$1"; }
within 15 gone "$viewer" || fail "the viewer stayed after the program ended"

# Started by hand there with the file's name, the viewer shows it too.
(cd "$odd" && exec ./zelmo-help zelmo.hlp) >"$tmp/by-hand.log" 2>&1 &
viewer=$!
note "$viewer"
on_fail() { cat "$tmp/by-hand.log" >&2; }
wait_for "the window of the viewer started by hand" shows_help
stop "$viewer"

echo "help from a folder whose name is not UTF-8: passed"
