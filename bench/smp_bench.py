#!/usr/bin/env python3
"""Parallel search benchmark: the six benchmark positions at a fixed depth with 1, 2, 4 and 8 threads
and the machine's processor count, each position from a cleared hash table. For each count: the time to
depth, its speedup over one thread, the nodes per second and their scaling, and the node overhead (the
extra nodes the threads searched to reach the same depths).

  bench/smp_bench.py [--bin build/bench/tolvak_search_bench] [--offset -3] [--threads 1,2,4,8,N] [--runs 1]
                     [--hash 256M] [--hashp 16M] [--smpgroup n] [--smpsn nodes]

The default offset gives searches of one to three seconds per position on one thread; shorter ones are
mostly the iterations that cannot be shared out yet. The hash tables are 256 MB and 16 MB for every
count: at the program's default sizes (1 MB and 512 KB) the threads overwrite each other's entries at
once, and the tables' lines move between the processors' caches at every store.

Parallel runs are not deterministic; --runs n runs every count n times, in rounds, and prints medians."""

import argparse
import os
import re
import statistics
import subprocess
import sys


def run(binary, offset, threads, settings):
    out = subprocess.run([binary, str(offset), str(threads)] + settings, check=True, capture_output=True,
                         text=True).stdout
    nodes = {int(p): int(n) for p, n in re.findall(r"^position (\d+): depth \d+  nodes (\d+)$", out, re.M)}
    times = {int(p): int(t) for p, t in re.findall(r"^position (\d+): time (\d+) ms$", out, re.M)}
    if len(nodes) != 6 or len(times) != 6:
        sys.exit("unexpected benchmark output:\n" + out)
    return sum(nodes.values()), sum(times.values())


def nps(result):
    return result[0] * 1000.0 / max(result[1], 1)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", default=os.path.join(here, "..", "build", "bench", "tolvak_search_bench"))
    parser.add_argument("--offset", type=int, default=-3)
    parser.add_argument("--threads", default="1,2,4,8,%d" % (os.cpu_count() or 1))
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--hash", default="256M", help='hash table size as "hash" takes it')
    parser.add_argument("--hashp", default="16M", help='pawn hash table size as "hashp" takes it')
    parser.add_argument("--smpgroup", type=int, help='"smpgroup" for the parallel runs (default 4)')
    parser.add_argument("--smpsn", type=int, help='"smpsn" for the parallel runs (default 1000)')
    args = parser.parse_args()
    settings = ["hash=" + args.hash, "hashp=" + args.hashp]
    if args.smpgroup is not None:
        settings.append("smpgroup=%d" % args.smpgroup)
    if args.smpsn is not None:
        settings.append("smpsn=%d" % args.smpsn)
    counts = sorted({int(t) for t in args.threads.split(",")})
    if counts[0] != 1:
        counts.insert(0, 1)
    try:
        load = "%.1f" % os.getloadavg()[0]
    except OSError:
        load = "?"
    print("depth offset %d, %d processors, load average %s, %s" % (args.offset, os.cpu_count() or 1, load,
                                                                   " ".join(settings)))
    print("%7s %12s %9s %8s %12s %8s %9s" % ("threads", "nodes", "time(s)", "speedup", "nps", "nps x", "overhead"))
    # Rounds of every count in turn, each ratio taken within its round: the machine's speed drifts over
    # minutes, and a one-thread time from another minute would skew every figure.
    rounds = []
    for _ in range(args.runs):
        rounds.append({t: run(args.bin, args.offset, t, settings) for t in counts})
    for t in counts:
        nodes = int(statistics.median(r[t][0] for r in rounds))
        ms = statistics.median(r[t][1] for r in rounds)
        speedup = statistics.median(r[1][1] / max(r[t][1], 1) for r in rounds)
        scaling = statistics.median(nps(r[t]) / nps(r[1]) for r in rounds)
        overhead = statistics.median(r[t][0] / r[1][0] - 1.0 for r in rounds)
        print("%7d %12d %9.2f %8.2f %12.0f %8.2f %8.1f%%" % (t, nodes, ms / 1000.0, speedup,
                                                          statistics.median(nps(r[t]) for r in rounds),
                                                          scaling, 100.0 * overhead))


if __name__ == "__main__":
    main()
