#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Each program is one application to assistive technology, also under the
# GTK platform theme: its own X display, a private D-Bus session and the
# accessibility bus; apps_on_bus.py counts. Usage: test_one_app.sh BIN_DIR
set -euo pipefail

bin=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/deps.sh test)"; exit 1; }
done
[ -n "$(find /usr/lib -path '*qt6/plugins/platformthemes/libqgtk3.so' -print -quit 2>/dev/null)" ] ||
    { echo "missing: Qt's GTK platform theme (scripts/deps.sh test)"; exit 1; }

work=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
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

DISPLAY=":$display" dbus-run-session -- /usr/bin/python3 "$here/apps_on_bus.py" "$bin"
