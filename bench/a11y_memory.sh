#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Memory over a long drill with assistive technology listening: runs
# a11y_drill (bench/a11y_drill.cpp) on a private Xvfb display, in a private
# D-Bus session with the accessibility bus, the bridge switched on as a
# screen reader would have it. Prints the heap in use and the resident memory
# along the drill and the growth per exercise after the first hundred.
#
# Usage: bench/a11y_memory.sh [build-folder] [exercises] [every]
#        (defaults: build/release, 4000, a sample every 500 exercises; a
#        Release build is what counts)
set -euo pipefail
build=${1:-build/release}
exercises=${2:-4000}
every=${3:-500}
drill=$build/bench/a11y_drill
[ -x "$drill" ] || {
    echo "missing $drill; build first:" >&2
    echo "  cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build $build --target a11y_drill" >&2
    exit 1
}
for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "needs $tool (scripts/deps.sh test)" >&2; exit 1; }
done

# Xvfb picks a free display number itself and reports it.
exec {fd}< <(Xvfb -displayfd 1 -nolisten tcp -screen 0 1024x768x24 2>/dev/null)
xvfb=$!
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
read -r -u "$fd" number
mkdir -m 700 "$work/runtime" "$work/config" "$work/home"

echo "Memory over a drill with the accessibility bridge on, Xvfb :$number ($(date -u +%Y-%m-%d), $(nproc) cores)"
env -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR -u WAYLAND_DISPLAY -u NO_AT_BRIDGE \
    DISPLAY=":$number" HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    GSETTINGS_BACKEND=memory QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    dbus-run-session -- bash -c '
        /usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null &
        launcher=$!
        status=0
        "$1" "$2" "$3" || status=$?
        kill "$launcher" 2>/dev/null || true
        wait "$launcher" 2>/dev/null || true
        exit "$status"' a11y_memory "$drill" "$exercises" "$every"
