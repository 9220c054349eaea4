"""Fails when a room reaches a room above it. Room order, lowest first: platform, board, evaluate, egtb,
search, book, epd, main. A file may include headers of its own room and of rooms below it, and an object
of a room may call only functions defined in its own room or below. A call upward goes through a hook:
a function the lower room declares and a higher room defines (listed below). The one two-way tie is the
book's restricted search: the search asks the book, the book runs the search.
Usage: check_room_order.py <source directory> <object directory of the core library>"""

import os
import re
import shutil
import subprocess
import sys

ROOMS = ("platform", "board", "evaluate", "egtb", "search", "book", "epd", "main")
RANK = {room: i for i, room in enumerate(ROOMS)}
# (lower room, higher room) pairs that may reach each other.
TIES = {("search", "book")}
# Functions a lower room declares and a higher room defines, by their qualified names.
HOOKS = {
    "tolvak::ExitProgram": "the orderly exit, declared by board/setup.cpp",
    "tolvak::ReportUnknownAlignedBlock": "declared by platform/memory.h, defined by board/output.cpp",
    "tolvak::EGHostPause": "declared by epd/glue.h, defined by main/",
    "tolvak::EGReadHostHistorySlot": "declared by epd/glue.h, defined by main/",
    "tolvak::EGWriteHostHistorySlot": "declared by epd/glue.h, defined by main/",
}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]((%s)/[^">]+)[">]' % "|".join(ROOMS), re.MULTILINE)


def room_of(path):
    first = path.split(os.sep)[0]
    return first if first in RANK else None


def upward(low, high):
    return RANK[high] > RANK[low] and (low, high) not in TIES


def check_includes(source):
    found, scanned = [], 0
    for room in ROOMS:
        for folder, _, files in os.walk(os.path.join(source, room)):
            for name in files:
                if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, source)
                scanned += 1
                with open(path, encoding="utf-8", errors="replace") as f:
                    for header, target in INCLUDE.findall(f.read()):
                        if upward(room, target):
                            found.append("%s includes %s" % (rel, header))
    return found, scanned


def symbols(nm, path, flag):
    out = subprocess.run([nm, "-C", flag, path], capture_output=True, text=True, check=True).stdout
    return [line.split(None, 2) if flag == "--defined-only" else line.split(None, 1) for line in out.splitlines()]


def check_calls(objects):
    nm = shutil.which("gcc-nm") or shutil.which("nm")
    defined, used = {}, []
    for room in ROOMS:
        folder = os.path.join(objects, room)
        if not os.path.isdir(folder):
            return None, "no objects of %s under %s: build the core library first" % (room, objects)
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".o"):
                continue
            path = os.path.join(folder, name)
            for parts in symbols(nm, path, "--defined-only"):
                if len(parts) == 3 and parts[1] == "T":
                    defined.setdefault(parts[2], room)
            for parts in symbols(nm, path, "--undefined-only"):
                if len(parts) == 2 and parts[0] == "U":
                    used.append((room, "%s/%s" % (room, name[:-2]), parts[1]))
    found = []
    for room, source, symbol in used:
        home = defined.get(symbol)
        if home and upward(room, home) and symbol.split("(")[0] not in HOOKS:
            found.append("%s calls %s, defined in %s/" % (source, symbol, home))
    return found, None


def main():
    source, objects = sys.argv[1], sys.argv[2]
    includes, scanned = check_includes(source)
    if scanned == 0:
        print("no sources found under %s" % source)
        return 1
    calls, error = check_calls(objects)
    if error:
        print(error)
        return 1
    for line in includes + sorted(set(calls)):
        print(line)
    print("%d files scanned: %d upward includes, %d upward calls" % (scanned, len(includes), len(set(calls))))
    return 1 if includes or calls else 0


if __name__ == "__main__":
    sys.exit(main())
