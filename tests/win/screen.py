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


def text(shot, x, y, w, h, chars=None):
    with tempfile.TemporaryDirectory() as tmp:
        png = str(Path(tmp) / "box.png")
        crop(shot, x, y, w, h, png)
        args = ["tesseract", png, "-", "--psm", "7"]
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


def answer(shot, x, y):
    # Two terms: numerators at client top 20, the sign at 39, denominators
    # at 59, all left of the "=" at 354.
    numerators = [int(v) for v in text(shot, x + 10, y + 18, 60, 22, "0123456789").split()] + \
                 [int(v) for v in text(shot, x + 80, y + 18, 60, 22, "0123456789").split()]
    denominators = [int(v) for v in text(shot, x + 10, y + 57, 60, 22, "0123456789").split()] + \
                   [int(v) for v in text(shot, x + 80, y + 57, 60, 22, "0123456789").split()]
    sign = text(shot, x + 50, y + 37, 40, 22, "+-*/x:")
    if len(numerators) != 2 or len(denominators) != 2 or len(sign) != 1:
        raise SystemExit(f"unreadable exercise: {numerators} {sign!r} {denominators}")
    a = Fraction(numerators[0], denominators[0])
    b = Fraction(numerators[1], denominators[1])
    result = {"+": a + b, "-": a - b, "*": a * b, "x": a * b, "/": a / b, ":": a / b}[sign]
    print(f"{numerators[0]}/{denominators[0]} {sign} {numerators[1]}/{denominators[1]}", file=sys.stderr)
    return f"{result.numerator} {result.denominator}"


if __name__ == "__main__":
    what, shot, *numbers = sys.argv[1:]
    if what == "text":
        print(text(shot, *map(int, numbers[:4]), *(numbers[4:5] or [None])))
    elif what == "colour":
        print(colour(shot, *map(int, numbers)))
    elif what == "answer":
        print(answer(shot, *map(int, numbers)))
