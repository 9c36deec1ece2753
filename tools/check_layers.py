#!/usr/bin/env python3
"""The layering of the source folders: each folder includes only its own
headers and those of the folders beneath it, and only display/ calls GL or
GLFW. Prints every breach and exits with status 1 when there is one.
Run: python3 tools/check_layers.py [source root]"""

import os
import re
import sys

# A folder and the folders it may include, beneath it.
MAY_INCLUDE = {
    "core": {"core"},
    "engine": {"core", "engine"},
    "datafiles": {"core", "engine", "datafiles"},
    "figures": {"core", "engine", "datafiles", "figures"},
    # The live view draws its numbers and names with the figures' rules and text.
    "display": {"core", "engine", "datafiles", "figures", "display"},
    "driver": {"core", "engine", "datafiles", "figures", "display", "driver"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([a-z_]+)/')
GL_HEADER = re.compile(r"^\s*#\s*include\s*<(GL|GLFW)/")
GL_CALL = re.compile(r"\b(gl|glfw|glew)[A-Z]\w*\s*\(")
COMMENT = re.compile(r"//.*$")


def breaches(root):
    found = []
    for folder, allowed in MAY_INCLUDE.items():
        base = os.path.join(root, folder)
        for name in sorted(os.listdir(base)):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m and m.group(1) in MAY_INCLUDE and m.group(1) not in allowed:
                        found.append("%s:%d includes %s/" % (path, number, m.group(1)))
                    if folder == "display":
                        continue
                    # The keyboard handler takes GLFW's key codes, not its calls.
                    if GL_HEADER.match(line) and not (folder == "driver" and "GLFW/" in line):
                        found.append("%s:%d includes a GL header" % (path, number))
                    if GL_CALL.search(COMMENT.sub("", line)):
                        found.append("%s:%d calls GL or GLFW" % (path, number))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    found = breaches(root)
    for b in found:
        print(b)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
