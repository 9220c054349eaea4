"""Playing games under the protocol: handshake, ping ordering, moves checked by an outside PGN reader,
move now, refusals and aborts while thinking, take-backs against the outside reader's positions, draw
offers, mate and stalemate results, and the protocol mends (variant, feature done, force, new, time).

The outside oracle is Debian's pgn-extract (a strict PGN reader that replays every move); the log file
holds what protocol mode keeps off standard output."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from tolvak_driver import Tolvak

SANITIZED = os.environ.get("TOLVAK_SANITIZED") == "1"
SLOW = 4.0 if SANITIZED else 1.0
PGN_EXTRACT = shutil.which("pgn-extract") or "/usr/games/pgn-extract"

FEATURES = [
    'feature ping=1 setboard=1 san=1 time=1 draw=1',
    'feature sigint=0 sigterm=0 reuse=1 analyze=1',
    'feature myname="Tolvak-23.3 QZ (ZK ltd edition)" name=1',
    'feature playother=1 colors=1 memory=1',
    'feature smp=1',
    'feature variants="normal,nocastle"',
    'feature done=1',
]


class Protocol(Tolvak):
    """Tolvak under the protocol, with ping barriers and a look into the log."""

    def start_protocol(self, env=None):
        self.start(env=env)
        self.send("xboard")
        self.send("protover 2")
        self.expect(re.escape("feature done=1"))
        self.pings = 0
        return self

    def barrier(self, timeout=10.0):
        """Sends a ping and waits for its pong: every earlier line has been handled. Returns the output
        between the previous barrier and this one."""
        self.pings += 1
        start = self._cursor
        self.send("ping %d" % self.pings)
        m = self.expect(r"^pong %d$" % self.pings, timeout * SLOW)
        return self.output()[start:m.start()]

    def wait_log(self, pattern, timeout=10.0):
        deadline = time.monotonic() + timeout * SLOW
        regex = re.compile(pattern, re.MULTILINE)
        while True:
            try:
                text = self.log_text()
            except AssertionError:
                text = ""
            m = regex.search(text)
            if m:
                return m
            if time.monotonic() > deadline:
                raise AssertionError("log never showed %r; log:\n%s" % (pattern, text[-3000:]))
            time.sleep(0.05)

    def moves_out(self, since=0):
        return re.findall(r"^move (\S+)$", self.output()[since:], re.MULTILINE)


def pgn_replay(moves, fen=None):
    """Replays SAN moves with pgn-extract: (failure text or None, final FEN)."""
    if not os.path.exists(PGN_EXTRACT):
        raise AssertionError("pgn-extract (Debian package pgn-extract) is missing; run tools/setup.sh")
    tags = '[Event "t"]\n[Result "*"]\n'
    if fen:
        tags += '[SetUp "1"]\n[FEN "%s"]\n' % fen
    body = []
    for i, m in enumerate(moves):
        if i % 2 == 0:
            body.append("%d." % (i // 2 + 1))
        body.append(m)
    text = tags + "\n" + " ".join(body) + " *\n"
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "g.pgn")
        with open(path, "w") as f:
            f.write(text)
        r = subprocess.run([PGN_EXTRACT, "-s", "-F", path], capture_output=True, text=True, timeout=30)
    failure = None
    if "Failed to make move" in r.stderr or "No " in r.stderr and "possible" in r.stderr:
        failure = r.stderr
    m = re.search(r'\{\s*"?([^"}]+?)"?\s*\}', r.stdout)
    return failure, (m.group(1).strip() if m else None)


def fen_key(fen):
    """Placement, side to move and castling rights of a FEN (en passant conventions differ)."""
    return " ".join(fen.split()[:3])


class Handshake(unittest.TestCase):
    def test_features_in_order_and_protocol_versions(self):
        with Protocol() as t:
            t.start()
            t.send("xboard")
            t.send("protover 2")
            t.expect(re.escape("feature done=1"))
            lines = [l for l in t.output().splitlines() if l.startswith("feature")]
            self.assertEqual(lines, FEATURES)
            t.pings = 0
            t.send("protover 1")
            self.assertNotIn("feature", t.barrier())
            t.send("protover 4")
            self.assertIn("ERROR, bogus xboard protocol version received.", t.barrier())

    def test_owed_feature_done_reaches_the_front_end(self):
        # Start-up said "feature done=0"; a front end that never sends protover must still get done=1.
        with Protocol() as t:
            t.start(env={"TOLVAK_XBOARD": "1"})
            t.expect(re.escape("feature done=0"))
            t.send("xboard")
            t.send("force")
            t.send("e4")  # the next pass of the loop pays the debt
            t.expect(r"^feature done=1$", 5 * SLOW)

    def test_variant_nocastle_gets_no_move(self):
        with Protocol() as t:
            t.start_protocol()
            t.send("new")
            t.send("variant nocastle")
            t.send("variant normal")
            # The pong comes after both lines were handled: a move for either would come before it.
            between = t.barrier()
            self.assertNotIn("move ", t.output())
            self.assertNotIn("command=", between)


class GamePlay(unittest.TestCase):
    def test_self_play_moves_replay_legally(self):
        # The program plays both sides with a depth limit; "go" while it ponders is run after the abort.
        with Protocol() as t:
            t.start_protocol()
            t.send("new")
            t.send("sd 3")
            for n in range(12):
                t.send("go")
                t.expect(r"^move (\S+)$", 20 * SLOW)
            moves = t.moves_out()
            self.assertEqual(len(moves), 12)
            failure, _ = pgn_replay(moves)
            self.assertIsNone(failure, "moves %s" % moves)
            # The history file holds the same moves in their slots.
            history = t.history_text()
            for i, m in enumerate(moves):
                self.assertEqual(history[i * 10:(i + 1) * 10], "%9s\n" % m)

    def test_ping_waits_for_the_move_and_is_answered_at_once_when_idle(self):
        with Protocol() as t:
            t.start_protocol()
            t.send("new")
            t.send("easy")
            t.send("st 1")
            t.send("go")
            t.send("ping 41")
            m = t.expect(r"^(move \S+|pong 41)$", 10 * SLOW)
            self.assertTrue(m.group(1).startswith("move"), "pong came before the move")
            t.expect(r"^pong 41$")
            t.send("force")
            t.send("ping 42")
            t.expect(r"^pong 42$", 2 * SLOW)
            t.send(".")  # idle
            t.expect(r"^stat01: 0 0 0 0 0$", 2 * SLOW)

    def test_move_now_refusal_and_abort_while_thinking(self):
        with Protocol() as t:
            t.start_protocol()
            t.send("new")
            t.send("easy")
            t.send("st 60")
            t.send("go")
            t.wait_log(r"depth\s+time\s+score\s+variation")
            t.send("hash 8M")
            t.wait_log(r"command not legal now\.")
            t.send(".")  # the search state, one line
            m = t.expect(r"^stat01: (\d+) (\d+) (\d+) (\d+) (\d+)$", 5 * SLOW)
            self.assertGreater(int(m.group(2)), 0)
            self.assertEqual(int(m.group(5)), 20)
            t.send("?")
            t.expect(r"^move \S+$", 5 * SLOW)
            # The search ended on the "?": its statistics follow the line at once, no iteration after it.
            t.barrier()
            self.assertRegex(t.log_text(), r"\?\n\s+time=\S+\s+mat=")

    def test_force_while_thinking_leaves_the_move_unplayed(self):
        with Protocol() as t:
            t.start_protocol()
            t.send("new")
            t.send("easy")
            t.send("st 60")
            t.send("go")
            t.wait_log(r"depth\s+time\s+score\s+variation")
            t.send("force")
            # The pong waits for the search to end, so a move it played would come before it.
            t.barrier()
            self.assertEqual(t.moves_out(), [])
            # Force mode holds: moves are only recorded.
            t.send("e4")
            t.send("e5")
            t.barrier()
            self.assertEqual(t.moves_out(), [])
            t.send("savepos")
            m = t.expect(r"^setboard (.*)$")
            self.assertEqual(fen_key(m.group(1)), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq")

    def test_new_while_thinking_starts_the_game_without_the_move(self):
        with Protocol() as t:
            t.start_protocol()
            t.send("new")
            t.send("easy")
            t.send("st 60")
            t.send("e4")  # the program thinks for Black
            t.wait_log(r"depth\s+time\s+score\s+variation")
            t.send("new")
            t.barrier()
            self.assertEqual(t.moves_out(), [])
            t.send("force")
            t.send("savepos")
            m = t.expect(r"^setboard (.*)$")
            self.assertEqual(fen_key(m.group(1)), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq")

    def test_new_drops_the_depth_limit(self):
        with Protocol() as t:
            t.start_protocol()
            t.send("sd 2")
            t.send("new")
            t.send("easy")
            t.send("level 0 0:04 0")
            t.send("go")
            t.expect(r"^move \S+$", 10 * SLOW)
            depths = [int(d) for d in re.findall(r"^\s+(\d+)->", t.log_text(), re.MULTILINE)]
            self.assertGreater(max(depths), 2)

    def test_time_sets_the_programs_own_clock_after_a_change_of_colour(self):
        with Protocol() as t:
            t.start_protocol()
            t.send("new")
            t.send("easy")
            t.send("sd 1")
            t.send("go")  # game 1: the program plays White
            t.expect(r"^move \S+$", 10 * SLOW)
            t.send("new")  # game 2: it plays Black
            t.send("level 0 10 0")
            t.send("sd 1")
            t.send("time 1000")
            t.send("otime 60000")
            t.send("e4")
            t.expect(r"^move \S+$", 10 * SLOW)
            t.send("clock")
            t.barrier()
            log = t.log_text()
            black = re.findall(r"time remaining \(black\):\s+(\d+):(\d+):(\d+)", log)[-1]
            white = re.findall(r"time remaining \(white\):\s+(\d+):(\d+):(\d+)", log)[-1]
            to_seconds = lambda hms: int(hms[0]) * 3600 + int(hms[1]) * 60 + int(hms[2])
            self.assertLessEqual(to_seconds(black), 10)
            self.assertEqual(to_seconds(white), 600)


class Console(unittest.TestCase):
    def test_console_game_with_speech(self):
        # The speech program gets the word as its one argument, without a shell; missing, nothing happens.
        with Protocol() as t:
            t.write_file("Speak.exe", '#!/bin/sh\nprintf "%s|" "$1" >> spoken.txt\n')
            os.chmod(t.path("Speak.exe"), 0o755)
            t.start()
            t.send("speech on")
            t.send("alarm off")
            t.send("sd 2")
            t.send("e4")
            reply = t.expect(r"Black\(1\): (\S+)\n", 10 * SLOW).group(1)
            t.send("quit")
            t.wait()
            deadline = time.monotonic() + 5
            while not os.path.exists(t.path("spoken.txt")) and time.monotonic() < deadline:
                time.sleep(0.05)
            with open(t.path("spoken.txt")) as f:
                self.assertEqual(f.read(), reply + "|")
        with Protocol() as t:
            t.start()
            t.send("speech on")
            t.send("sd 2")
            t.send("e4")
            t.expect(r"Black\(1\): \S+\n", 10 * SLOW)
            code, _ = t.close()
            self.assertEqual(code, 0)


    def test_console_force_replaces_the_last_half_move(self):
        with Protocol() as t:
            t.start()
            t.send("sd 2")
            t.send("e4")
            t.expect(r"Black\(1\): \S+\n", 10 * SLOW)
            t.send("force Nf6")
            t.send("savepos")
            m = t.expect(r"setboard (.*)\n")
            _, fen = pgn_replay(["e4", "Nf6"])
            self.assertEqual(fen_key(m.group(1)), fen_key(fen))
            self.assertEqual(t.history_text()[:20], "       e4\n      Nf6\n")


class TakeBacks(unittest.TestCase):
    MOVES = ["e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O"]

    def position(self, t):
        t.send("savepos")
        return fen_key(t.expect(r"^setboard (.*)$").group(1))

    def test_undo_remove_reset_match_the_outside_reader(self):
        with Protocol() as t:
            t.start_protocol()
            t.send("new")
            t.send("force")
            for m in self.MOVES:
                t.send(m)
            # "reset n" keeps the side to move: with Black to move, reset 2 leaves three half-moves.
            cases = [("undo", 8), ("remove", 6), ("undo", 5), ("reset 2", 3), ("remove", 1), ("reset 3", 5)]
            for command, half_moves in cases:
                t.send(command)
                failure, fen = pgn_replay(self.MOVES[:half_moves])
                self.assertIsNone(failure)
                expected = fen_key(fen)
                self.assertEqual(self.position(t), expected, command)

    def test_history_slots_of_a_long_game_and_passes(self):
        moves = ["Nf3", "Nf6", "Ng1", "Ng8", "e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "c3", "Nf6", "d4", "exd4",
                 "cxd4", "Bb4+", "Bd2", "Bxd2+", "Nbxd2", "d5", "exd5", "Nxd5", "Qb3", "Nce7"]
        self.assertIsNone(pgn_replay(moves)[0])
        with Protocol() as t:
            t.start_protocol()
            t.send("new")
            t.send("force")
            for m in moves:
                t.send(m)
            t.barrier()
            history = t.history_text()
            self.assertEqual(history[230:240], "     Nce7\n")  # Black's twelfth move
            self.assertEqual(len(history), 240)
            # A position with Black to move starts with White's pass.
            t.send("new")
            t.send("setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1")
            t.send("force")
            t.send("e5")
            t.barrier()
            self.assertEqual(t.history_text()[:20], "     pass\n       e5\n")


class Results(unittest.TestCase):
    CASES = [
        ("white mates", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "1-0 {White mates}"),
        ("black mates", "r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "0-1 {Black mates}"),
        ("white is mated", "6k1/5ppp/8/8/8/8/5PPP/r5K1 w - - 0 1", "0-1 {Black mates}"),
        ("black is mated", "R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "1-0 {White mates}"),
        ("white is stalemated", "7k/8/8/8/8/8/5q2/7K w - - 0 1", "1/2-1/2 {stalemate}"),
        ("black is stalemated", "7k/5Q2/8/8/8/8/8/7K b - - 0 1", "1/2-1/2 {stalemate}"),
    ]

    def test_mate_and_stalemate_lines_for_both_colours(self):
        for name, fen, line in self.CASES:
            with self.subTest(name), Protocol() as t:
                t.start_protocol()
                t.send("new")
                t.send("easy")
                t.send("sd 3")
                t.send("setboard " + fen)
                t.send("go")
                t.expect(re.escape(line), 10 * SLOW)

    def test_mated_after_an_earlier_search_plays_no_stale_move(self):
        # The search of a position without moves keeps the line of the search before it.
        with Protocol() as t:
            t.start_protocol()
            t.send("new")
            t.send("easy")
            t.send("sd 2")
            t.send("go")
            t.expect(r"^move \S+$", 10 * SLOW)
            t.send("new")
            t.send("force")
            for m in ("f3", "e5", "g4", "Qh4#"):
                t.send(m)
            t.send("go")
            t.expect(re.escape("0-1 {Black mates}"), 10 * SLOW)
            t.barrier()
            self.assertEqual(len(t.moves_out()), 1)

    def test_draw_offers(self):
        # Far behind before move 40: the opponent's offer is taken.
        with Protocol() as t:
            t.start_protocol()
            t.send("new")
            t.send("easy")
            t.send("sd 3")
            t.send("setboard 4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR b - - 0 1")
            t.send("draw")
            t.send("go")
            t.expect(r"^offer draw$", 10 * SLOW)
            t.expect(re.escape("1/2-1/2 {Draw agreed}"))
        # Far ahead: declined, the move is played.
        with Protocol() as t:
            t.start_protocol()
            t.send("new")
            t.send("easy")
            t.send("sd 3")
            t.send("setboard 4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1")
            t.send("draw")
            t.send("go")
            t.expect(r"^move \S+$", 10 * SLOW)
            self.assertNotIn("Draw agreed", t.barrier() + t.output())
        # Drawn material: the program offers, and "draw" then ends the game as agreed at once.
        with Protocol() as t:
            t.start_protocol()
            t.send("new")
            t.send("easy")
            t.send("sd 3")
            t.send("setboard 8/8/3bk3/8/8/3NK3/8/8 w - - 0 1")
            t.send("go")
            t.expect(r"^offer draw$", 10 * SLOW)
            t.expect(r"^move \S+$")
            t.send("draw")
            t.expect(re.escape("1/2-1/2 {Draw agreed}"), 5 * SLOW)


if __name__ == "__main__":
    unittest.main()
