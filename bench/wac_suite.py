#!/usr/bin/env python3
"""Win at Chess (300 positions) at a fixed time per position: Tolvak's own "test" command against
Debian's stockfish, glaurung and toga2 through polyglot's epd-test, one table.

    bench/wac_suite.py [--bin build/tolvak] [--epd ../shared/data/epd/wacnew.epd] [--time 1]
                       [--hash 64] [--serial] [--engines stockfish,glaurung,toga2]

Every engine searches each position for --time seconds on one thread with a --hash MB table (polyglot:
-max-time and -min-time the same and no early stop by depth; Tolvak: "st" and the default test exit
count, so no search stops early on a right answer). The engines run side by side unless --serial (on a
loaded machine use --serial: the figures count solutions, not speed). Needs apt-get install polyglot
stockfish glaurung toga2 (tools/setup.sh --bench).
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DATA = os.environ.get("TOLVAK_SHARED_DATA", os.path.join(ROOT, "..", "shared", "data"))
ENGINES = {"stockfish": "/usr/games/stockfish", "glaurung": "/usr/games/glaurung", "toga2": "/usr/games/toga2"}


def count_positions(epd):
    with open(epd) as f:
        return sum(1 for line in f if " bm " in line or " am " in line)


def run_tolvak(binary, epd, seconds, hash_mb):
    with tempfile.TemporaryDirectory(prefix="tolvak-wac-") as work:
        shutil.copy(epd, os.path.join(work, "suite.epd"))
        env = {k: v for k, v in os.environ.items() if not k.startswith("TOLVAK_")}
        for name in ("TOLVAK_LOG_PATH", "TOLVAK_BOOK_PATH", "TOLVAK_RC_PATH", "TOLVAK_TB_PATH"):
            env[name] = work
        script = "hash %dM\nst %g\ntest suite.epd\nquit\n" % (hash_mb, seconds)
        out = subprocess.run([binary], input=script, capture_output=True, text=True, cwd=work, env=env).stdout
    m = re.search(r"number right\.+\s+(\d+)\n", out)
    total = re.search(r"total positions searched\.+\s+(\d+)\n", out)
    if not m or not total:
        raise RuntimeError("tolvak printed no test summary:\n" + out[-2000:])
    return "Tolvak", int(m.group(1)), int(total.group(1))


def run_polyglot(name, command, epd, seconds, hash_mb):
    polyglot = shutil.which("polyglot") or "/usr/games/polyglot"
    with tempfile.TemporaryDirectory(prefix="polyglot-wac-") as work:
        out = subprocess.run([polyglot, "-noini", "-ec", command, "-ed", work, "-uci", "Hash=%d" % hash_mb,
                              "epd-test", "-epd", os.path.abspath(epd), "-max-time", str(seconds),
                              "-min-time", str(seconds), "-depth-delta", "63"],
                             capture_output=True, text=True, cwd=work).stdout
    m = re.search(r"^score=(\d+)/(\d+)", out, re.MULTILINE)
    if not m:
        raise RuntimeError("polyglot printed no score for %s:\n%s" % (name, out[-2000:]))
    engine = re.search(r"^EngineName=(.*)$", out, re.MULTILINE)
    return engine.group(1).strip() if engine else name, int(m.group(1)), int(m.group(2))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "tolvak"))
    parser.add_argument("--epd", default=os.path.join(DATA, "epd", "wacnew.epd"))
    parser.add_argument("--time", type=float, default=1.0)
    parser.add_argument("--hash", type=int, default=64)
    parser.add_argument("--serial", action="store_true")
    parser.add_argument("--engines", default=",".join(ENGINES))
    args = parser.parse_args()
    if not os.path.exists(args.epd):
        sys.exit("no test suite at %s" % args.epd)
    jobs = [(run_tolvak, (args.bin, args.epd, args.time, args.hash))]
    for name in filter(None, args.engines.split(",")):
        command = ENGINES.get(name, name)
        if not os.path.exists(command) and not shutil.which(command):
            print("skipping %s: %s is not installed" % (name, command), file=sys.stderr)
            continue
        jobs.append((run_polyglot, (name, command, args.epd, args.time, args.hash)))
    workers = 1 if args.serial else len(jobs)
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        results = [f.result() for f in [pool.submit(fn, *a) for fn, a in jobs]]
    positions = count_positions(args.epd)
    print("%s, %g s per position, %d MB hash, one thread%s" % (os.path.basename(args.epd), args.time, args.hash,
                                                                "" if args.serial else ", engines side by side"))
    print("| engine | solved | of | % |")
    print("|---|---:|---:|---:|")
    for name, solved, total in results:
        print("| %s | %d | %d | %.1f |" % (name, solved, total, 100.0 * solved / max(total, 1)))
    if any(total != positions for _, _, total in results):
        print("note: an engine judged a different number of positions than the %d in the file" % positions)


if __name__ == "__main__":
    main()
