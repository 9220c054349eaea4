"""Game annotation through the binary: annotate, annotateh, annotatet.

Searches are bounded by "sd 3" with a long time per search, one thread, so the output is fixed. The
golden files in tests/data/annotate hold the exact bytes (regenerate them after a change of the search
or the evaluation with TOLVAK_REGEN_GOLDEN=1); the PGN copies were replayed with chess.js by
tools/oracle/pgn_fixture.mjs (tests/data/annotate/can_final.txt), and pgn-extract reads them here.
"""

import os
import re
import shutil
import subprocess
import unittest
from html.parser import HTMLParser

from tolvak_driver import Tolvak

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data", "annotate")
PGN_EXTRACT = "/usr/games/pgn-extract"
REGEN = os.environ.get("TOLVAK_REGEN_GOLDEN") == "1"
VOID = {"img", "br", "link", "meta", "hr"}


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


class TagBalance(HTMLParser):
    """Open elements and the closing tags that did not match."""

    def __init__(self):
        super().__init__()
        self.stack, self.errors, self.seen = [], [], []

    def handle_starttag(self, tag, attrs):
        self.seen.append(tag)
        if tag not in VOID:
            self.stack.append(tag)

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stack or self.stack[-1] != tag:
            self.errors.append((tag, list(self.stack)))
        else:
            self.stack.pop()


def latex_environments(text):
    """Balance of \\begin/\\end in the document body: (unclosed, mismatches)."""
    body = text.split("\\begin{document}", 1)[1]
    stack, errors = ["document"], []
    for kind, name in re.findall(r"\\(begin|end)\{(\w+)\}", body):
        if kind == "begin":
            stack.append(name)
        elif stack and stack[-1] == name:
            stack.pop()
        else:
            errors.append((name, list(stack)))
    return stack, errors


def oracle_lines():
    """can_final.txt: file, game, half-moves, FEN[, how the oracle had to read it]."""
    lines = {}
    for line in read(os.path.join(DATA, "can_final.txt")).splitlines():
        fields = line.split("\t")
        lines.setdefault(fields[0], []).append(fields[2:])
    return lines


class AnnotateTest(unittest.TestCase):
    def test_golden_copies_replay_with_the_oracle(self):
        # chess.js read each golden PGN copy with its variations (only its comments taken out: it refuses
        # two comments in a row) and ended every game where the game itself ends.
        oracle = oracle_lines()
        for copy, source in (("short.pgn.can", "short.pgn"), ("games.pgn.can", "games.pgn")):
            self.assertEqual(len(oracle[copy]), len(oracle[source]))
            for got, want in zip(oracle[copy], oracle[source]):
                self.assertIn(got[2:], ([], ["uncommented"]), copy)
                self.assertEqual(got[:2], want[:2], copy)

    def annotate(self, pgn_name, commands, outputs):
        """Runs the commands on a copy of tests/data/annotate/<pgn_name>; returns (console, {suffix: text})."""
        with Tolvak() as t:
            t.start()
            shutil.copy(os.path.join(DATA, pgn_name), t.path(pgn_name))
            for line in ["easy", "sd 3"] + commands:
                t.send(line)
            code, out = t.close(300)
            self.assertEqual(code, 0, out[-3000:])
            files = {}
            for suffix in outputs:
                path = t.path(pgn_name + suffix)
                self.assertTrue(os.path.exists(path), "%s not written; output:\n%s" % (path, out[-3000:]))
                files[suffix] = read(path)
            return out, files

    def check_golden(self, name, text):
        path = os.path.join(DATA, name)
        if REGEN:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        self.assertTrue(os.path.exists(path), "golden file missing: " + path)
        self.assertEqual(text, read(path), name)

    def test_short_game_golden_in_three_formats(self):
        _, files = self.annotate("short.pgn", ["annotate short.pgn b 1-999 0.5 100",
                                               "annotateh short.pgn b 1-999 0.5 100",
                                               "annotatet short.pgn b 1-999 0.5 100"], [".can", ".html", ".tex"])
        for suffix, text in files.items():
            self.check_golden("short.pgn" + suffix, text)
        # The blunder 3...Nf6 is shown with the mate it allows, and the best move after it.
        self.assertIn("({3:Mat01}  3. ... Nf6 4. Qxf7# $18)", files[".can"])
        self.assertIn("({suggested 3:", files[".can"])

    def test_three_games_well_formed_in_every_format(self):
        out, files = self.annotate("games.pgn", ["annotate games.pgn wb 1-999 0.5 100",
                                                 "annotateh games.pgn wb 1-999 0.5 100",
                                                 "annotatet games.pgn wb 1-999 0.5 100"], [".can", ".html", ".tex"])
        can, html, tex = files[".can"], files[".html"], files[".tex"]
        self.check_golden("games.pgn.can", can)
        # PGN: pgn-extract reads all three games without complaint.
        if not os.access(PGN_EXTRACT, os.X_OK):
            self.fail("pgn-extract is missing: run tools/setup.sh (Debian package pgn-extract)")
        with Tolvak() as t:
            path = t.write_file("copy.can", can)
            run = subprocess.run([PGN_EXTRACT, "-s", path], capture_output=True, text=True, timeout=30)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr, "")
        self.assertEqual(run.stdout.count("[Event "), 3)
        # HTML: every element closed in order, one document end, escaped tag text.
        balance = TagBalance()
        balance.feed(html)
        balance.close()
        self.assertEqual((balance.stack, balance.errors), ([], []))
        self.assertEqual(html.count("</BODY>"), 1)
        self.assertEqual(html.count("</HTML>"), 1)
        self.assertTrue(html.endswith("</BODY>\n</HTML>\n"))
        self.assertEqual(balance.seen.count("table"), html.count("<TABLE"))
        self.assertIn('[Event "Blunder &amp; &lt;test&gt;"]<br>\n', html)
        # LaTeX: balanced environments, three main lines, one document end at the end.
        self.assertEqual(latex_environments(tex), ([], []))
        self.assertEqual(tex.count("\\begin{mainline}"), 3)
        self.assertEqual(tex.count("\\end{document}"), 1)
        self.assertTrue(tex.endswith("\\end{document}\n"))
        self.assertIn("{\\em guest\\_12 \\{home\\}, 2024.01.01}\\\\\n{\\small Blunder \\& <test>, Round: 1}\\\\\n", tex)
        self.assertIn("Searching only the move played in game.", out)

    # Regression: a game whose FEN tag has Black to move was read with its first move taken as White's (and
    # ended there), and the game after it started from that FEN position.
    def test_games_keep_their_own_start_and_side(self):
        _, files = self.annotate("games.pgn", ["annotate games.pgn wb 1-999 0.5 100"], [".can"])
        games = files[".can"].split("[Event ")[1:]
        self.assertEqual(len(games), 3)
        self.assertIn('[FEN "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 0 1"]', games[1])
        self.assertRegex(games[1], r"\n      f6\n(.*\n)*  2\.    Nxe5\n(.*\n)*  3\.    Qh5\+\n")
        self.assertNotIn("[FEN", games[2])
        self.assertRegex(games[2], r"  1\.      d4      d5\n(.*\n)*  3\.    Bxd6\n")

    # Regression: every game after the first was lost to LaTeX (the document end came after each game), and
    # HTML closed BODY and HTML after each game: covered above. Regression: the LaTeX block for a player
    # name closed a flushright that it never opened.
    def test_player_name_block_is_balanced(self):
        _, files = self.annotate("games.pgn", ["annotatet games.pgn Alpha 1-999 0.5 100"], [".tex"])
        tex = files[".tex"]
        self.assertIn("\\begin{flushright}{\\small annotating for player Alpha\\\\\n", tex)
        # The second game names no Alpha: that game is given up after its header, still balanced.
        self.assertEqual(latex_environments(tex), ([], []))
        self.assertEqual(tex.count("\\end{document}"), 1)

    def test_arguments_and_refusals(self):
        out, files = self.annotate("short.pgn", ["annotate short.pgn w", "annotate nosuch.pgn w 1 1 1",
                                                 "annotate short.pgn x 1-999 0.5 100",
                                                 "annotate short.pgn w 2-3 -1 100"], [".can"])
        self.assertIn("usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n", out)
        self.assertIn("unable to open nosuch.pgn for input\n", out)
        self.assertIn("invalid color specification, retry\n", out)
        can = files[".can"]
        # A negative margin annotates every white move in the range 2-3, none outside it.
        self.assertIn("{using a scoring margin of -1.00 pawns.}", can)
        self.assertIn("{annotating only white moves.}", can)
        annotated = re.findall(r"^  (\d)\.\s+\S+\n                \(", can, re.M)
        self.assertEqual(annotated, ["2", "3"])

    def test_sign_of_nmoves_decides_the_early_stop(self):
        # Black's 2...Qxd5 (surely among the three best): with nmoves 3 the searching stops once the played
        # move has been found, with -3 three best moves are searched in any case; with 1 the played move,
        # when it is not the best, is searched alone.
        counts = {}
        for n in (3, -3):
            with Tolvak() as t:
                t.start()
                t.write_file("r.pgn", '[Event "r"]\n\n1. e4 d5 2. exd5 Qxd5 *\n')
                for line in ["easy", "sd 3", "annotate r.pgn b 2 0.5 100 %d" % n]:
                    t.send(line)
                code, out = t.close(120)
                self.assertEqual(code, 0)
                counts[n] = (out.count("Searching all legal moves."), out.count("Searching only the move played"))
        self.assertEqual(counts[-3], (3, 0))
        self.assertLessEqual(counts[3][0], 3)
        self.assertEqual(counts[3][1], 0)

    # After an illegal main-line move every token left in the game began a header-only copy of it; and a
    # game whose first tag (a FEN) followed the "*" of the one before was set up before that game's last
    # move was made, which then went to the new board and the new game's moves were lost.
    def test_a_game_ends_cleanly_before_the_next(self):
        illegal = ('[Event "Bad"]\n[Result "*"]\n\n1. e4 e5 2. Qh4 Nc6 3. Bc4 Nf3 *\n\n'
                   '[Event "Next"]\n[Result "*"]\n\n1. d4 *\n')
        fen_next = ('[Event "a"]\n\n1. e4 e5 2. Nf3 Nc6 *\n\n[FEN "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"]\n[SetUp "1"]\n\n'
                    "1. O-O-O Ke7 2. Rd7+ Ke6 *\n")
        with Tolvak() as t:
            t.start()
            t.write_file("bad.pgn", illegal)
            t.write_file("fen.pgn", fen_next)
            for line in ["easy", "sd 2", "annotate bad.pgn w 1-999 0.5 100", "annotate fen.pgn wb 1-999 0.5 100"]:
                t.send(line)
            code, out = t.close(120)
            self.assertEqual(code, 0, out[-3000:])
            bad, fen = read(t.path("bad.pgn.can")), read(t.path("fen.pgn.can"))
        self.assertIn("ERROR!  move 2: Qh4 is illegal (line 4)\n", out)
        self.assertEqual(re.findall(r'^\[Event "(.*)"\]', bad, re.M), ["Bad", "Next"])
        self.assertRegex(bad, r"\n  1\.      d4\n")
        self.assertEqual(re.findall(r'^\[Event "(.*)"\]', fen, re.M), ["a", "?"])
        self.assertRegex(fen, r"\n  2\.     Nf3     Nc6\n")
        self.assertIn('[FEN "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"]', fen)
        self.assertRegex(fen, r"\n  1\.   O-O-O     Ke7\n  2\.    Rd7\+\n(.*\n)*  2\.     \.\.\.     Ke6\n")

    def test_typesetting_needs_chess12(self):
        tools = [shutil.which("pdflatex"), shutil.which("kpsewhich")]
        if not all(tools):
            self.skipTest("no LaTeX here: typesetting the .tex output needs the chess12 package (see README)")
        found = subprocess.run(["kpsewhich", "bdfchess.sty"], capture_output=True, text=True)
        if not found.stdout.strip():
            self.skipTest("chess12's bdfchess style is missing: the .tex output cannot be typeset here")
        _, files = self.annotate("short.pgn", ["annotatet short.pgn wb 1-999 0.5 100"], [".tex"])
        with Tolvak() as t:
            path = t.write_file("short.tex", files[".tex"])
            run = subprocess.run(["pdflatex", "-interaction=nonstopmode", path], cwd=t.dir, capture_output=True,
                                 text=True, timeout=120)
            self.assertEqual(run.returncode, 0, run.stdout[-3000:])


if __name__ == "__main__":
    unittest.main()
