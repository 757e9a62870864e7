#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the command-line arguments a Windows shortcut (.lnk) passes to its
program, read from the file's own records as the shell reads them; an empty
line when it passes none. Exit 1 when the file is no shortcut.

Usage: lnk.py FILE.lnk
"""
import struct
import sys

HEADER_SIZE = 0x4C
CLSID = bytes.fromhex("0114020000000000c000000000000046")
HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS = (
    0x01, 0x02, 0x04, 0x08, 0x10, 0x20)
IS_UNICODE = 0x80


def arguments(data):
    if len(data) < HEADER_SIZE or struct.unpack_from("<I", data, 0)[0] != HEADER_SIZE or data[4:20] != CLSID:
        raise ValueError("not a shortcut")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = HEADER_SIZE
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if flags & HAS_LINK_INFO:
        at += struct.unpack_from("<I", data, at)[0]
    # The strings follow in this order, each a count of characters and the
    # characters; only those whose flag is set are there.
    unit = 2 if flags & IS_UNICODE else 1
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS):
        if not flags & flag:
            continue
        count = struct.unpack_from("<H", data, at)[0]
        raw = data[at + 2:at + 2 + count * unit]
        if len(raw) != count * unit:
            raise ValueError("the shortcut ends inside its strings")
        at += 2 + count * unit
        if flag == HAS_ARGUMENTS:
            return raw.decode("utf-16-le" if unit == 2 else "cp1252")
    return ""


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        print(arguments(data))
    except (ValueError, struct.error) as e:
        print(f"{path}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
