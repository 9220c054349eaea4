"""The parallel search through the real program: helpers started for a search, ended after it when
pondering is off, "new" and "smpmt" between games, the protocol's "cores", and an orderly end while
helpers spin."""

import re
import unittest

from tolvak_driver import run_lines


class SmpTest(unittest.TestCase):
    def test_helpers_across_games_and_an_end_while_they_spin(self):
        code, out = run_lines(["smpmt 4", "ponder off", "sd 6", "e4", "new", "smpmt 2", "smpnice 0", "sd 6", "d4",
                               "new", "smpmt 3", "sd 6", "c4", "end"], timeout=120)
        self.assertEqual(code, 0, out)
        for n in (1, 2, 3):
            self.assertIn("starting thread %d\n" % n, out)
        # smpnice on and pondering off: the helpers end after the first search only.
        self.assertEqual(out.count("terminating SMP processes.\n"), 1, out)
        self.assertEqual(out.count("parallel threads terminated.\n"), 2, out)
        self.assertRegex(out, r"SMP->  splits=\d+  aborts=\d+  data=\d+/65536")
        # Each game got a reply from the program.
        self.assertEqual(len(re.findall(r"Black\(1\): [A-Za-z]", out)), 3, out)

    def test_cores_from_the_front_end_and_the_limit(self):
        code, out = run_lines(["xboard", "protover 2", "cores 2000", "protover 2", "end"], timeout=60)
        self.assertEqual(code, 0, out)
        self.assertIn("feature smp=1\n", out)
        self.assertIn("ERROR - Tolvak was compiled with CPUS=1024.  mt can not exceed this value.\n", out)
        # "smpmt" (reached by "cores") switches the front end's setting off for good.
        self.assertIn("feature smp=0\n", out)


if __name__ == "__main__":
    unittest.main()
