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

. "$here/../harness/lib.sh"
work=$tmp
start_xvfb
display=${DISPLAY#:}

DISPLAY=":$display" dbus-run-session -- /usr/bin/python3 "$here/apps_on_bus.py" "$bin"
