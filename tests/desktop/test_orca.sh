#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A blind pupil's road through the program with the real screen reader:
# its own X display, a private D-Bus session, the accessibility bus, Orca and
# the program, worked by the keyboard alone; orca_drill.py judges what Orca
# itself logs as spoken. Usage: test_orca.sh path/to/zelmo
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

# A display nobody uses, so that tests can run side by side.
display=""
for n in $(seq 80 160); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=$n
        break
    fi
done
[ -n "$display" ] || { echo "no free display"; exit 1; }

Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 200); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log"; exit 1; }
    sleep 0.1
done
[ -e "/tmp/.X11-unix/X$display" ] || { echo "Xvfb did not start"; exit 1; }

status=0
DISPLAY=":$display" dbus-run-session -- python3 "$here/orca_drill.py" "$zelmo" "$work" || status=$?
if [ "$status" -ne 0 ] && [ -f "$work/orca.log" ]; then
    echo "--- what Orca said"
    grep "SPEECH OUTPUT" "$work/orca.log" | sed 's/^[0-9:.]* - //' || true
fi
exit "$status"
