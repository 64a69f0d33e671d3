#!/usr/bin/env python3
"""The libraries stand on one another in one order, and nothing reaches up.

Each folder may include headers of its own folder and of the folders below
it only, and the project's libraries link downwards only, with no cycle:
checked on the sources and on the link graph CMake itself reports.

usage: check_layers.py SOURCE_DIR SCRATCH_DIR GENERATOR
"""
import os
import re
import subprocess
import sys

# Lowest first. A folder may use every folder of a lower rank.
RANK = {"base": -1, "audio": 0, "model": 1, "render": 2, "slides": 2, "export": 3, "view": 4, "cli": 5, "app": 5}
# Libraries by the folder they are built from.
LIBRARY_FOLDER = {
    "mirvane_privatemodule": "base",
    "mirvane_audio": "audio",
    "mirvane_sound_devices": "audio",
    "mirvane_sound": "audio",
    "mirvane_model": "model",
    "mirvane_render": "render",
    "mirvane_slides": "slides",
    "mirvane_export": "export",
    "mirvane_video": "export",
    "mirvane_exportjobs": "export",
    "mirvane_view": "view",
    "mirvane_app": "app",
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/')


def allowed(user, used):
    if user == used:
        return True
    if used not in RANK:
        return True
    return RANK[used] < RANK[user] and not (user == "cli" and used == "app")


def include_problems(source):
    problems = []
    for folder in RANK:
        root = os.path.join(source, folder)
        for dirpath, _, files in os.walk(root):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and not allowed(folder, m.group(1)):
                            problems.append(f"{os.path.relpath(path, source)}:{number}: {folder}/ includes {m.group(1)}/")
    return problems


def link_problems(source, scratch, generator):
    dot = os.path.join(scratch, "links.dot")
    subprocess.run(["cmake", "-S", source, "-B", scratch, "-G", generator, "-DMIRVANE_TESTS=OFF", "-DMIRVANE_BENCH=OFF",
                    f"--graphviz={dot}"], check=True, stdout=subprocess.DEVNULL)
    names = {}
    edges = []
    with open(dot, encoding="utf-8") as f:
        for line in f:
            node = re.match(r'\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', line)
            if node:
                names[node.group(1)] = node.group(2)
            edge = re.match(r'\s*"(node\d+)"\s*->\s*"(node\d+)"', line)
            if edge:
                edges.append((edge.group(1), edge.group(2)))
    graph = {}
    for a, b in edges:
        la, lb = names.get(a), names.get(b)
        if la in LIBRARY_FOLDER and lb in LIBRARY_FOLDER and la != lb:
            graph.setdefault(la, set()).add(lb)
    problems = []
    for a, targets in sorted(graph.items()):
        for b in sorted(targets):
            fa, fb = LIBRARY_FOLDER[a], LIBRARY_FOLDER[b]
            if fa != fb and not allowed(fa, fb):
                problems.append(f"{a} links {b}, which stands above it")
    # A cycle, even within one folder's libraries, makes CMake link them as a group.
    state = {}

    def visit(node, path):
        state[node] = 1
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                problems.append("link cycle: " + " -> ".join(path[path.index(nxt):] + [nxt]))
            elif nxt not in state:
                visit(nxt, path + [nxt])
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node, [node])
    if "mirvane_model" not in graph or "mirvane_audio" not in graph.get("mirvane_model", ()):
        problems.append("the link graph does not show mirvane_model on mirvane_audio: is the graph read right?")
    return problems


def main():
    source, scratch, generator = sys.argv[1], sys.argv[2], sys.argv[3]
    problems = include_problems(source) + link_problems(source, scratch, generator)
    for p in problems:
        print(p)
    if problems:
        return 1
    print("every include and every link points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
