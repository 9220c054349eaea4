"""The board editor through the binary: the front end's edit dialect against chess.js placements, the
castling rights taken from the placement, bad words and squares, and illegal results."""

import os
import re
import unittest

from tolvak_driver import Tolvak

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "..", "data", "edit_oracle.txt")
SAVED = re.compile(r"setboard (.*)\nFEN save complete\.\n")
BLACK_TO_MOVE = "setboard 4k3/8/8/8/8/8/8/4K3 b - -"
WHITE_TO_MOVE = "setboard 4k3/8/8/8/8/8/8/4K3 w - -"
INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"


def run(lines):
    with Tolvak() as t:
        t.start()
        for line in lines:
            t.send(line)
        code, out = t.close()
        assert code == 0, out
        return out, t.log_text(), t.history_text()


class EditorOracleTest(unittest.TestCase):
    def test_front_end_sequences_give_the_oracle_placement(self):
        with open(FIXTURE) as f:
            rows = [line.rstrip("\n").split("|") for line in f if line.strip()]
        self.assertGreaterEqual(len(rows), 20, "fixture %s is missing or short" % FIXTURE)
        # The front end's dialect: protocol mode, where "force" stops the program from moving.
        lines, expected = ["xboard", "protover 2"], []
        for fen, edit in rows:
            placement, side = fen.split()
            # As the front end does it: a move in force mode gives Black the move before the edit.
            lines += ["new", "force", "a2a3"] if side == "b" else ["new", "force"]
            lines += ["edit", *edit.split(","), "savepos"]
            expected.append((placement, side))
        out, _, _ = run(lines)
        got = [tuple(saved.split()[:2]) for saved in SAVED.findall(out)]
        self.assertEqual(got, expected)
        self.assertNotIn("unrecognized", out)
        self.assertNotIn("Illegal position", out)


class EditorRulesTest(unittest.TestCase):
    def test_castling_from_the_placement(self):
        cases = [
            (["#", "Ke1", "Qd1", "c", "Ke8", "."], "4k3/8/8/8/8/8/8/3QK3 w  - -"),
            (["setboard %s w KQkq -" % INITIAL, "edit", "."], INITIAL + " w KQkq -"),
            # Home ranks full but the white king and queen exchanged: no rights for either side.
            (["setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR w - -", "edit", "."],
             "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR w  - -"),
            (["#", "Ke1", "Ra1", "Rh1", "c", "Ke8", "Ra8", "Rg8", "."], "r3k1r1/8/8/8/8/8/8/R3K2R w KQq -"),
            (["#", "Kf1", "Ra1", "Rh1", "black", "Ke8", "Rh8", "."], "4k2r/8/8/8/8/8/8/R4K1R w k -"),
        ]
        lines = []
        for edit, _ in cases:
            if edit[0] != "#":
                lines += edit
            else:
                lines += ["edit", *edit]
            lines.append("savepos")
        out, _, _ = run(lines)
        self.assertEqual(SAVED.findall(out), [fen for _, fen in cases])

    def test_protocol_mode_logs_the_commands(self):
        with Tolvak() as t:
            t.start()
            for line in ("xboard", "protover 2", "new", "force", "e2e4", "edit", "#", "Ke1", "c", "Ke8",
                         ".", "savepos"):
                t.send(line)
            t.expect(r"setboard 4k3/8/8/8/8/8/8/4K3 b  - -\n")
            code, out = t.close()
            log = t.log_text()
        self.assertEqual(code, 0)
        self.assertNotIn("edit(white)", out)
        self.assertIn("edit.command:#\nedit.command:Ke1\nedit.command:c\nedit.command:Ke8\nedit.command:.\n", log)

    def test_words_and_squares(self):
        out, _, _ = run(["edit", "#", "Ke1", "e4", "pd4", "Pc4", "xc4", "Ke9", "Zz", "Mxe4", "abcd",
                         "c", "Ke8", "white", "Qh1", ".", "savepos"])
        self.assertIn("unrecognized square Ke9\n", out)
        self.assertIn("unrecognized square Zz\n", out)
        self.assertIn("unrecognized piece abcd\n", out)
        self.assertIn("edit(white): edit(white): ", out)
        self.assertIn("edit(black): ", out)
        self.assertEqual(SAVED.findall(out), ["4k3/8/8/8/3PP3/8/8/4K2Q w  - -"])

    def test_black_to_move_is_kept_with_a_pass(self):
        # With Black to move the program would ponder on White's move between the lines.
        out, _, history = run(["ponder off", BLACK_TO_MOVE, "edit", "#", "Ke1", "c", "Ke8", "Pe7", ".", "savepos"])
        self.assertEqual(SAVED.findall(out), ["4k3/4p3/8/8/8/8/8/4K3 b  - -"])
        self.assertEqual(history, "     pass\n")
        self.assertTrue(out.rstrip().endswith("Black(1):"), out[-200:])

    # After a "setboard", an illegal result gave that set-up's position, not the one its message names.
    def test_illegal_results_give_the_initial_position(self):
        for before, edit in (([], ["#", "Ke1", "."]),
                             ([], ["#", "Ke1", "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2", "a3", "c", "Ke8", "."]),
                             ([WHITE_TO_MOVE], ["#", "Ke1", "."])):
            out, log, _ = run([*before, "edit", *edit, "savepos"])
            self.assertIn("Illegal position, using normal initial chess position\n", out)
            self.assertIn("Illegal position, using normal initial chess position\n", log)
            self.assertEqual(SAVED.findall(out), [INITIAL + " w KQkq -"])


if __name__ == "__main__":
    unittest.main()
