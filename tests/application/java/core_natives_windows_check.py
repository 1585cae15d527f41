#!/usr/bin/env python3
"""The include check keeps the core natives of the Java classes away from the
windows: on a small tree laid out as the client's (the host application_java
with its two parts, the core natives an object library of it), a core native
that includes a window header fails the check, and so does a core natives part
that links the framework's window library; the same tree without either passes,
a core native including the host's headers and the bridge's.

usage: core_natives_windows_check.py CHECK_INCLUDES
"""
import os
import shutil
import subprocess
import sys
import tempfile

# name, type, folder, sources, links, interface links
TARGETS = [
    ("viewer_base", "STATIC_LIBRARY", "viewer/base", "", "", ""),
    ("viewer_base_geometry", "STATIC_LIBRARY", "viewer/base/geometry", "", "viewer_base", ""),
    ("viewer_model", "STATIC_LIBRARY", "viewer/model", "", "viewer_base", ""),
    ("platform_orvik", "SHARED_LIBRARY", "platform/orvik", "", "", ""),
    ("platform_orvik_ui", "SHARED_LIBRARY", "platform/orvik/ui", "", "platform_orvik", "platform_orvik"),
    ("application_java", "STATIC_LIBRARY", "application/java", "host.cpp",
     "platform_orvik;application_java_natives;platform_orvik_ui", ""),
    ("application_java_natives", "OBJECT_LIBRARY", "application/java/natives", "JGUID.cpp", "{natives_links}", ""),
]

FILES = {
    "viewer/README.md": "The viewer's libraries, lowest first:\n\n    viewer/base\n    viewer/base/geometry viewer/model\n",
    "platform/orvik/java_bridge.h": "#pragma once\n",
    "platform/orvik/ui/ui_window.h": "#pragma once\n#include \"platform/orvik/java_bridge.h\"\n",
    "application/java/java_vm.h": "#pragma once\n",
    "application/java/host.cpp": "#include \"application/java/java_vm.h\"\n#include \"platform/orvik/ui/ui_window.h\"\n",
    "application/java/natives/JGUID.cpp": "{includes}",
}


def run(check, includes, natives_links):
    root = tempfile.mkdtemp(prefix="core-natives-windows-")
    try:
        os.makedirs(os.path.join(root, "scripts"))
        shutil.copy(check, os.path.join(root, "scripts", "check-includes"))
        for path, text in FILES.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text.replace("{includes}", "".join('#include "%s"\n' % i for i in includes)))
        for target in TARGETS:
            os.makedirs(os.path.join(root, target[2]), exist_ok=True)
        os.makedirs(os.path.join(root, "build"))
        with open(os.path.join(root, "build", "targets.txt"), "w", encoding="utf-8") as f:
            for name, kind, folder, sources, links, iface in TARGETS:
                links = links.replace("{natives_links}", natives_links)
                f.write("\t".join([name, kind, os.path.join(root, folder), sources, links, iface, ""]) + "\n")
        done = subprocess.run([sys.executable, os.path.join(root, "scripts", "check-includes"),
                               os.path.join(root, "build")], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr
    finally:
        shutil.rmtree(root)


def main():
    check = sys.argv[1]
    host = ["application/java/java_vm.h", "platform/orvik/java_bridge.h"]
    cases = [
        ("a core native on the host and the bridge", host, "platform_orvik", 0, None),
        ("a core native that includes a window header", host + ["platform/orvik/ui/ui_window.h"], "platform_orvik", 1,
         "application/java/natives/JGUID.cpp: includes platform/orvik/ui/ui_window.h of platform_orvik_ui, "
         "which application_java_natives does not depend on"),
        ("core natives that link the window library", host, "platform_orvik;platform_orvik_ui", 1,
         "application_java_natives links platform_orvik_ui, which it must do without"),
    ]
    failed = 0
    for name, includes, links, status, says in cases:
        rc, out = run(check, includes, links)
        if rc != status or (says and says not in out):
            print("FAIL %s: exit %d (wanted %d)\n%s" % (name, rc, status, out))
            failed += 1
        else:
            print("ok %s" % name)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
