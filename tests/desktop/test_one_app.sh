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

# A display nobody uses, so that tests can run side by side.
display=""
for n in $(seq 161 240); do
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

DISPLAY=":$display" dbus-run-session -- /usr/bin/python3 "$here/apps_on_bus.py" "$bin"
