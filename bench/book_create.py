#!/usr/bin/env python3
"""Book creation speed: builds a book from the TWIC file and from a larger PGN made by concatenating the
shared PGN files (each several times), printing games, moves, seconds and moves per second, and builds
the same book with Debian's polyglot make-book on the same file as the reference.

    python3 bench/book_create.py [--maxply 60] [--copies 8]
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = os.environ.get("TOLVAK_SHARED_DATA") or os.path.join(HERE, "..", "..", "shared", "data")
BINARY = os.environ.get("TOLVAK_BIN") or os.path.join(HERE, "..", "build", "tolvak")
POLYGLOT = shutil.which("polyglot") or "/usr/games/polyglot"


def tolvak_build(pgn, maxply, work):
    env = {k: v for k, v in os.environ.items() if not k.startswith("TOLVAK_")}
    env.update({"TOLVAK_LOG_PATH": work, "TOLVAK_BOOK_PATH": work, "TOLVAK_RC_PATH": work})
    start = time.monotonic()
    run = subprocess.run([os.path.abspath(BINARY)], cwd=work, env=env, text=True, capture_output=True,
                         input="book.bin create %s %d\nquit\n" % (pgn, maxply), timeout=3600)
    seconds = time.monotonic() - start
    m = re.search(r"parsed (\d+) moves \((\d+) games\)", run.stdout)
    if not m:
        sys.exit("tolvak failed:\n" + run.stdout[-2000:])
    return int(m.group(2)), int(m.group(1)), seconds


def polyglot_build(pgn, maxply, work):
    if not os.path.exists(POLYGLOT):
        return None
    start = time.monotonic()
    run = subprocess.run([POLYGLOT, "make-book", "-pgn", pgn, "-bin", os.path.join(work, "polyglot.bin"),
                          "-max-ply", str(maxply)], cwd=work, text=True, capture_output=True, timeout=3600)
    seconds = time.monotonic() - start
    text = run.stdout + run.stderr
    games = re.findall(r"^(\d+) games\.$", text, re.MULTILINE)
    entries = re.findall(r"^(\d+) entries\.$", text, re.MULTILINE)
    return (int(games[-1]) if games else -1, int(entries[0]) if entries else -1, seconds)


def report(label, result, moves=None, entries_label=None):
    """moves: the moves of the file (polyglot does not count them; the rate uses tolvak's count)."""
    if result is None:
        print("%-28s not installed (apt-get install polyglot)" % label)
        return None
    games, count, seconds = result
    moves = count if moves is None else moves
    rate = moves / seconds if seconds > 0 and moves > 0 else 0
    extra = "  (%d distinct position-moves)" % count if entries_label else ""
    print("%-28s %8d games %10d moves %8.2f s %12.0f moves/s%s" % (label, games, moves, seconds, rate, extra))
    return moves


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--maxply", type=int, default=60)
    parser.add_argument("--copies", type=int, default=8, help="copies of the shared PGN files in the large file")
    args = parser.parse_args()
    twic = os.path.join(SHARED, "pgn", "twic0920.pgn")
    if not os.path.exists(twic):
        sys.exit("missing %s" % twic)
    with tempfile.TemporaryDirectory(prefix="tolvak-book-bench-") as work:
        large = os.path.join(work, "large.pgn")
        sources = [twic] + sorted(glob.glob(os.path.join(SHARED, "pgn", "*.pgn")))
        sources = list(dict.fromkeys(sources))
        with open(large, "w", errors="replace") as out:
            for _ in range(args.copies):
                for name in sources:
                    with open(name, errors="replace") as f:
                        out.write(f.read().rstrip("\n") + "\n\n")
        for label, pgn in (("twic0920.pgn", twic), ("large (%d copies)" % args.copies, large)):
            moves = report("tolvak  " + label, tolvak_build(pgn, args.maxply, work))
            report("polyglot " + label, polyglot_build(pgn, args.maxply, work), moves, True)


if __name__ == "__main__":
    main()
