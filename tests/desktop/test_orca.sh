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

. "$here/../harness/lib.sh"
work=$tmp
# ORCA_TEST_KEEP=1 keeps Orca's whole log for a look.
after_stop() { if [ "${ORCA_TEST_KEEP:-0}" = 1 ]; then cp -a "$work" "$work.kept" && echo "kept: $work.kept"; fi; }
start_xvfb
display=${DISPLAY#:}

status=0
DISPLAY=":$display" dbus-run-session -- python3 "$here/orca_drill.py" "$zelmo" "$work" || status=$?
if [ "$status" -ne 0 ] && [ -f "$work/orca.log" ]; then
    echo "--- what Orca said and showed in braille"
    grep -a -E "SPEECH OUTPUT|BRAILLE LINE" "$work/orca.log" | sed 's/^[0-9:.]* - //' || true
fi
exit "$status"
