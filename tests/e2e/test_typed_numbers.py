"""Extreme numbers in the clock and game commands, each followed by a move: the program answers the move
and ends normally. Under the sanitizer build (CTest runs this file there too) any signed overflow on the
way aborts the program; a move count of 0 divided the time by zero in every build."""

import os
import re
import unittest

from tolvak_driver import Tolvak

SLOW = 4.0 if os.environ.get("TOLVAK_SANITIZED") == "1" else 1.0
BIG, SMALL = "2147483647", "-2147483648"

# (protocol mode, lines before the move, a text the output must hold)
CASES = [
    (False, ["time 0 5"], "usage:  time <nmoves|sd> <minutes>"),
    (False, ["time x 5"], "usage:  time <nmoves|sd> <minutes>"),
    (False, ["operator 1:0:0:0:0:0:0"], "usage:  operator <seconds>"),
    (False, ["settc 40 1:0:0:0:0:0:0 40 5"], "time remaining:"),
    (True, ["level 0 5 10", "time " + BIG], None),
    (False, ["settc 1 99999999 1 99999999"], "time control reached"),
    (False, ["level %s %s 5" % (BIG, BIG)], None),
    (True, ["time " + SMALL, "otime " + SMALL], None),
    (False, ["timeleft %s %s" % (SMALL, SMALL)], None),
    (False, ["time %s %s" % (BIG, BIG)], "usage:  time <nmoves|sd> <minutes>"),
    (False, ["reset " + BIG, "reset 99999999999"], "usage:  reset <movenumber>"),
    (False, ["resign " + SMALL], "usage:  resign <pawns> [<count>]"),
    (False, ["log " + SMALL], "usage:  log on|off|n [filename]"),
]


class ExtremeNumbersTest(unittest.TestCase):
    def test_each_input_then_a_move(self):
        for protocol, lines, text in CASES:
            with self.subTest(lines=lines), Tolvak() as t:
                t.start()
                if protocol:
                    t.send("xboard")
                    t.send("new")
                    t.send("easy")
                else:
                    t.send("ponder off")
                for line in lines:
                    t.send(line)
                t.send("sd 2")
                t.send("e4")
                t.expect(r"^move \S+$" if protocol else r"Black\(1\): \S+\n", 20 * SLOW)
                code, out = t.close(20 * SLOW)
                self.assertEqual(code, 0, out[-2000:])
                self.assertNotIn("runtime error", out)
                self.assertNotRegex(out, r"reserving -\d")
                if text:
                    self.assertIn(text, out)


if __name__ == "__main__":
    unittest.main()
