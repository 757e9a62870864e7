#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Packs the rendered PNG sizes into zelmo.ico, the icon of the Windows
programs. Each size is stored as the PNG itself, which Windows Vista and
later read; the file's bytes follow from the PNGs alone."""
import struct
import sys
from pathlib import Path

here = Path(__file__).resolve().parent
name = "de.zelmo_bruchrechnen.Zelmo.png"
sizes = [16, 24, 32, 48, 64, 128, 256]
images = [(s, (here / "hicolor" / f"{s}x{s}" / "apps" / name).read_bytes()) for s in sizes]

out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
offset = 6 + 16 * len(images)
for size, data in images:
    # Width and height 0 mean 256.
    out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
for _, data in images:
    out += data
(Path(sys.argv[1]) if len(sys.argv) > 1 else here / "zelmo.ico").write_bytes(out)
