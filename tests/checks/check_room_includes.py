"""Fails when a file of a lower room includes a header of main/: command handlers live in main/, and
the rooms below offer plain functions (so the folders never include each other in a circle).
Usage: check_room_includes.py <source directory>"""

import os
import re
import sys

LOWER_ROOMS = ("platform", "board", "evaluate", "search", "book", "egtb", "epd")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](main/[^">]+)[">]', re.MULTILINE)


def main():
    source = sys.argv[1]
    found = []
    scanned = 0
    for room in LOWER_ROOMS:
        for folder, _, files in os.walk(os.path.join(source, room)):
            for name in files:
                if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                    continue
                path = os.path.join(folder, name)
                scanned += 1
                with open(path, encoding="utf-8", errors="replace") as f:
                    for header in INCLUDE.findall(f.read()):
                        found.append("%s includes %s" % (os.path.relpath(path, source), header))
    if scanned == 0:
        print("no sources found under %s" % source)
        return 1
    for line in found:
        print(line)
    print("%d files of the lower rooms scanned, %d includes of main/" % (scanned, len(found)))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
