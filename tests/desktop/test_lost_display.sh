#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# How the programs end when the world around them goes: the X server they
# draw on stops under them (a session that ends, a server that dies), and a
# hangup that whoever started the program chose to ignore (nohup).
#
# Usage: test_lost_display.sh BIN_DIR
set -euo pipefail
bin=$1
harness_name="lost display"
. "$(dirname "$0")/../harness/lib.sh"
on_fail() { [ -s "$tmp/err" ] && { echo "program's stderr:" >&2; cat "$tmp/err" >&2; }; }
# Waits for a child of ours to end and reaps it; its status in $ended.
wait_end() { # pid, what
    ended_within "$deadline" "$1" || fail "$2 did not end"
    ended=0
    wait "$1" || ended=$?
    unset "marks[$1]"
}

for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || fail "$tool is not installed (scripts/deps.sh test)"
done

export XDG_RUNTIME_DIR=$tmp
unset WAYLAND_DISPLAY WAYLAND_SOCKET QT_QPA_PLATFORM QT_SCALE_FACTOR SESSION_MANAGER
export NO_AT_BRIDGE=1

start_x() { start_xvfb; }
shown() { [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)" ]; }
has_window() { [ -n "$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1)" ]; }
# The process has used no processor time for a moment: its start is over
# and it waits for the pupil.
cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
idle() { local a; a=$(cpu "$1") && sleep 0.3 && [ "$(cpu "$1")" = "$a" ]; }

# ---- The X server stops under a running program.
lost_display() { # program, arguments...
    local prog
    prog=$(basename "$1")
    start_x
    : >"$tmp/err"
    ( ulimit -c 0; exec "$@" ) 2>"$tmp/err" >"$tmp/out" &
    local p=$!
    note $p
    wait_for "a window of $prog" has_window $p
    wait_for "$prog to have started" idle $p
    signal_to TERM "$xvfb" || fail "Xvfb had ended before it was stopped"
    wait_end "$xvfb" "Xvfb"
    wait_end "$p" "$prog without its display"
    # A signal's status (128 and above) means a crash.
    [ "$ended" -ge 1 ] && [ "$ended" -lt 128 ] || fail "$* ended with status $ended after the display went"
    [ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "$*: expected one line on stderr, got: $(cat "$tmp/err")"
    [ ! -s "$tmp/out" ] || fail "$*: wrote to stdout"
    log "$*: status $ended, $(cat "$tmp/err")"
}
lost_display "$bin/zelmo"
lost_display "$bin/zelmo" adfree
lost_display "$bin/zelmo-help" "$bin/zelmo.hlp"

# ---- Started with nohup, the program outlives a hangup; a request to end
# still ends it.
start_x
: >"$tmp/err"
nohup "$bin/zelmo" adfree >"$tmp/out" 2>"$tmp/err" &
p=$!
note $p
wait_for "the main menu" shown "Zelmo 1.1"
signal_to HUP $p || fail "the program had ended before the hangup"
# Still there and still working: the keys open the options dialog.
xdotool search --onlyvisible --name "^Zelmo 1.1\$" windowactivate --sync 2>/dev/null || true
xdotool key alt+a
wait_for "the options dialog after the hangup" shown "Optionen zur Übung von Addition und Subtraktion"
alive $p || fail "the hangup ended a program started with nohup"
signal_to TERM $p
wait_end $p "the program after SIGTERM"
[ "$ended" -eq 0 ] || fail "SIGTERM ended the program with status $ended"
log "nohup: a hangup is ignored, SIGTERM ends it with status 0"
log "passed"
