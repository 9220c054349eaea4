"""The benchmark command through the binary: bench-2 searches the six positions to depths 17, 17, 20, 17,
18, 17 and leaves a new game behind. About 20 seconds in a release build; left out of sanitizer runs."""

import os
import re
import unittest

from tolvak_driver import Tolvak

INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"


def search_depths(log):
    depths = []
    for match in re.finditer(r"(depth   time  score   variation)|^ *(\d+)-> ", log, re.MULTILINE):
        if match.group(1):
            depths.append(0)
        elif depths:
            depths[-1] = int(match.group(2))
    return depths


@unittest.skipIf(os.environ.get("TOLVAK_SANITIZED") == "1", "a benchmark run; too slow instrumented")
class BenchTest(unittest.TestCase):
    def test_bench_minus_two(self):
        with Tolvak() as t:
            t.start()
            t.send("ponder off")
            t.send("setboard 4k3/8/8/8/8/8/4P3/4K3 b - -")
            t.send("bench-2")
            t.expect(r"Running benchmark -2\. \. \.\n\.\.\.\.\.\.\n", timeout=300)
            m = t.expect(r"Total nodes: (\d+)\nRaw nodes per second: (\d+)\nTotal elapsed time: (\d+\.\d\d)\n",
                         timeout=300)
            t.send("savepos")
            t.expect("setboard " + re.escape(INITIAL) + "\n")
            code, out = t.close()
            log = t.log_text()
        self.assertEqual(code, 0)
        self.assertEqual(search_depths(log), [17, 17, 20, 17, 18, 17])
        nodes, rate, seconds = int(m.group(1)), int(m.group(2)), float(m.group(3))
        self.assertGreater(nodes, 1000000)
        self.assertAlmostEqual(rate, nodes / max(seconds, 0.01), delta=rate * 0.02 + 1)
        # Only "time" was on during the searches: no iteration line reached the console.
        self.assertNotRegex(out, r"\n *\d+-> ")
        self.assertTrue(out.rstrip().endswith("White(1):"), out[-200:])


if __name__ == "__main__":
    unittest.main()
