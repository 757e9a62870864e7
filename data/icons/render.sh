#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the icon's PNG sizes for the hicolor theme from the SVG drawings.
# The PNGs are committed, so the build needs no renderer; run this after a
# change of a drawing. Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"

name=de.zelmo_bruchrechnen.Zelmo
for size in 16 22 24 32 48 64 128 256; do
    # At 16 pixels the smooth drawing blurs; a pixel-grid drawing stands in.
    source=hicolor/scalable/apps/$name.svg
    [ "$size" -eq 16 ] && source=zelmo-16.svg
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "hicolor/${size}x${size}/apps/$name.png" "$source"
done
# The Windows programs' icon holds the same sizes.
python3 make_ico.py
