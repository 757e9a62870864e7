#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Zelmo and starts it. Arguments are passed on to the program
# (for example: scripts/run.sh adfree).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZELMO_BUILD_TESTS=OFF -DZELMO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/release --target zelmo zelmo-help

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Zelmo ist gebaut, kann aber nicht starten: es gibt keine grafische Anzeige (DISPLAY und WAYLAND_DISPLAY sind leer)." >&2
    echo "No graphical display: set DISPLAY (for example run under 'xvfb-run') and start build/release/bin/zelmo again." >&2
    exit 1
fi
exec build/release/bin/zelmo "$@"
