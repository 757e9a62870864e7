#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A blind pupil's road through the program with the real screen reader:
# its own X display, a private D-Bus session, the accessibility bus, Orca and
# the program, worked by the keyboard alone; orca_drill.py judges what Orca
# itself logs as spoken and as shown in braille. Usage: test_orca.sh path/to/zelmo
set -euo pipefail

zelmo=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb dbus-run-session orca xdotool xprop openbox /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/deps.sh test)"; exit 1; }
done

work=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    # ORCA_TEST_KEEP=1 keeps Orca's whole log for a look.
    if [ "${ORCA_TEST_KEEP:-0}" = 1 ]; then echo "kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# Xvfb picks a free display number itself and tells it only once it serves
# clients (its socket file appears before that). Without -noreset it starts
# over each time its last client leaves, and refuses the next one meanwhile:
# the bus launcher and the screen reader's library come and go early.
exec {xfd}< <(exec Xvfb -displayfd 1 -noreset -screen 0 1024x768x24 -nolisten tcp 2>"$work/xvfb.log")
xvfb=$!
read -r -t 60 -u "$xfd" display || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
exec {xfd}<&-

status=0
DISPLAY=":$display" dbus-run-session -- python3 "$here/orca_drill.py" "$zelmo" "$work" || status=$?
if [ "$status" -ne 0 ] && [ -f "$work/orca.log" ]; then
    echo "--- what Orca said and showed in braille"
    grep -a -E "SPEECH OUTPUT|BRAILLE LINE" "$work/orca.log" | sed 's/^[0-9:.]* - //' || true
fi
exit "$status"
