#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads parts of a screenshot for the Windows desktop test, where no screen
reader reaches the program: text by OCR (tesseract), a verdict by its colour.

  screen.py text SHOT X Y W H [CHARS]   the text in the box, on one line
  screen.py colour SHOT X Y W H         "green", "red" or "none"
  screen.py answer SHOT X Y             the reduced result of the two-term
                                        exercise whose window's client area
                                        starts at X Y, as "numerator denominator"
"""
import re
import subprocess
import sys
import tempfile
from fractions import Fraction
from pathlib import Path


def crop(shot, x, y, w, h, out, scale=True):
    args = ["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage"]
    if scale:
        # Tesseract reads small screen text far better enlarged and in grey.
        args += ["-colorspace", "Gray", "-resize", "400%", "-bordercolor", "white", "-border", "20"]
    subprocess.run(args + [out], check=True)


def text(shot, x, y, w, h, chars=None, psm="7"):
    with tempfile.TemporaryDirectory() as tmp:
        png = str(Path(tmp) / "box.png")
        crop(shot, x, y, w, h, png)
        args = ["tesseract", png, "-", "--psm", psm]
        if chars:
            args += ["-c", f"tessedit_char_whitelist={chars}"]
        out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    return " ".join(out.split())


def colour(shot, x, y, w, h):
    with tempfile.TemporaryDirectory() as tmp:
        txt = str(Path(tmp) / "box.txt")
        crop(shot, x, y, w, h, txt, scale=False)
        green = red = 0
        for line in Path(txt).read_text().splitlines()[1:]:
            m = re.search(r"\((\d+(?:\.\d+)?),(\d+(?:\.\d+)?),(\d+(?:\.\d+)?)", line)
            if not m:
                continue
            r, g, b = (float(v) for v in m.groups())
            if g > r + 60 and g > b + 60:
                green += 1
            elif r > g + 60 and r > b + 60:
                red += 1
    if max(green, red) < 10:
        return "none"
    return "green" if green > red else "red"


def numbers(shot, x, y, w, h):
    """The whole numbers in the box, left to right, with their left and
    right edges in screen pixels."""
    with tempfile.TemporaryDirectory() as tmp:
        png = str(Path(tmp) / "box.png")
        crop(shot, x, y, w, h, png)
        tsv = subprocess.run(["tesseract", png, "-", "--psm", "11", "-c", "tessedit_char_whitelist=0123456789",
                              "tsv"], check=True, capture_output=True, text=True).stdout
    found = []
    for line in tsv.splitlines()[1:]:
        cols = line.split("\t")
        if len(cols) == 12 and re.fullmatch(r"\d+", cols[11].strip()):
            # Back from the enlarged picture with its 20-pixel border.
            left = x + (int(cols[6]) - 20) // 4
            right = left + int(cols[8]) // 4
            found.append((left, right, int(cols[11])))
    return sorted(found)


def answer(shot, x, y):
    # Two terms: numerators at client top 20, the sign at 39, denominators
    # at 59, all left of the answer fields.
    top = numbers(shot, x, y + 17, 300, 24)[:2]
    bottom = numbers(shot, x, y + 56, 300, 24)[:2]
    if len(top) != 2 or len(bottom) != 2:
        raise SystemExit(f"unreadable exercise: {top} {bottom}")
    # The sign stands between the two fractions.
    left = max(top[0][1], bottom[0][1]) + 1
    right = min(top[1][0], bottom[1][0]) - 1
    # One small sign: read as a single word, else as a raw line, else as a line.
    sign = ""
    for psm in ("8", "13", "7"):
        sign = text(shot, left, y + 36, max(right - left, 4), 22, "+-*/:", psm).replace(" ", "")
        if len(sign) == 1:
            break
    if len(sign) != 1:
        raise SystemExit(f"unreadable sign between the fractions: {sign!r}")
    a = Fraction(top[0][2], bottom[0][2])
    b = Fraction(top[1][2], bottom[1][2])
    result = {"+": a + b, "-": a - b, "*": a * b, "/": a / b, ":": a / b}[sign]
    print(f"{top[0][2]}/{bottom[0][2]} {sign} {top[1][2]}/{bottom[1][2]}", file=sys.stderr)
    return f"{result.numerator} {result.denominator}"


if __name__ == "__main__":
    what, shot, *args = sys.argv[1:]
    if what == "text":
        print(text(shot, *map(int, args[:4]), *(args[4:5] or [None])))
    elif what == "colour":
        print(colour(shot, *map(int, args)))
    elif what == "answer":
        print(answer(shot, *map(int, args)))
