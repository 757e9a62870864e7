#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the manifest that Windows reads when it starts a program: the
resource of type RT_MANIFEST with the id 1 in the program's resource section.

Usage: manifest.py PROGRAM.exe...
Exit 0 when every program has one that says Windows 10 and 11, per-monitor
DPI awareness (version 2, system-wide awareness as the fallback) and asInvoker;
each fault is named on stderr. With --absent, exit 0 when none has a manifest.
"""
import struct
import sys
import xml.etree.ElementTree as ET

RT_MANIFEST = 24
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"


def sections(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    count, opt_size = struct.unpack_from("<H12xH", data, pe + 6)
    table = pe + 24 + opt_size
    for i in range(count):
        name, vsize, vaddr, rsize, raddr = struct.unpack_from("<8sIIII", data, table + 40 * i)
        yield name.rstrip(b"\0"), vaddr, vsize, raddr, rsize


def manifest(data):
    """The bytes of resource 24/1 (any language), or None."""
    rsrc = next((s for s in sections(data) if s[0] == b".rsrc"), None)
    if rsrc is None:
        return None
    _, vaddr, _, raddr, _ = rsrc

    def entries(offset):
        named, ids = struct.unpack_from("<12xHH", data, raddr + offset)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, raddr + offset + 16 + 8 * i)
            yield name, target

    def find(offset, wanted):
        for name, target in entries(offset):
            if not name & 0x80000000 and (wanted is None or name == wanted):
                return target
        return None

    for level, wanted in ((0, RT_MANIFEST), (1, 1), (2, None)):
        target = find(0 if level == 0 else offset, wanted)
        if target is None:
            return None
        if level < 2:
            if not target & 0x80000000:
                return None
            offset = target & 0x7FFFFFFF
        else:
            rva, size = struct.unpack_from("<II", data, raddr + target)
            start = raddr + rva - vaddr
            return data[start:start + size]
    return None


def faults(xml):
    ns = {
        "asm1": "urn:schemas-microsoft-com:asm.v1",
        "asm3": "urn:schemas-microsoft-com:asm.v3",
        "compat": "urn:schemas-microsoft-com:compatibility.v1",
        "ws2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
        "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
    }
    root = ET.fromstring(xml)
    found = []
    oses = [e.get("Id", "").lower() for e in root.findall("compat:compatibility/compat:application/compat:supportedOS", ns)]
    if WINDOWS_10 not in oses:
        found.append(f"no supportedOS for Windows 10 and 11 (has {oses})")
    settings = "asm3:application/asm3:windowsSettings/"
    awareness = root.findtext(settings + "ws2016:dpiAwareness", default="", namespaces=ns)
    if [a.strip() for a in awareness.split(",")][:1] != ["PerMonitorV2"]:
        found.append(f"dpiAwareness is {awareness!r}, not PerMonitorV2 first")
    aware = root.findtext(settings + "ws2005:dpiAware", default="", namespaces=ns).strip().lower()
    if aware not in ("true", "true/pm", "per monitor"):
        found.append(f"dpiAware is {aware!r}, no fallback for systems before Windows 10 1703")
    levels = [e.get("level") for e in root.iter("{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        found.append(f"requestedExecutionLevel is {levels}, not asInvoker")
    return found


def main(args):
    absent = args[:1] == ["--absent"]
    status = 0
    for path in args[1:] if absent else args:
        with open(path, "rb") as f:
            data = f.read()
        xml = manifest(data)
        name = path.rsplit("/", 1)[-1]
        if absent:
            if xml is not None:
                print(f"FAIL: {path} has a manifest", file=sys.stderr)
                status = 1
            continue
        if xml is None:
            print(f"FAIL: {path} has no manifest resource", file=sys.stderr)
            status = 1
            continue
        found = faults(xml)
        for fault in found:
            print(f"FAIL: {path}: {fault}", file=sys.stderr)
            status = 1
        if not found:
            print(f"{name}: manifest for Windows 10 and 11, PerMonitorV2, asInvoker")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
