"""Display and information commands through the binary: display, info, help with its pager, history."""

import os
import re
import unittest

from tolvak_driver import Terminal, Tolvak

REPOSITORY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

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

    def test_pager_pauses_every_23_lines_at_a_terminal(self):
        with Tolvak() as t:
            t.write_file("tolvak.hlp", HELP)
            with Terminal(t) as term:
                term.expect(r"White\(1\): ")
                term.send("help analy\n")
                page = term.expect(r"<return> for more\.\.\.")
                self.assertIn("analyze line 22\r\n", page)
                self.assertNotIn("analyze line 23", page)
                term.send("\n")
                page = term.expect(r"<return> for more\.\.\.")
                self.assertIn("analyze line 45\r\n", page)
                term.send("anything\n")
                page = term.expect(r"White\(1\): ")
                self.assertIn("analyze line 49\r\n", page)
                self.assertNotIn("<return>", page)
                self.assertNotIn("after", page)
                # In protocol mode nobody reads pages, also at a terminal.
                term.send("xboard\nhelp analy\nping 1\n")
                page = term.expect(r"pong 1")
                self.assertIn("analyze line 49", page)
                self.assertNotIn("<return>", page)
                term.send("quit\n")
                self.assertEqual(term.wait(), 0)

    def test_no_pauses_in_a_script(self):
        # Without a terminal the lines after "help" are commands of their own, not answers to a pause.
        out, _ = run(["help analy", "sd 3", "echo", "sd 4"], files={"tolvak.hlp": HELP})
        self.assertIn("analyze line 49\n", out)
        self.assertNotIn("<return> for more", out)
        self.assertIn("search depth set to 3.\n", out)
        self.assertIn("search depth set to 4.\n", out)

    def test_every_topic_of_the_index_has_its_section(self):
        with open(os.path.join(REPOSITORY, "tolvak.hlp")) as f:
            help_text = f.read()
        general = help_text.split("<end>\n")[0]
        topics = []
        for line in general.splitlines():
            m = re.match(r"  (\S.*?)  ", line)
            if m:
                topics += m.group(1).split(", ")
        self.assertIn("st", topics)
        self.assertGreaterEqual(len(topics), 13)
        out, _ = run(["help " + topic for topic in topics], files={"tolvak.hlp": help_text})
        answers = out.split("White(1): ")[1:len(topics) + 1]
        for topic, answer in zip(topics, answers):
            # The first header that contains the word wins, so each section must be reached first by its
            # own topic ("st" is also inside "history" and "test").
            self.assertTrue(answer.startswith(topic + " "), "help %s shows %r" % (topic, answer[:60]))

    def test_missing_file(self):
        out, _ = run(["help"])
        self.assertIn('ERROR.  Unable to open "tolvak.hlp" -- help unavailable\n', out)


class HistoryTest(unittest.TestCase):
    def test_heading_and_black_to_move(self):
        # With Black to move the program would ponder on White's move before the last line.
        out, _ = run(["ponder off", "history", "setboard 4k3/8/8/8/8/8/4P3/4K3 b - -", "history"])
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
