"""The search's limit, settings, time and output commands through the binary: replies, usage texts and
range checks. The prompt "White(1): " precedes every reply at the console."""

import unittest

from tolvak_driver import run_lines


def replies(lines):
    code, out = run_lines(lines)
    assert code == 0, out
    return out


class LimitCommandTest(unittest.TestCase):
    def test_depth_and_nodes(self):
        out = replies(["sd 4", "depth 7", "sd -1", "sd", "depth", "sd 99999999999", "sn 1000", "sn",
                       "sn 5000000000"])
        for text in ("search depth set to 4.\n", "search depth set to 7.\n",
                     "usage:  sd <depth>\n", "usage:  depth <n>\n", "search nodes set to 1000.\n",
                     "usage:  sn <nodes>\n", "search nodes set to 5000000000.\n"):
            self.assertIn(text, out)
        # A negative depth, or a number beyond the range, is refused with the usage text, not wrapped.
        self.assertNotIn("search depth set to -1", out)
        self.assertEqual(out.count("usage:  sd <depth>\n"), 3)

    def test_skill_only_once(self):
        out = replies(["skill 0", "skill 50", "skill 40", "skill"])
        self.assertIn("ERROR: skill range is 1-100 only\n", out)
        self.assertIn("skill level set to 100%\n", out)
        self.assertIn("skill level set to 50%\n", out)
        self.assertIn("ERROR:  skill can only be changed one time in a game\n", out)
        self.assertIn("usage:  skill <1-100>\n", out)

    def test_search_move(self):
        out = replies(["search e4", "search e5", "search Qh5", "search"])
        self.assertEqual(out.count("illegal move.\n"), 1)
        self.assertIn("usage:  search <move>\n", out)

    def test_swindle_adaptive_trace(self):
        out = replies(["swindle on", "swindle off", "swindle maybe", "adaptive 1 2 3 4",
                       "adaptive 100K 1M 8M 64K 1M", "trace", "trace 3"])
        self.assertEqual(out.count("usage:  swindle on|off\n"), 1)
        self.assertIn("usage:  adaptive NPS min max\n", out)
        for text in ("adaptive estimated NPS =   100K\n", "adaptive minimum hsize =     1M\n",
                     "adaptive maximum hsize =     8M\n", "adaptive minimum psize =    64K\n",
                     "adaptive maximum psize =     1M\n"):
            self.assertIn(text, out)
        self.assertEqual(out.count("Sorry, but I can't display traces unless compiled with -DTRACE\n"), 2)
        self.assertIn("usage:  trace <depth>\n", out)
        self.assertIn("trace=3\n", out)


class TimeCommandTest(unittest.TestCase):
    def test_replies(self):
        out = replies(["st 2.5", "st", "surplus 3", "surplus", "timebook 600 40", "timebook 5",
                       "operator 1:30", "operator", "usage 80", "usage -7", "usage"])
        for text in ("search time set to 2.50.\n", "usage:  st <time>\n", "time surplus set to   3:00.\n",
                     "ERROR, factor must be >= 0 and <= 500\n", "ERROR, span must be >= 0 and <= 30\n",
                     "usage:  timebook <percentage> <move span>\n",
                     "reserving 90 seconds per move for operator overhead.\n", "usage:  operator <seconds>\n",
                     "time usage up front set to 50 percent increase/(-)decrease.\n",
                     "time usage up front set to -7 percent increase/(-)decrease.\n",
                     "usage:  usage <percentage>\n"):
            self.assertIn(text, out)
        # "surplus" without a number shows the setting again.
        self.assertEqual(out.count("time surplus set to   3:00.\n"), 2)


class OutputCommandTest(unittest.TestCase):
    def test_post_nopost_noise(self):
        out = replies(["post", "nopost", "noise 1000", "noise", "postx"])
        self.assertIn("noise level set to 1000.\n", out)
        self.assertIn("usage:  noise <n>\n", out)
        # "post" and "nopost" are exact words and answer nothing.
        self.assertNotIn('"post"', out)
        # The game loop reads the word as a move; the reader says why it is none.
        self.assertRegex(out, r"Illegal move[^:\n]*: postx\n")


if __name__ == "__main__":
    unittest.main()
