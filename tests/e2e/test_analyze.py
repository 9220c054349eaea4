"""Analyze mode through the binary: moves and take-backs against chess.js positions
(tests/data/analyze_oracle.txt), the console's prompts and words, and a protocol session with the
thinking lines a front end shows, ping and "." inside the analysis."""

import os
import re
import unittest

from tolvak_driver import Tolvak

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "..", "data", "analyze_oracle.txt")
SAVED = re.compile(r"setboard (.*)\nFEN save complete\.\n")
INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"


def fields(fen):
    return fen.split()


def run(lines):
    with Tolvak() as t:
        t.start()
        for line in lines:
            t.send(line)
        code, out = t.close(timeout=30)
        assert code == 0, out
        return out, t.log_text()


class AnalyzeOracleTest(unittest.TestCase):
    def test_moves_and_back_give_the_oracle_positions(self):
        with open(FIXTURE) as f:
            rows = [line.rstrip("\n").split("|") for line in f if line.strip()]
        self.assertGreaterEqual(len(rows), 6, "fixture %s is missing or short" % FIXTURE)
        for i, (moves, back, after, after_back) in enumerate(rows):
            word = ("back", "b", "ba")[i % 3]  # every abbreviation of "back" takes moves back
            out, _ = run(["sd 2", "analyze", *moves.split(), "savepos", "%s %s" % (word, back), "savepos",
                          "exit", "savepos"])
            self.assertEqual([fields(s) for s in SAVED.findall(out)],
                             [fields(after), fields(after_back), fields(after_back)], moves)
            self.assertIn("analyze complete.\n", out)


class AnalyzeConsoleTest(unittest.TestCase):
    def test_prompts_words_and_what_stays_after_exit(self):
        out, log = run(["sd 2", "display notime", "analyze", "timeleft 100 100", "e4", "e5", "exi",
                        "", "back 0", "savepos", "back", "back", "back", "savepos", "exit", "display *"])
        self.assertIn('Analyze Mode: type "exit" to terminate.\n', out)
        # A dropped timeleft line (echoed like every line read) shows the prompt again, with no search.
        self.assertIn("analyze.White(1): timeleft 100 100\nanalyze.White(1): e4\n", out)
        self.assertIn("analyze.Black(1): ", out)  # White's move keeps the number
        self.assertIn("analyze.White(2): ", out)  # Black's move increments it
        self.assertIn("illegal move: exi\n", out)
        saved = SAVED.findall(out)
        # "back 0" and an empty line leave the position; three take-backs from move 2 end at the start.
        self.assertEqual(fields(saved[0]), fields("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -"))
        self.assertEqual(fields(saved[1]), fields(INITIAL))
        self.assertIn("analyze complete.\n", out)
        # The display bits switched on for the analysis stay on.
        self.assertIn("display time for moves\n", out.split("analyze complete.")[-1])
        self.assertIn("White(1): e4\n", log)
        self.assertIn("Black(1): e5\n", log)

    def test_end_of_input_ends_the_analysis(self):
        out, _ = run(["sd 2", "analyze", "d4"])
        self.assertIn("analyze complete.\n", out)


class AnalyzeProtocolTest(unittest.TestCase):
    def test_front_end_session(self):
        with Tolvak() as t:
            t.start()
            for line in ("xboard", "protover 2", "post", "analyze"):
                t.send(line)
            t.expect(r'Analyze Mode: type "exit" to terminate\.\n')
            # Thinking lines: depth, score, centiseconds, nodes, variation.
            t.expect(r"^\s*\d+\s+-?\d+\s+\d+\s+\d+\s+\S+", timeout=20)
            t.send("e4")  # stops the running search; the move is entered and the analysis goes on
            t.expect(r"^\s*\d+\s+-?\d+\s+\d+\s+\d+\s+1\. \.\.\. \S+", timeout=20)
            t.send("ping 7")
            t.expect(r"^pong 7\n")
            t.send(".")
            t.expect(r"^stat01: \d+ \d+ \d+ \d+ \d+\n")
            t.send("timeleft 100 100")
            t.send("undo")
            t.send("ping 8")
            t.expect(r"^pong 8\n")
            t.send("exit")
            t.expect(r"analyze complete\.\n")
            t.send("savepos")
            t.expect(r"setboard " + re.escape(INITIAL.replace("KQkq -", "KQkq")))
            code, out = t.close()
        self.assertEqual(code, 0)
        self.assertNotIn("analyze.White", out)  # no console prompts in protocol mode
        self.assertNotIn("illegal move", out)


if __name__ == "__main__":
    unittest.main()
