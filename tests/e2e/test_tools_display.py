"""Display and information commands through the binary: display, info, help with its pager, history."""

import re
import unittest

from tolvak_driver import Tolvak

DEFAULT_LISTING = (
    "display time for moves\n"
    "display variation when it changes.\n"
    "display variation at end of iteration.\n"
    "display basic search stats.\n"
    "display extended search stats.\n"
    "display ply-1 moves as they are searched.\n"
    "display move numbers in variations.\n"
    "display general messages.\n"
)


def run(lines, files=None):
    with Tolvak() as t:
        for name, text in (files or {}).items():
            t.write_file(name, text)
        t.start()
        for line in lines:
            t.send(line)
        code, out = t.close()
        assert code == 0, out
        return out, t.log_text()


class DisplayTest(unittest.TestCase):
    def test_listing_and_words(self):
        out, log = run(["display *", "display notime", "display nod", "display *",
                        "display nogeneral", "display general", "display mov", "display bogus"])
        self.assertIn(DEFAULT_LISTING, out)
        self.assertIn("don't display time for moves played in game.\n", out)
        self.assertIn("display ply-1 node counts after each iteration.\n", out)
        self.assertIn(DEFAULT_LISTING.replace("display time for moves\n", "")
                      + "display ply-1 node counts every iteration.\n", out)
        # The bit is cleared before its message is printed: the message reaches only the log.
        self.assertNotIn("don't display informational messages.\n", out)
        self.assertIn("don't display informational messages.\n", log)
        self.assertIn("display informational messages.\n", out)
        # Regression: "mov" is the first word it abbreviates, "moves", not "movenum".
        self.assertIn("display ply-1 moves as they are searched.\n", out.split("display general")[-1])
        self.assertNotIn("display move numbers in variations.\n", out.split("display general")[-1])

    def test_board(self):
        out, _ = run(["setboard 4k3/8/8/8/8/8/8/R3K3 w Q -", "display"])
        self.assertIn("    1  |-R-|   | . |   |-K-|   | . |   |\n", out)
        self.assertIn("    8  |   | . |   | . |<K>| . |   | . |\n", out)


class InfoTest(unittest.TestCase):
    def test_default_settings(self):
        out, log = run(["info"])
        expected = re.compile(
            r"Tolvak version 23\.3 QZ \(ZK ltd edition\)\n"
            r"number of threads =          0\n"
            r"hash table memory =      \s*\S+\n"
            r"pawn hash table memory = \s*\S+\n"
            r"EGTB cache memory =      \s*1M\n"
            r"60 moves/30 minutes 0 seconds primary time control\n"
            r"30 moves/15 minutes 0 seconds secondary time control\n"
            r"book frequency \(freq\)\.{14}1\.00\n"
            r"book static evaluation \(eval\)\.{6}0\.10\n"
            r"book learning \(learn\)\.{14}1\.00\n")
        self.assertRegex(out, expected)
        self.assertRegex(log, expected)


HELP = "".join(["general line %d\n" % i for i in range(3)] + ["<end>\n", "<analyze> analysis mode\n"]
               + ["analyze line %02d\n" % i for i in range(50)] + ["<end>\n", "after\n"])


class HelpTest(unittest.TestCase):
    def test_general_help_and_sections(self):
        out, _ = run(["help", "help nothing"], files={"tolvak.hlp": HELP})
        self.assertIn("general line 0\ngeneral line 1\ngeneral line 2\n", out)
        self.assertNotIn("analyze line", out)
        self.assertIn('Sorry, no help available for "nothing"\n', out)

    def test_pager_pauses_every_23_lines(self):
        with Tolvak() as t:
            t.write_file("tolvak.hlp", HELP)
            t.start()
            t.send("help analy")
            t.expect(r"analyze line 22\n<return> for more\.\.\.$")
            self.assertNotIn("analyze line 23", t.output())
            t.send("")
            t.expect(r"analyze line 45\n<return> for more\.\.\.$")
            t.send("anything")
            t.expect(r"analyze line 49\n")
            code, out = t.close()
        self.assertEqual(code, 0)
        self.assertEqual(out.count("<return> for more..."), 2)
        self.assertNotIn("<analyze>", out)
        self.assertNotIn("after", out)

    def test_missing_file(self):
        out, _ = run(["help"])
        self.assertIn('ERROR.  Unable to open "tolvak.hlp" -- help unavailable\n', out)


class HistoryTest(unittest.TestCase):
    def test_heading_and_black_to_move(self):
        out, _ = run(["history", "setboard 4k3/8/8/8/8/8/4P3/4K3 b - -", "history"])
        self.assertIn("White(1):     white       black\nWhite(1): ", out)
        self.assertIn("    white       black\n  1  pass        ...\n", out)

    def test_two_columns_after_moves(self):
        out, _ = run(["xboard", "force", "e2e4", "e7e5", "g1f3", "history"])
        self.assertIn("    white       black\n  1  e4          e5        \n  2  Nf3         ...\n", out)


class BatchTest(unittest.TestCase):
    def test_words(self):
        out, _ = run(["batch on", "batch off", "batch", "batch yes"])
        self.assertEqual(out.count("usage:  batch on|off\n"), 2)


if __name__ == "__main__":
    unittest.main()
