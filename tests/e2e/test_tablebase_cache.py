"""The "cache" command through the program: its replies, the log copy, and the refusal of bad sizes."""

import unittest

from tolvak_driver import run_lines


class CacheCommandTest(unittest.TestCase):
    def test_sizes_and_replies(self):
        code, out = run_lines(["cache 64K", "cache 2M", "cache", "cache 4096M", "cache 8259"])
        self.assertEqual(code, 0)
        replies = [line for line in out.splitlines() if "EGTB cache memory" in line]
        self.assertEqual(replies, [
            "White(1): EGTB cache memory =   64K bytes.",
            "White(1): EGTB cache memory =    2M bytes.",
            "White(1): EGTB cache memory =     0 bytes.",
            "White(1): EGTB cache memory =     0 bytes.",
            "White(1): EGTB cache memory =    8K bytes.",
        ])

    def test_abbreviation_and_default_fallback(self):
        # A size that cannot be had (negative) falls back to the 1 MiB default with the error line.
        code, out = run_lines(["ca -1"])
        self.assertEqual(code, 0)
        self.assertIn("ERROR:  unable to malloc specified cache size, using default\n", out)
        self.assertIn("EGTB cache memory =    1M bytes.\n", out)


if __name__ == "__main__":
    unittest.main()
