"""Position set-up through the binary: setboard, the bare FEN line, flip, flop, savepos, output."""

import os
import re
import unittest

from tolvak_driver import Tolvak

STANDARD = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
SAVED = re.compile(r"setboard (.*)\nFEN save complete\.\n")


def saved_positions(output):
    return SAVED.findall(output)


class SetupTest(unittest.TestCase):
    def run_script(self, lines):
        with Tolvak() as t:
            t.start()
            # With Black to move the program would ponder on White's move between the lines.
            t.send("ponder off")
            for line in lines:
                t.send(line)
            code, out = t.close()
            self.assertEqual(code, 0)
            return out, t.log_text(), t.history_text()

    def test_setboard_table(self):
        cases = [
            (STANDARD, STANDARD),
            ("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
             "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3"),
            ("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
             "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"),
            # Regression: an en passant square for the side that just moved was kept.
            ("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3",
             "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -"),
            ("4k3/8/8/p7/7P/8/8/4K3 w - a6", "4k3/8/8/p7/7P/8/8/4K3 w  - -"),
            # Regression: castling rights without the king at home were kept.
            ("r3k2r/8/8/8/8/8/8/R2K3R w KQkq -", "r3k2r/8/8/8/8/8/8/R2K3R w kq -"),
            # Regression: two white kings were accepted; the stored start position is then the fallback.
            ("4k3/8/8/8/8/8/8/K3K3 w - -", "r3k2r/8/8/8/8/8/8/R2K3R w kq -"),
            ("4k3/8/8/8/8/8/8/4K2R w -K -", "4k3/8/8/8/8/8/8/4K2R w K -"),
        ]
        out, log, _ = self.run_script([line for fen, _ in cases for line in ("setboard " + fen, "savepos")])
        self.assertEqual(saved_positions(out), [expected for _, expected in cases])
        self.assertIn("illegal position, too many white kings\n", log)

    def test_bare_fen_line_and_usage(self):
        out, _, history = self.run_script([
            "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
            "savepos",
            "setboard 4k3/8/8/8/8/8/8/4K3",  # placement only: usage, nothing changes
            "savepos",
        ])
        self.assertIn("usage:  setboard <fen>\n", out)
        self.assertEqual(saved_positions(out), ["rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3"] * 2)
        self.assertEqual(history[:10], "     pass\n")

    def test_black_to_move_leaves_a_pass_for_white(self):
        _, _, history = self.run_script(["setboard 4k3/8/8/8/8/8/4P3/4K3 b - -"])
        self.assertEqual(history, "     pass\n")
        _, _, history = self.run_script(["setboard 4k3/8/8/8/8/8/4P3/4K3 w - -"])
        self.assertEqual(history, "")

    def test_flip_and_flop(self):
        start = "r3k2r/8/8/8/3pP3/8/8/R3K2R b KQq e3"
        no_rights = "4k3/8/8/8/3pP3/8/8/R3K2R b  - e3"
        out, _, _ = self.run_script([
            "setboard " + start, "flip", "savepos", "flip", "savepos",
            "setboard " + no_rights, "flop", "savepos", "flop", "savepos",
            "setboard " + STANDARD, "flip", "savepos", "flip", "flop", "savepos",
        ])
        self.assertEqual(saved_positions(out), [
            "r3k2r/8/8/3Pp3/8/8/8/R3K2R w Qkq e6",  # colours, side and rights exchanged, e3 -> e6
            start,
            "3k4/8/8/8/3Pp3/8/8/R2K3R b  - d3",      # mirrored: the square passed over goes with its pawn
            no_rights,
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -",
            # Regression: flop kept the rights while the kings moved to the d-file.
            "rnbkqbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR w  - -",
        ])

    def test_savepos_to_a_file_and_to_the_stored_position(self):
        with Tolvak() as t:
            os.makedirs(t.path("sub"))
            t.start()
            t.send("setboard 4k3/8/8/8/8/8/8/4K2R w K -")
            t.send("savepos pos.txt")
            t.expect(r"FEN save complete\.\n")
            # Regression: a path was cut at its "/" and the file written under the directory's name.
            t.send("savepos sub/pos.txt")
            t.expect(r"FEN save complete\.\n")
            t.send("savepos nowhere/pos.txt")
            t.expect(r"unable to open nowhere/pos\.txt for write\.\n")
            # A rejected position falls back to the stored one that every setboard keeps.
            t.send("setboard 8/8/8/8/8/8/8/8 w - -")
            t.send("savepos")
            t.expect(r"setboard 4k3/8/8/8/8/8/8/4K2R w K -\n")
            t.send("savepos *")
            code, out = t.close()
            self.assertEqual(code, 0)
            for name in ("pos.txt", os.path.join("sub", "pos.txt")):
                with open(t.path(name)) as f:
                    self.assertEqual(f.read(), "setboard 4k3/8/8/8/8/8/8/4K2R w K -\nexit\n")
            log = t.log_text()
        self.assertEqual(out.count("FEN save complete."), 3)  # "*" prints nothing
        self.assertIn('bad string = "8/8/8/8/8/8/8/8"', out)
        self.assertIn("illegal position, no white king\n", log)

    def test_field_messages_go_to_the_console_only(self):
        out, log, _ = self.run_script(["setboard 4k3/8/8/8/8/8/8/4K3 x - -"])
        self.assertIn("side to move is bad\n", out)
        self.assertNotIn("side to move is bad", log)
        self.assertIn('bad string = "4k3/8/8/8/8/8/8/4K3"\n'
                      "Illegal position, using normal initial chess position\n", log)

    def test_output_long_and_short(self):
        out, log, _ = self.run_script(["output", "output long", "output x", "output short"])
        self.assertIn("usage:  output long|short\n", out)
        self.assertEqual(re.findall(r"output moves in (\w+) algebraic format", out), ["long", "long", "short"])
        self.assertEqual(out.count("usage:  output long|short"), 2)
        self.assertNotIn("usage:", log)


if __name__ == "__main__":
    unittest.main()
