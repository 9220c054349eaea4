"""Runs the fixed-depth search benchmark and compares its total node count with bench/signature.txt, the
search's signature: a change that alters the search updates the file in the same commit (and names the
count in its "Bench:" line). Release, Debug and sanitizer builds must all give the same count; a
difference means undefined behaviour or an uninitialised value.
Usage: check_search_signature.py <tolvak_search_bench> <signature file>"""

import re
import subprocess
import sys


def main():
    bench, signature_file = sys.argv[1], sys.argv[2]
    with open(signature_file, encoding="utf-8") as f:
        expected = int(f.read().split()[0])
    run = subprocess.run([bench], capture_output=True, text=True, timeout=1500)
    m = re.search(r"^Total nodes: (\d+)$", run.stdout, re.MULTILINE)
    if run.returncode != 0 or not m:
        print("the search benchmark failed (exit %d):\n%s%s" % (run.returncode, run.stdout, run.stderr))
        return 1
    nodes = int(m.group(1))
    print(run.stdout, end="")
    if nodes != expected:
        print("search signature %d, expected %d (%s)" % (nodes, expected, signature_file))
        return 1
    print("search signature %d as expected" % nodes)
    return 0


if __name__ == "__main__":
    sys.exit(main())
