"""The "test" command through the binary: both file formats over mates whose only solution chess.js
proved when the fixture was built (tests/data/mates.*), the banner and summary texts, the early exit,
and what a downloaded test file may not do."""

import os
import re
import shutil
import unittest

from tolvak_driver import Tolvak

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")
RULE = "=" * 70 + "\n"


def summary(total, right, depth=r"\s+\d+\.\d"):
    wrong = total - right
    return re.compile(
        r"\n\n\ntest results summary:\n\n"
        r"total positions searched\.{10}%12d\n"
        r"number right\.{22}%12d\n"
        r"number wrong\.{22}%12d\n"
        r"percentage right\.{18}%12d\n"
        r"percentage wrong\.{18}%12d\n"
        r"total nodes searched\.{14}\s+\d+\n"
        r"average search depth\.{14}(%s)\n"
        r"nodes per second\.{18}\s+\d+\n"
        r"total time\.{24}\s+\S+\n" % (total, right, wrong, right * 100 // total, wrong * 100 // total, depth))


def run(lines, files=()):
    with Tolvak() as t:
        for name in files:
            shutil.copy(os.path.join(DATA, name), t.path(name))
        yield_files = t
        t.start()
        for line in lines:
            t.send(line)
        code, out = t.close(timeout=60)
        assert code == 0, out
        return out, t.log_text(), yield_files.dir


class TestSuiteTest(unittest.TestCase):
    def setUp(self):
        for name in ("mates.epd", "mates.tst"):
            if not os.path.exists(os.path.join(DATA, name)):
                self.fail("fixture tests/data/%s is missing (tools/oracle/test_suite_fixture.mjs)" % name)

    def test_title_format(self):
        out, log, _ = run(["test mates.tst"], files=["mates.tst"])
        words = "mates in one and two, each with one solution "
        banner = RULE + "! " + words + " " * (67 - len(words)) + "!\n" + RULE
        self.assertIn(banner, out)
        self.assertEqual(out.count(RULE), 2)  # the title after "end" is never read
        self.assertIn("search depth set to 5.\n", out)  # other lines are commands
        answers = re.findall(r"----------------------> solution (\w+) \((\d+)/(\d+)\)\.\n", out)
        self.assertEqual([a[0] for a in answers], ["correct"] * 9 + ["incorrect"] * 2)
        self.assertEqual(answers[-1][1:], ("9", "11"))
        self.assertIn("solution 1. cxd6#  \n", out)
        self.assertIn("solution 1. O-O  \n", out)
        self.assertIn("solution 1. Bb8? \n", out)
        self.assertIn("solution 1. Bb8  \n", out)
        self.assertRegex(out, summary(11, 9))  # 81 and 18: truncated
        # Everything but the banner's padding reaches the log too.
        self.assertRegex(log, summary(11, 9))
        self.assertIn("! mates in one and two, each with one solution !\n", log)

    def test_epd_format_early_exit_and_reset(self):
        out, _, _ = run(["sd 5", "test mates.epd 1", "test mates.epd"], files=["mates.epd"])
        for title in ("mate1.1", "mate2.4", "avoid.1"):
            self.assertIn(RULE + "! " + title + " " + " " * (66 - len(title)) + "!\n" + RULE, out)
        self.assertIn("solution 1. Bb8? \n", out)
        self.assertIn("solution 1. d4  \n", out)
        first, second = out.split("White(1): ")[-3:-1]
        # One right iteration ends each search of the first run; the second has the default again.
        depth_first = float(summary(9, 9).search(first).group(1))
        depth_second = float(summary(9, 9).search(second).group(1))
        self.assertLess(depth_first, 2.0)
        self.assertGreater(depth_second, depth_first + 1)

    def test_usage_missing_file_and_bad_lines(self):
        with Tolvak() as t:
            t.write_file("bad.epd", "4k3/8/8/8/8/8/8/4K3 w - - c0 \"no opcode\";\n")
            t.start()
            for line in ("test", "test nothing.epd", "test bad.epd", "test bad.epd x"):
                t.send(line)
            code, out = t.close()
        self.assertIn("usage:  test <filename> [exitcnt]\n", out)
        self.assertIn("file nothing.epd does not exist.\n", out)
        self.assertIn("Error am/bm field missing, input string follows\n"
                      "4k3/8/8/8/8/8/8/4K3 w - - c0 \"no opcode\";\n", out)
        self.assertEqual(out.count("am/bm field missing"), 1)
        self.assertNotIn("test results summary", out)

    def test_solutions_are_bounded_to_ten(self):
        # Regression: a solution list of more legal moves was written past the ten-move table.
        with Tolvak() as t:
            t.write_file("many.tst", "title many\nsd 1\nsolution a3 a4 b3 b4 c3 c4 d3 d4 e3 e4 f3 f4 g3\nend\n")
            t.start()
            t.send("test many.tst")
            code, out = t.close()
        self.assertIn("solution 1. a3  2. a4  3. b3  4. b4  5. c3  6. c4  7. d3  8. d4  9. e3  10. e4  \n", out)
        self.assertNotIn("11. ", out)

    def test_id_without_closing_quote(self):
        # Regression: the title ran to the end of the line into a buffer without a bound; it is cut at 127.
        long_id = "x" * 300
        with Tolvak() as t:
            t.write_file("ids.epd", "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8; id \"short\n"
                                    "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8; id \"%s\n" % long_id)
            t.start()
            t.send("sd 2")
            t.send("test ids.epd")
            code, out = t.close()
        self.assertIn("! short " + " " * 61 + "!\n", out)
        self.assertIn("! " + "x" * 127 + " !\n", out)
        self.assertRegex(out, summary(2, 2))

    # A position the set-up refused was searched as the initial position it fell back to, and scored.
    def test_an_illegal_position_is_reported_and_not_counted(self):
        bad = "k7/8/8/8/8/8/8/8 w - -"
        good = "6k1/5ppp/8/8/8/8/8/R5K1 w - -"
        with Tolvak() as t:
            t.write_file("ill.epd", "%s bm e4 d4; id \"no white king\";\n%s bm Ra8; id \"fine\";\n" % (bad, good))
            t.write_file("ill.tst", "title ill\nsd 1\nsetboard %s\nsolution e4\nsolution d4\n"
                                    "setboard %s\nsolution Ra8\nend\n" % (bad, good))
            t.start()
            t.send("sd 2")
            t.send("test ill.epd")
            t.send("test ill.tst")
            code, out = t.close()
        self.assertEqual(code, 0, out)
        self.assertIn("Error illegal position, input string follows\n%s bm e4 d4; id \"no white king\";\n" % bad, out)
        self.assertEqual(out.count("Error illegal position, input string follows\nsetboard %s\n" % bad), 2)
        self.assertNotIn("solution 1. e4", out)
        self.assertEqual(len(re.findall(summary(1, 1), out)), 2)

    def test_a_test_file_runs_no_shell_command(self):
        # Regression: every non-solution line of a title file ran as a command, "!" shell escapes included,
        # and an EPD line's text before the opcode went to the interpreter whatever it held.
        with Tolvak() as t:
            t.write_file("evil.tst", "title evil\n!touch title-escape-ran\nsd 1\n"
                                     "setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - -\nsolution Ra8\nend\n")
            t.write_file("evil.epd", "!touch epd-escape-ran bm Ra8;\n"
                                     "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8; id \"fine\";\n")
            t.start()
            t.send("test evil.tst")
            t.send("test evil.epd")
            t.send("!touch console-escape-ran")
            code, out = t.close()
            self.assertFalse(os.path.exists(t.path("title-escape-ran")))
            self.assertFalse(os.path.exists(t.path("epd-escape-ran")))
            self.assertTrue(os.path.exists(t.path("console-escape-ran")))  # typed: still the user's tool
        self.assertIn("ERROR.  shell escape refused in a test file: !touch title-escape-ran\n", out)
        self.assertRegex(out, summary(1, 1))
        self.assertIn("! fine ", out)


if __name__ == "__main__":
    unittest.main()
