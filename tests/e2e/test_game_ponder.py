"""Pondering and draw claims under the protocol: a ponder hit answered at once, another move aborting the
ponder search, the expected move kept legal across an aborted ponder search, threefold repetition and
the fifty-move rule claimed exactly when they arise."""

import re
import unittest

from test_game import SLOW, Protocol, pgn_replay


class Pondering(unittest.TestCase):
    def start_and_get_hint(self, t):
        t.start_protocol()
        t.send("new")
        t.send("hard")
        t.send("post")
        t.send("st 1")
        t.send("go")
        t.expect(r"^move \S+$", 10 * SLOW)
        return t.expect(r"^Hint: (\S+)$", 10 * SLOW).group(1)

    def test_ponder_hit_answers_at_once(self):
        with Protocol() as t:
            hint = self.start_and_get_hint(t)
            t.wait_log(r"\[pondering\]")
            t.send(hint)
            t.expect(r"^move \S+$", 10 * SLOW)
            t.wait_log(r"^predicted move made\.$")
            # The ponder search goes on as the search of the move: no new search starts after the hit.
            after_hit = t.log_text().split("predicted move made.", 1)[1]
            self.assertNotRegex(after_hit.split("time used:", 1)[0], r"depth\s+time\s+score\s+variation")

    def test_another_move_aborts_the_ponder_search(self):
        with Protocol() as t:
            hint = self.start_and_get_hint(t)
            t.wait_log(r"\[pondering\]")
            other = next(m for m in ("a6", "h6", "a5", "h5") if m != hint)
            t.send(other)
            t.expect(r"^move \S+$", 10 * SLOW)
            self.assertNotIn("predicted move made.", t.log_text())
            moves = re.findall(r"^move (\S+)$", t.output(), re.MULTILINE)
            self.assertIsNone(pgn_replay([moves[0], other, moves[1]])[0])

    def test_finished_ponder_search_is_reused_for_the_expected_move(self):
        with Protocol() as t:
            t.start_protocol()
            t.send("new")
            t.send("hard")
            t.send("post")
            t.send("sd 4")
            t.send("go")
            t.expect(r"^move \S+$", 10 * SLOW)
            hint = t.expect(r"^Hint: (\S+)$", 10 * SLOW).group(1)
            # The statistics of the own search and then of the depth-limited ponder search.
            t.wait_log(r"(?s)time=\S+\s+mat=.*time=\S+\s+mat=")
            t.send(hint)
            t.expect(r"^move \S+$", 5 * SLOW)
            # Between the opponent's move and the program's reply in the log: no search.
            m = t.wait_log(r"(?s)\nBlack\(1\): %s\n(.*?)\nWhite\(2\): " % re.escape(hint))
            self.assertNotIn("depth   time  score   variation", m.group(1))

    def test_closed_input_ends_a_ponder_search(self):
        with Protocol() as t:
            self.start_and_get_hint(t)
            t.wait_log(r"\[pondering\]")
            code, _ = t.close(timeout=10 * SLOW)
            self.assertEqual(code, 0)

    def test_expected_castling_stays_legal_after_an_aborted_ponder_search(self):
        # The first ponder search castles at ply 0; a refused command stops it and the next one must
        # still find the castling legal in the game position.
        with Protocol() as t:
            t.start_protocol()
            t.send("new")
            t.send("easy")
            t.send("setboard r3k2r/pppq1ppp/2npbn2/4p3/4P3/2NPBN2/PPPQ1PPP/R3K2R b KQkq - 0 1")
            t.send("ponder O-O")
            t.send("hard")
            t.wait_log(r"Black\(1\): O-O \[pondering\]")
            t.send("ponder on")  # refused while pondering: the search stops and the line runs after it
            t.wait_log(r"(?s)Black\(1\): O-O \[pondering\].*Black\(1\): O-O \[pondering\]")
            t.barrier()
            self.assertNotIn("ERROR.  ponder_move is illegal", t.output())
            self.assertNotIn("ERROR.  ponder_move is illegal", t.log_text())


class Claims(unittest.TestCase):
    def test_threefold_repetition_at_the_third_occurrence(self):
        with Protocol() as t:
            t.start_protocol()
            t.send("new")
            t.send("force")
            cycle = ["Nf3", "Nf6", "Ng1", "Ng8"]
            for m in cycle:
                t.send(m)
            self.assertNotIn("1/2-1/2", t.barrier())  # second occurrence
            for m in cycle:
                t.send(m)
            # Third occurrence of the start position, at the eighth half-move and only there.
            self.assertEqual(t.barrier().count("1/2-1/2 {Drawn by 3-fold repetition}"), 1)
            for m in cycle[:3]:
                t.send(m)
            self.assertEqual(t.barrier().count("1/2-1/2"), 3)  # each of these is a third occurrence
            t.send(cycle[3])
            self.assertNotIn("1/2-1/2", t.barrier())  # the start position a fourth time: no claim
            self.assertEqual(t.log_text().count("I claim a draw by 3-fold repetition."), 4)

    def test_fifty_moves_without_capture_or_pawn_move(self):
        # The rook walks ranks 1 to 5 square by square and then the king walks: no position repeats.
        fen = "k7/pp6/4K3/8/8/8/8/R7 w - - 0 1"
        squares = []
        files = "abcdefgh"
        for rank in range(1, 6):
            order = files if rank % 2 else files[::-1]
            squares += [f + str(rank) for f in order]
        white = ["R" + s for s in squares[1:]]
        white += ["K" + s for s in ("f6", "g6", "h6", "h7", "g7", "f7", "e7", "e8", "f8", "g8", "h8")]
        self.assertEqual(len(white), 50)
        moves = []
        for i, w in enumerate(white):
            moves += [w, "Kb8" if i % 2 == 0 else "Ka8"]
        self.assertIsNone(pgn_replay(moves, fen)[0])
        with Protocol() as t:
            t.start_protocol()
            t.send("new")
            t.send("force")
            t.send("setboard " + fen)
            for m in moves[:99]:
                t.send(m)
            self.assertNotIn("1/2-1/2", t.barrier(20))
            t.send(moves[99])
            self.assertIn("1/2-1/2 {Drawn by 50-move rule}", t.barrier(20))
            self.assertIn("I claim a draw by the 50 move rule.", t.log_text())

    def test_insufficient_material(self):
        with Protocol() as t:
            t.start_protocol()
            t.send("new")
            t.send("force")
            t.send("setboard 8/8/4k3/8/8/3NK3/8/8 w - - 0 1")
            t.send("Kd4")
            self.assertIn("1/2-1/2 {Insufficient material}", t.barrier())


if __name__ == "__main__":
    unittest.main()
