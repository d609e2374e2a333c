#!/usr/bin/env python3
"""Fails when an #include points up a layer or two folders of src/ include each other.

The layers, lowest first: base, platform, the sources and clean-up, lib (the commands), then the app
and the tools. A folder may include its own files, any folder of a lower layer, and its own sub-folders
(sources/files may use sources/files/index); nothing else.
"""
import os
import re
import sys

LAYERS = [
    ("base",),
    ("platform",),
    ("sources", "cleanup"),
    ("lib",),
    ("app", "tools"),
]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of(folder):
    top = folder.split("/")[0]
    for rank, names in enumerate(LAYERS):
        if top in names:
            return rank
    return None


def resolve(src, folder, target):
    """The folder of the file an include names, relative to src, or None outside src."""
    for candidate in (os.path.join(folder, target), target):
        if os.path.isfile(os.path.join(src, candidate)):
            return os.path.dirname(os.path.normpath(candidate))
    return None


def folder_edges(src):
    edges = {}
    for directory, _, files in os.walk(src):
        folder = os.path.relpath(directory, src)
        for name in files:
            if not name.endswith((".cpp", ".hpp")):
                continue
            with open(os.path.join(directory, name), encoding="utf-8") as source:
                text = source.read()
            for target in INCLUDE.findall(text):
                to = resolve(src, folder, target)
                if to is not None and to != folder:
                    edges.setdefault((folder, to), []).append(f"src/{folder}/{name} includes {target}")
    return edges


def upward(edges):
    found = []
    for (origin, to), sites in sorted(edges.items()):
        a, b = layer_of(origin), layer_of(to)
        if a is None or b is None:
            found.append(f"{sites[0]}: folder outside the known layers")
        elif b > a or (b == a and not to.startswith(origin + "/")):
            found.append(f"{sites[0]}: {origin} may not include {to}")
    return found


def cycles(edges):
    graph = {}
    for origin, to in edges:
        graph.setdefault(origin, set()).add(to)
    found, state = [], {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                found.append(" -> ".join(trail[trail.index(nxt):] + [nxt]))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            visit(node, [node])
    return [f"include cycle: {cycle}" for cycle in found]


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    edges = folder_edges(src)
    problems = cycles(edges) + upward(edges)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f"layers: {len({e[0] for e in edges})} folders, no cycle, no include up a layer")


if __name__ == "__main__":
    main()
