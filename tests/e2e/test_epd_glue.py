"""The EPD glue's commands through the binary: dispatch and parameter counts, the help, the position
commands against chess.js's positions of one game, the move list against chess.js's moves, and the PGN
export re-read by pgn-extract."""

import os
import re
import shutil
import subprocess
import time
import unittest

from tolvak_driver import Terminal, Tolvak

DATA = os.environ.get("TOLVAK_TEST_DATA") or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
PGN_EXTRACT = shutil.which("pgn-extract") or "/usr/games/pgn-extract"
FENCE = "This command is not yet implemented.\nEG fault: a problem occurred during epdtest processing\n"
START_FIELDS = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"


def data_file(name):
    path = os.path.join(DATA, name)
    if not os.path.exists(path):
        raise AssertionError("test data missing: " + path)
    return path


def game_fixture():
    """[(SAN that led there, chess.js FEN)] for every half-move of the fixture game, the start first."""
    rows = []
    with open(data_file("epd_glue_game.txt")) as f:
        for line in f:
            _, san, fen = line.rstrip("\n").split("\t")
            rows.append((san, fen))
    return rows


def san_fixture(limit):
    """[(FEN, sorted SAN list)] of the first positions of the chess.js move fixture."""
    rows = []
    with open(data_file("epd_kit_san.txt")) as f:
        for line in f:
            fen, moves = line.rstrip("\n").split("\t")
            rows.append((fen, sorted(item.split(":", 1)[1] for item in moves.split())))
            if len(rows) == limit:
                break
    return rows


class Session:
    """The program in protocol mode (no prompts); run() gives exactly the output of some lines."""

    def __init__(self, t):
        self.t = t
        t.start(args=["log=off"])
        t.send("xboard")
        self.run([])

    def run(self, lines):
        for line in lines:
            self.t.send(line)
        self.t.send("epdtest")
        return self.t.expect("(?s)(.*?)" + re.escape(FENCE), timeout=30).group(1)


class DispatchTest(unittest.TestCase):
    def test_parameter_counts_and_the_fault_line(self):
        cases = [
            ("epdapgn", "one parameter."), ("epdbfix a", "two parameters"), ("epdcics", "two parameters"),
            ("epdcomm", "one parameter."), ("epddpgn x", "no parameters."), ("epddsml x", "no parameters."),
            ("epddstr x", "no parameters."), ("epddtpv", "one parameter."), ("epdenum 1 a", "three parameters"),
            ("epdhelp x", "no parameters."), ("epdlink a", "two parameters"), ("epdlpgn", "one parameter."),
            ("epdlrec a", "two parameters"), ("epdmore", "one parameter."), ("epdpfdn a b c", "two parameters"),
            ("epdpfdr a", "two parameters"), ("epdpfga a", "two parameters"), ("epdpflc", "one parameter."),
            ("epdpfop a b", "three parameters"), ("epdscor a b", "one parameter."), ("epdshow x", "no parameters."),
            ("epdspgn", "one parameter."), ("epdstpv Event", "two parameters"), ("epdtest x", "no parameters."),
        ]
        with Tolvak() as t:
            s = Session(t)
            for line, message in cases:
                word = line.split()[0]
                self.assertEqual(s.run([line]), "This command takes %s\nEG fault: a problem occurred during %s processing\n"
                                 % (message, word), line)
            # "epdtest" answers the same way: it is the fence of every run.
            for line in ("epdlpgn a", "epdcics a b", "epdlink a b"):
                self.assertEqual(s.run([line]), "This command is not yet implemented.\n"
                                 "EG fault: a problem occurred during %s processing\n" % line.split()[0])
            # No handler: nothing printed, whatever follows.
            self.assertEqual(s.run(["epdnoop", "epdnoop a b c", "epdcert", "epdcert a b"]), "")
            # Exact lower-case names only: these go on to the engine's own keywords and moves.
            for line in ("EPDSHOW", "epdsho", "Epdshow"):
                out = s.run([line])
                self.assertNotIn("EG fault", out)
                self.assertNotIn(START_FIELDS, out)
            # Words split at tabs too; ';', '=' and '/' stay inside a word.
            self.assertEqual(s.run(["epdstpv\tSite\ta;b=c/d_e", "epddtpv Site"]), '[Site "a;b=c/d e"]\n')
            self.assertEqual(s.run(["epdmore nosuch"]),
                             "Unknown command: nosuch\nEG fault: a problem occurred during epdmore processing\n")
            long_word = "x" * 5000
            out = s.run(["epdmore " + long_word])
            self.assertTrue(out.startswith("Unknown command: xxx"))
            self.assertLessEqual(len(out.split("\n")[0]), 255)
            code, _ = t.close()
        self.assertEqual(code, 0)

    def test_help_pages_and_paragraphs_golden(self):
        with open(data_file("epd_glue_help.txt")) as f:
            golden = f.read()
        names = re.findall(r"^(epd\w+): ", golden.split("\n\n\n")[0] + golden, re.M)[:26]
        with Tolvak() as t:
            s = Session(t)
            out = s.run(["epdhelp"] + ["epdmore " + n for n in names])
            t.close()
        self.assertEqual(out, golden)

    def test_help_leaves_the_following_lines_to_the_program(self):
        # The pauses go through the program's own input reader and are skipped without a terminal, so the
        # lines behind "epdhelp" in the same read still run ("quit" ends the program).
        with Tolvak() as t:
            t.start(args=["log=off"])
            t.send_raw("epdhelp\nepdshow\nquit\n")
            code, out = t.wait(20)
        self.assertEqual(code, 0)
        self.assertIn("epdtest: EPD glue developer testing\n", out)
        self.assertIn(START_FIELDS + "\n", out.split("epdtest: EPD glue developer testing")[1])


class TerminalHelpTest(unittest.TestCase):
    def test_pages_wait_for_return_at_a_terminal(self):
        with Tolvak() as t, Terminal(t, args=["log=off"]) as term:
            term.expect(r"White\(1\): ")
            term.send("epdhelp\n")
            time.sleep(0.5)
            term.drain(0.5)
            self.assertNotIn("Available EPD glue command list", term.output(), "no pause before the first page")
            term.send("\n")
            term.expect(r"epdenum: Enumerate")
            term.expect(r"Press <return> for more command help")
            term.drain(0.5)
            self.assertNotIn("epdhelp: Display", term.output(), "no pause after ten entries")
            term.send("\n")
            term.expect(r"epdpflc: Locate")
            term.send("\n")
            term.expect(r"epdtest: EPD glue developer testing")
            term.send("quit\n")
            self.assertEqual(term.wait(), 0)


class PositionTest(unittest.TestCase):
    def test_epdshow_along_a_game_against_chess_js(self):
        rows = game_fixture()
        with Tolvak() as t:
            s = Session(t)
            s.run(["force"])
            previous = None
            for k, (san, fen) in enumerate(rows):
                if k:
                    s.run([san])
                fields = s.run(["epdshow"]).rstrip("\n").split(" ")
                expected = fen.split(" ")[:4]
                self.assertEqual(fields[:3], expected[:3], "half-move %d %s" % (k, san))
                # chess.js names an en passant square only when a capture there is legal, the engine
                # whenever a pawn stands beside the pawn that advanced two squares.
                if expected[3] != "-":
                    self.assertEqual(fields[3], expected[3])
                elif fields[3] != "-":
                    self.assertRegex(san, r"^[a-h][45][+#]?$", (k, fields))
                    self.assertEqual(fields[3][0], san[0], (k, fields))
                previous = fields
            t.close()
        self.assertIsNotNone(previous)

    def test_epdlrec_loads_chess_js_positions_into_the_engine(self):
        positions = san_fixture(None)
        with Tolvak() as t:
            lines = []
            for fen, _ in positions:
                f = fen.split(" ")
                lines.append("%s hmvc %s; fmvn %s;" % (" ".join(f[:4]), f[4], f[5]))
            t.write_file("suite.epd", "\n".join(lines) + "\n")
            s = Session(t)
            for n, (fen, moves) in enumerate(positions, 1):
                self.assertEqual(s.run(["epdlrec suite.epd %d" % n]), "")
                self.assertEqual(s.run(["epdshow"]), " ".join(fen.split(" ")[:4]) + "\n")
                # The engine's own generator on the loaded board, and the kit's SAN list.
                perft = s.run(["perft 1"])
                self.assertRegex(perft, r"total moves=%d " % len(moves))
                listing = s.run(["epddsml"]).split("\n")
                count = {0: "No moves are available.", 1: "There is 1 move available."}.get(
                    len(moves), "There are %d moves available." % len(moves))
                self.assertEqual(listing[0], count)
                self.assertEqual(" ".join(listing[1:]).split(), moves, fen)
                self.assertTrue(all(len(line) < 80 for line in listing))
                if moves:
                    self.assertTrue(listing[1].startswith(" ") and not any(l.startswith(" ") for l in listing[2:]))
            t.close()

    def test_epdlrec_refuses_what_cannot_be_loaded(self):
        bad = [
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq -",     # no white king
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNP w KQkq -",    # a pawn on the first rank
            "4k3/8/8/8/8/8/4q3/4K3 b - -",                           # the side not to move is in check
            "not a record",
        ]
        with Tolvak() as t:
            t.write_file("bad.epd", "\n".join(bad) + "\n")
            s = Session(t)
            s.run(["force", "e4"])
            before = s.run(["epdshow"])
            fault = "EG fault: a problem occurred during epdlrec processing\n"
            for line in ["epdlrec bad.epd %d" % n for n in range(1, 5)] + [
                    "epdlrec bad.epd 5", "epdlrec bad.epd 0", "epdlrec bad.epd -1", "epdlrec bad.epd x",
                    "epdlrec missing.epd 1"]:
                self.assertEqual(s.run([line]), fault, line)
                self.assertEqual(s.run(["epdshow"]), before, line)
            # The engine still plays on from the position it had.
            self.assertEqual(s.run(["epddsml"]).split("\n")[0], "There are 20 moves available.")
            code, _ = t.close()
        self.assertEqual(code, 0)

    def test_epddsml_in_mate_and_stalemate(self):
        with Tolvak() as t:
            s = Session(t)
            for fen in ("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"):
                s.run(["setboard " + fen])
                self.assertEqual(s.run(["epddsml"]), "No moves are available.\n")
            t.close()


@unittest.skipUnless(os.path.exists(PGN_EXTRACT), "pgn-extract is missing (tools/setup.sh installs it)")
class ExportTest(unittest.TestCase):
    def read_back(self, text):
        proc = subprocess.run([PGN_EXTRACT, "-s", "-w", "1000", "--nocomments"], input=text.encode(),
                              capture_output=True, timeout=30)
        out = proc.stdout.decode()
        self.assertNotIn("Failed", out + proc.stderr.decode())
        movetext = out.split("\n\n")[1]
        return [w for w in movetext.split() if not re.fullmatch(r"\d+\.(\.\.)?|\*|1-0|0-1|1/2-1/2", w)]

    @staticmethod
    def movetext(pgn):
        body = pgn.split("\n\n")[1]
        return [w for w in body.split() if not re.fullmatch(r"\d+\.|\*|1-0|0-1|1/2-1/2", w)]

    def test_export_of_a_game_and_after_takebacks(self):
        sans = [san for san, _ in game_fixture()[1:]]
        with Tolvak() as t:
            s = Session(t)
            s.run(["force"] + sans[:40])
            s.run(["epdstpv White Tolvak", "epdstpv Result *"])
            pgn = s.run(["epddpgn"])
            self.assertIn('[White "Tolvak"]\n', pgn)
            self.assertEqual(self.movetext(pgn), sans[:40])       # chess.js's SAN
            self.assertEqual(self.read_back(pgn), sans[:40])      # pgn-extract reads the same moves
            self.assertTrue(all(len(line) <= 79 for line in pgn.split("\n")))
            # Taken-back moves stay in the history file's slots but are no longer part of the game.
            s.run(["undo", "undo", "undo"])
            self.assertEqual(self.movetext(s.run(["epddpgn"])), sans[:37])
            # A new game reuses the file from its first slot: the tail of the old game stays out.
            s.run(["new", "force", "e4", "e5"])
            self.assertEqual(self.movetext(s.run(["epddpgn"])), ["e4", "e5"])
            self.assertEqual(s.run(["epdspgn game.pgn", "epdapgn game.pgn", "epdapgn game.pgn"]), "")
            with open(t.path("game.pgn")) as f:
                text = f.read()
            self.assertEqual(text.count('[Event ""]'), 3)
            self.assertEqual(self.read_back(text), ["e4", "e5"])
            self.assertEqual(s.run(["epdspgn game.pgn"]), "")
            with open(t.path("game.pgn")) as f:
                self.assertEqual(f.read().count("[Event"), 1)
            self.assertEqual(s.run(["epdspgn no/such/dir/x.pgn"]),
                             "EG fault: a problem occurred during epdspgn processing\n")
            t.close()

    def test_a_pass_or_no_history_cannot_be_exported(self):
        with Tolvak() as t:
            s = Session(t)
            # "white" with Black to move passes for Black: "pass" in the history does not decode.
            fault = "EG fault: a problem occurred during %s processing\n"
            self.assertEqual(s.run(["force", "e4", "white", "force", "epddpgn"]), fault % "epddpgn")
            self.assertEqual(s.run(["epdspgn p.pgn"]), fault % "epdspgn")
            self.assertFalse(os.path.exists(t.path("p.pgn")))
            t.close()

    def test_the_whole_fixture_game_exports_as_chess_js_plays_it(self):
        sans = [san for san, _ in game_fixture()[1:]]
        with Tolvak() as t:
            s = Session(t)
            s.run(["force"] + sans)
            pgn = s.run(["epddpgn"])
            t.close()
        self.assertEqual(self.movetext(pgn), sans)
        self.assertEqual(self.read_back(pgn), sans)


class TagTest(unittest.TestCase):
    def test_tags(self):
        with Tolvak() as t:
            s = Session(t)
            roster = "Unknown tag name; available tag names are:   Event   Site   Date   Round   White   Black   Result\n"
            self.assertEqual(s.run(["epddstr"]), "".join('[%s ""]\n' % n for n in
                                                         ("Event", "Site", "Date", "Round", "White", "Black", "Result")))
            self.assertEqual(s.run(["epdstpv Event Club_Match_2", "epddtpv Event"]), '[Event "Club Match 2"]\n')
            self.assertEqual(s.run(["epdstpv white x"]), roster + "EG fault: a problem occurred during epdstpv processing\n")
            self.assertEqual(s.run(["epddtpv Annotator"]), roster + "EG fault: a problem occurred during epddtpv processing\n")
            # A value longer than the output buffer is cut, and the line still closes.
            line = s.run(["epdstpv Site " + "y" * 400, "epddtpv Site"])
            self.assertTrue(line.startswith('[Site "yyy') and line.endswith('"]\n') and len(line) <= 255, line)
            t.close()


if __name__ == "__main__":
    unittest.main()
