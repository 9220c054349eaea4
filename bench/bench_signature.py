#!/usr/bin/env python3
"""Runs the engine's "bench" command (or one of its variants) and prints the search signature.

    bench/bench_signature.py [--bin build/tolvak] [--variant bench] [--runs 1]

The total node count of "bench" is the signature of the search: a commit that changes search behaviour
ends its message with "Bench: <nodes>"; a change that should not alter the search must leave it as it is
(Release, Debug and sanitizer builds print the same count). The speed is the best of --runs runs.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
VARIANTS = ("bench", "bench1", "bench-1", "bench2", "bench-2", "bench+1", "bench+2")


def run_bench(binary, variant):
    with tempfile.TemporaryDirectory(prefix="tolvak-bench-") as work:
        env = {k: v for k, v in os.environ.items() if not k.startswith("TOLVAK_")}
        for name in ("TOLVAK_LOG_PATH", "TOLVAK_BOOK_PATH", "TOLVAK_RC_PATH", "TOLVAK_TB_PATH"):
            env[name] = work
        out = subprocess.run([binary], input=variant + "\nquit\n", capture_output=True, text=True, cwd=work,
                             env=env, timeout=3600).stdout
    m = re.search(r"Total nodes: (\d+)\nRaw nodes per second: (\d+)\nTotal elapsed time: ([\d.]+)", out)
    if not m:
        sys.exit("no benchmark summary in the output:\n" + out[-2000:])
    return int(m.group(1)), int(m.group(2)), float(m.group(3))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "tolvak"))
    parser.add_argument("--variant", default="bench", choices=VARIANTS)
    parser.add_argument("--runs", type=int, default=1)
    args = parser.parse_args()
    results = [run_bench(args.bin, args.variant) for _ in range(max(args.runs, 1))]
    nodes = {r[0] for r in results}
    if len(nodes) != 1:
        sys.exit("node counts differ between runs (the search is not deterministic): %s" % sorted(nodes))
    best = max(results, key=lambda r: r[1])
    print("%s: %d nodes, %d nodes per second, %.2f s (best of %d)" % (args.variant, best[0], best[1], best[2],
                                                                     len(results)))
    print("Bench: %d" % best[0])


if __name__ == "__main__":
    main()
