#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Copies of the program and one help viewer, all real processes on a private
# X display: a copy that never asked for help ends and the help of another
# stays; a copy killed outright is dropped; when the last copy that asked
# ends, the viewer ends too, and a viewer whose only copy was killed ends on
# its own.
#
# Usage: test_copies.sh BUILD_BIN WORK
#   BUILD_BIN   the folder of the program, the viewer and the help file
#   WORK        a scratch folder of this test (emptied first)
set -euo pipefail

bin=$1 work=$2
. "$(dirname "$0")/../harness/lib.sh"

for tool in Xvfb xdotool xwininfo; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh test installs it)"
done

rm -rf "$work"
mkdir -p "$work"
bin=$(cd "$bin" && pwd -P)

# The run-time folder is the harness's private one: the viewer's socket
# goes there, away from any viewer of the user and from other tests. No
# session bus, as in the installation test.
runtime=$tmp
export XDG_RUNTIME_DIR=$runtime
export DBUS_SESSION_BUS_ADDRESS=unix:path=$runtime/no-bus

start_xvfb
export QT_QPA_PLATFORM=xcb
if [[ ${ASAN_OPTIONS:-} == *strict_string_checks=1* ]]; then
    # As in the installation test: the X keymap reader trips the strict checks.
    export ASAN_OPTIONS=${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}
fi

# Starts a copy of the program; sets copy (its id) and window (its main window).
start_copy() {
    "$bin/zelmo" adfree >"$work/zelmo-$1.log" 2>&1 &
    copy=$!
    note "$copy"
    window=$(timeout 20 xdotool search --all --sync --onlyvisible --pid "$copy" --name 'Zelmo') ||
        { cat "$work/zelmo-$1.log" >&2; fail "no main window of copy $1"; }
    window=${window%%$'\n'*}
}

press_f1() {
    xdotool windowfocus --sync "$1"
    xdotool key F1
}

# The viewer that serves this test's folder, into viewer.
find_viewer() {
    local cmdline
    for cmdline in /proc/[0-9]*/cmdline; do
        if { tr '\0' ' ' <"$cmdline"; } 2>/dev/null | grep -qF -- "$bin/zelmo-help --server $runtime/"; then
            viewer=${cmdline#/proc/}
            viewer=${viewer%/cmdline}
            [ -n "${marks[$viewer]:-}" ] || note "$viewer"
            alive "$viewer" && return 0
        fi
    done
    return 1
}

viewer_shows() {
    xdotool search --all --onlyvisible --pid "$1" --name . >/dev/null
}

# The topmost of the mapped windows belongs to the process $1. Without a
# window manager, a raise takes effect at once; the viewer raises its window
# for each request it takes, so this is the sign that a request reached it.
on_top() {
    local top
    top=$(xwininfo -root -children | awk '/^ +0x[0-9a-f]+ "/ { print $1 }' | while read -r id; do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && { echo "$id"; break; }
    done)
    [ -n "$top" ] && [ "$(xdotool getwindowpid "$top" 2>/dev/null)" = "$1" ]
}

# F1 in the window $1 reaches the running viewer $2 (and no other is
# started): the copy's window goes on top first, the viewer's comes over it.
f1_reaches() {
    xdotool windowraise "$1"
    within 5 on_top "$(xdotool getwindowpid "$1")" || return 1
    press_f1 "$1"
    within 10 on_top "$2" || return 1
    find_viewer && [ "$viewer" = "$2" ]
}

# Ends a copy as the session's end does (it then tells the viewer that it
# needs no help) and waits for it.
end_copy() {
    local status=0
    signal_to TERM "$1" || fail "copy $1 had ended before it was asked to"
    wait "$1" || status=$?
    [ "$status" -eq 0 ] || fail "copy $1 ended with status $status"
}

kill_copy() {
    signal_to KILL "$1" || fail "copy $1 had ended before it was killed"
    wait "$1" 2>/dev/null || true
}

gone() { ! alive "$1"; }

# Copy A asks for help: the viewer starts and shows it.
start_copy a
a=$copy a_window=$window
press_f1 "$a_window"
within 20 find_viewer || { cat "$work/zelmo-a.log" >&2; fail "F1 in copy A started no viewer"; }
first=$viewer
within 20 viewer_shows "$first" || fail "the viewer showed no window"

# Copy B never asks for help and ends: A's help stays.
start_copy b
end_copy "$copy"
gone "$first" && fail "the end of copy B, which never asked for help, ended the viewer"
f1_reaches "$a_window" "$first" || { xwininfo -root -children >&2; echo "viewer $first a $a" >&2; fail "the end of copy B, which never asked for help, ended the viewer"; }
viewer_shows "$first" || fail "the help window went with copy B"

# Copy C asks for help too, then is killed outright: A's help stays. A ends
# as the last copy that asked, and the viewer ends with it.
start_copy c
f1_reaches "$window" "$first" || fail "copy C's help did not reach the running viewer"
kill_copy "$copy"
f1_reaches "$a_window" "$first" || fail "killing copy C ended the viewer that copy A still uses"
end_copy "$a"
within 10 gone "$first" || fail "the viewer stayed after the last copy that asked for help ended"

# A viewer whose only copy was killed ends on its own.
start_copy d
press_f1 "$window"
within 20 find_viewer || { cat "$work/zelmo-d.log" >&2; fail "F1 in copy D started no viewer"; }
second=$viewer
[ "$second" != "$first" ] || fail "the first viewer is still there"
within 20 viewer_shows "$second" || fail "the second viewer showed no window"
kill_copy "$copy"
within 15 gone "$second" || fail "the viewer stayed after its only copy was killed"

echo "copies and one viewer: passed"
