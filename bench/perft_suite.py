#!/usr/bin/env python3
"""Runs the shared perft suites through the engine's own "perft" command and compares its speed with
Stockfish's perft.

    bench/perft_suite.py [--bin build/tolvak] [--max-depth 6] [--runs 3] [--no-stockfish]

Every position is set up with "setboard" and counted to the deepest published depth up to --max-depth
(a position with only deeper counts uses its shallowest one). One line per position: PASS or FAIL, the
depth, the expected and counted leaves and the leaves per second; then the totals. Last, perft 6 from
the initial position against "go perft 6" of Debian's stockfish (apt-get install stockfish), best of
--runs wall times each, and the ratio of the two leaf rates. Stockfish counts the last ply without
making the moves; ours makes and unmakes every leaf and tests it for check.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DATA = os.environ.get("TOLVAK_SHARED_DATA", os.path.join(ROOT, "..", "shared", "data"))
SUITES = ("perft/perftsuite.epd", "perft/perft.epd")
INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"


def suite_cases(max_depth):
    for name in SUITES:
        with open(os.path.join(DATA, name)) as f:
            for number, line in enumerate(f, 1):
                fen, _, counts = line.partition(";")
                pairs = [(int(d), int(n)) for d, n in re.findall(r"D(\d+)\s+(\d+)", counts)]
                if not pairs:
                    continue
                within = [p for p in pairs if p[0] <= max_depth]
                depth, expected = max(within) if within else min(pairs)
                fields = fen.split()[:4]
                yield "%s:%d" % (name, number), " ".join(fields), depth, expected


class Engine:
    def __init__(self, binary):
        self.dir = tempfile.mkdtemp(prefix="tolvak-perft-")
        env = dict(os.environ)
        for key in ("TOLVAK_LOG_PATH", "TOLVAK_BOOK_PATH", "TOLVAK_RC_PATH", "TOLVAK_TB_PATH"):
            env[key] = self.dir
        self.proc = subprocess.Popen([binary], cwd=self.dir, env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, bufsize=1)

    def command(self, lines, until):
        self.proc.stdin.write("".join(line + "\n" for line in lines))
        self.proc.stdin.flush()
        pattern = re.compile(until)
        while True:
            text = self.proc.stdout.readline()
            if not text:
                raise RuntimeError("tolvak ended while waiting for %r" % until)
            match = pattern.search(text)
            if match:
                return match

    def perft(self, fen, depth):
        start = time.perf_counter()
        match = self.command(["setboard " + fen, "perft %d" % depth], r"total moves=(\d+)\s+time=([\d.]+)")
        wall = time.perf_counter() - start
        return int(match.group(1)), float(match.group(2)), wall

    def close(self):
        try:
            self.proc.stdin.close()
            self.proc.wait(10)
        finally:
            shutil.rmtree(self.dir, ignore_errors=True)


def stockfish_perft6(runs):
    binary = shutil.which("stockfish") or ("/usr/games/stockfish" if os.path.exists("/usr/games/stockfish") else None)
    if not binary:
        return None
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        out = subprocess.run([binary], input="go perft 6\n", capture_output=True, text=True).stdout
        wall = time.perf_counter() - start
        match = re.search(r"Nodes searched: (\d+)", out)
        if not match:
            return None
        rate = int(match.group(1)) / wall
        best = rate if best is None or rate > best else best
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "tolvak"))
    parser.add_argument("--max-depth", type=int, default=6)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--no-stockfish", action="store_true")
    args = parser.parse_args()

    engine = Engine(os.path.abspath(args.bin))
    failures = 0
    total_leaves = 0
    total_time = 0.0
    try:
        for name, fen, depth, expected in suite_cases(args.max_depth):
            leaves, seconds, wall = engine.perft(fen, depth)
            ok = leaves == expected
            failures += not ok
            total_leaves += leaves
            total_time += wall
            rate = leaves / wall if wall > 0 else 0.0
            print("%s %-22s D%d expected %d got %d  %.1fM leaves/s  %s" %
                  ("PASS" if ok else "FAIL", name, depth, expected, leaves, rate / 1e6, fen), flush=True)
        print("%s: %d positions failed; %d leaves in %.2f s, %.1fM leaves/s" %
              ("FAIL" if failures else "PASS", failures, total_leaves, total_time,
               total_leaves / total_time / 1e6 if total_time else 0.0))

        ours = None
        for _ in range(args.runs):
            leaves, _, wall = engine.perft(INITIAL, 6)
            rate = leaves / wall
            ours = rate if ours is None or rate > ours else ours
        print("tolvak perft 6 from the initial position: %.1fM leaves/s (best of %d)" % (ours / 1e6, args.runs))
    finally:
        engine.close()

    if not args.no_stockfish:
        theirs = stockfish_perft6(args.runs)
        if theirs is None:
            print("stockfish not found (apt-get install stockfish): no comparison")
        else:
            print("stockfish go perft 6: %.1fM nodes/s by wall time (best of %d)" % (theirs / 1e6, args.runs))
            print("ratio tolvak/stockfish: %.2f" % (ours / theirs))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
