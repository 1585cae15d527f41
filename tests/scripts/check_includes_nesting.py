#!/usr/bin/env python3
"""The include check's folder rule on made-up targets over the tree's own
folders: a library folder inside another library's folder fails the check
when the outer library depends on the inner one (directly or through a
third), and passes when the inner one depends on the outer, or is an object
library the outer one is built of."""

import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check-includes")


def run(targets):
    with tempfile.TemporaryDirectory() as build:
        with open(os.path.join(build, "targets.txt"), "w", encoding="utf-8") as f:
            for target in targets:
                name, folder, links = target[:3]
                kind = target[3] if len(target) > 3 else "STATIC_LIBRARY"
                f.write("\t".join([name, kind, os.path.join(ROOT, folder), "", ";".join(links), "", ""]) + "\n")
        done = subprocess.run([sys.executable, CHECK, build], capture_output=True, text=True)
        return [l for l in done.stdout.splitlines() if "sits inside" in l]


def main():
    failures = []
    cases = [
        ("outer uses inner", [("t_outer", "application", ["t_inner"]), ("t_inner", "application/data", [])], 1),
        ("outer uses inner through a third", [("t_outer", "application", ["t_side"]),
                                              ("t_side", "application/base", ["t_inner"]),
                                              ("t_inner", "application/data", [])], 2),
        ("inner uses outer", [("t_outer", "application", []), ("t_inner", "application/data", ["t_outer"])], 0),
        ("side by side", [("t_a", "application/base", ["t_b"]), ("t_b", "application/data", [])], 0),
        ("a part of the outer", [("t_outer", "application", ["t_inner"]),
                                 ("t_inner", "application/data", [], "OBJECT_LIBRARY")], 0),
        ("a part used through a third", [("t_outer", "application", ["t_side"]),
                                         ("t_side", "application/base", ["t_inner"]),
                                         ("t_inner", "application/data", [], "OBJECT_LIBRARY")], 2),
    ]
    for what, targets, expected in cases:
        found = run(targets)
        if len(found) != expected:
            failures.append(f"{what}: {len(found)} nesting fault(s), expected {expected}: {found}")
        if expected and not any("t_inner sits inside the folder of t_outer" in l for l in found):
            failures.append(f"{what}: the fault does not name the two libraries: {found}")
    for f in failures:
        print("FAIL:", f)
    print(f"{len(cases) - len({f.split(':')[0] for f in failures})} passed, {len({f.split(':')[0] for f in failures})} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
