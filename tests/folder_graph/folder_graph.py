#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""No source folder includes another in a circle.

Reads the #include "folder/..." lines of every .h and .cpp file in the folders
given and draws the graph of which folder includes which. A circle in it
(app includes promo, promo includes app) fails the check, named with one
include line for each step.

Usage: folder_graph.py SOURCE_DIR FOLDER...
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"')


def read_graph(source, folders):
    """Edges folder -> {included folder: first include line as 'file:line'}."""
    graph = {folder: {} for folder in folders}
    for folder in folders:
        root = source / folder
        if not root.is_dir():
            raise SystemExit(f"FAIL: no folder {folder}/ in {source}")
        files = sorted(p for p in root.rglob("*") if p.suffix in (".h", ".cpp"))
        if not files:
            raise SystemExit(f"FAIL: no sources in {folder}/")
        for path in files:
            lines = path.read_text(encoding="utf-8").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if match and match.group(1) in graph and match.group(1) != folder:
                    where = f"{path.relative_to(source)}:{number}"
                    graph[folder].setdefault(match.group(1), where)
    return graph


def circles(graph):
    """One circle through each group of folders that reach each other."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph[node]):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(set(group))

    for node in sorted(graph):
        if node not in index:
            visit(node)

    found = []
    for group in groups:
        # The shortest way back to the group's first folder, within the group.
        start = min(group)
        paths = {start: [start]}
        queue = [start]
        circle = None
        while queue and circle is None:
            node = queue.pop(0)
            for nxt in sorted(graph[node]):
                if nxt not in group:
                    continue
                if nxt == start:
                    circle = paths[node] + [start]
                    break
                if nxt not in paths:
                    paths[nxt] = paths[node] + [nxt]
                    queue.append(nxt)
        found.append(circle)
    return found


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    source = pathlib.Path(sys.argv[1])
    graph = read_graph(source, sys.argv[2:])
    found = circles(graph)
    for circle in found:
        print("FAIL: the folders include each other in a circle: " + " -> ".join(circle), file=sys.stderr)
        for a, b in zip(circle, circle[1:]):
            print(f"    {a} -> {b}: {graph[a][b]}", file=sys.stderr)
    if found:
        return 1
    for folder in sorted(graph):
        print(f"{folder} -> {', '.join(sorted(graph[folder])) or '(nothing)'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
