"""The "perft" and "perf" commands through the binary."""

import os
import re
import unittest

from tolvak_driver import Tolvak


class PerftTest(unittest.TestCase):
    def test_leaf_counts_of_the_initial_position(self):
        with Tolvak() as t:
            t.start()
            for depth, leaves in ((1, 20), (2, 400), (3, 8902), (4, 197281)):
                t.send("perft %d" % depth)
                t.expect(r"total moves=%d  time=\d+\.\d\d\n" % leaves)
            code, _ = t.close()
        self.assertEqual(code, 0)

    def test_usage_lines(self):
        with Tolvak() as t:
            t.start()
            t.send("perft")
            t.expect(re.escape("usage:  perftest <depth>\n"))
            for depth in ("0", "-1"):
                t.send("perft " + depth)
                t.expect(re.escape("usage:  perft <maxply>\n"))
            code, out = t.close()
        self.assertEqual(code, 0)
        self.assertNotIn("total moves", out)

    def test_depth_beyond_the_ply_arrays_is_refused(self):
        # The per-ply arrays end at ply 64: deeper runs would walk past them.
        with Tolvak() as t:
            t.start()
            t.send("perft 64")
            t.expect(re.escape("usage:  perft <maxply>\n"))
            t.send("perft 1000")
            t.expect(re.escape("usage:  perft <maxply>\n"))
            t.send("perft 2")
            t.expect(r"total moves=400  ")
            code, out = t.close()
        self.assertEqual(code, 0)
        self.assertEqual(out.count("total moves"), 1)

    def test_depth_beyond_the_number_type_is_refused(self):
        # Regression: 4294967298 wrapped to 2 and ran perft 2.
        with Tolvak() as t:
            t.start()
            for depth in ("4294967298", "18446744073709551617", "-4294967295"):
                t.send("perft " + depth)
                t.expect(re.escape("usage:  perft <maxply>\n"))
            code, out = t.close()
        self.assertEqual(code, 0)
        self.assertNotIn("total moves", out)

    @unittest.skipIf(os.environ.get("TOLVAK_SANITIZED") == "1", "a speed measurement; too slow when instrumented")
    def test_perf_reports_generation_and_make_unmake_rates(self):
        with Tolvak() as t:
            t.start()
            t.send("perf")
            t.expect(r"generated 80000000 moves, time=\d+\.\d\d seconds\n", timeout=60)
            t.expect(r"generated \d+ moves per second\n")
            t.expect(r"generated/made/unmade 80000000 moves, time=\d+\.\d\d seconds\n", timeout=60)
            t.expect(r"generated/made/unmade \d+ moves per second\n")
            t.send("perft 3")
            t.expect(r"total moves=8902  ")  # the position is as it was
            code, _ = t.close()
        self.assertEqual(code, 0)


if __name__ == "__main__":
    unittest.main()
