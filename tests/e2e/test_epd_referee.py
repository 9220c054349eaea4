"""The Duplex referee link ("epdcomm") over real named pipes, with Debian's pgn-extract as the referee's
own board: it replays every move, gives the position before each of the program's moves and says which
of the referee's candidate moves are legal."""

import os
import re
import select
import shutil
import subprocess
import time
import unittest

from tolvak_driver import Tolvak

PGN_EXTRACT = shutil.which("pgn-extract") or "/usr/games/pgn-extract"
STEP = 20.0  # seconds for any one step
START_FIELDS = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
# The referee's moves for Black, tried in this order; pgn-extract decides which are legal.
BLACK_CANDIDATES = ["e5", "Nc6", "Nf6", "d6", "g6", "Bg7", "O-O", "a6", "h6", "b6", "c6", "d5", "e6",
                    "Be7", "Bd7", "Re8", "a5", "h5", "Kh8", "Kh7", "Kf8", "Ke7", "Kd7", "Qe7", "Rb8"]


def link_name(pid, prefix, suffix):
    value = pid & 0xFFFF
    if value >= 0x8000:
        value -= 0x10000
    return "%s%05d.%s" % (prefix, value, suffix)


def replay(moves, tags=None):
    """pgn-extract on a game of these SAN moves: (movetext SANs, FEN after each move) or None when a move
    is rejected."""
    tags = tags or {}
    text = "".join('[%s "%s"]\n' % kv for kv in tags.items()) + "\n"
    body = []
    for i, san in enumerate(moves):
        if i % 2 == 0:
            body.append("%d." % (i // 2 + 1))
        body.append(san)
    text += " ".join(body + ["*"]) + "\n\n"
    proc = subprocess.run([PGN_EXTRACT, "--fencomments", "-s", "-w", "1000"], input=text.encode(),
                          capture_output=True, timeout=STEP)
    out = proc.stdout.decode()
    if "Failed to make move" in out + proc.stderr.decode() or not out.strip():
        return None
    movetext = out.split("\n\n", 1)[1]
    fens = re.findall(r"\{\s*([^}]*?)\s*\}", movetext)
    sans = [w for w in re.sub(r"\{[^}]*\}", " ", movetext).split()
            if not re.fullmatch(r"\d+\.(\.\.)?|\*|1-0|0-1|1/2-1/2", w)]
    return sans, [" ".join(f.split()[:4]) for f in fens]


def pgn_moves_and_tags(text):
    tags = dict(re.findall(r'^\[(\w+) "([^"]*)"\]$', text, re.M))
    movetext = text.split("\n\n", 1)[1]
    words = movetext.split()
    return tags, [w for w in words if not re.fullmatch(r"\d+\.(\.\.)?|\*|1-0|0-1|1/2-1/2", w)], words[-1]


class Referee:
    """The referee's ends of base.pc0 (program to referee) and base.pc1 (referee to program)."""

    def __init__(self, directory, base):
        self.pc0 = os.path.join(directory, base + ".pc0")
        self.pc1 = os.path.join(directory, base + ".pc1")
        os.mkfifo(self.pc0)
        os.mkfifo(self.pc1)
        self.rfd = None
        self.wfd = None
        self.buffer = b""

    def connect(self):
        """The program's output first, and its sign-on read from it, then the program's input: a referee
        may open its write end only after the sign-on. Returns the sign-on."""
        self.rfd = os.open(self.pc0, os.O_RDONLY | os.O_NONBLOCK)
        sign_on = self.read_line()
        deadline = time.monotonic() + STEP
        while True:
            try:
                self.wfd = os.open(self.pc1, os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise AssertionError("the program never opened " + self.pc1)
                time.sleep(0.05)
        os.set_blocking(self.wfd, True)
        return sign_on

    def send(self, line):
        os.write(self.wfd, (line + "\n").encode())

    def read_line(self):
        deadline = time.monotonic() + STEP
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no line from the program; got %r" % self.buffer)
            ready, _, _ = select.select([self.rfd], [], [], left)
            if ready:
                try:
                    self.buffer += os.read(self.rfd, 4096)
                except BlockingIOError:
                    pass
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode()

    def read_to_end(self):
        """Everything the program writes until it closes its output."""
        deadline = time.monotonic() + STEP
        data = self.buffer
        self.buffer = b""
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("the program kept its output open; got %r" % data)
            ready, _, _ = select.select([self.rfd], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.rfd, 4096)
                except BlockingIOError:
                    continue
                if not chunk:
                    return data.decode()
                data += chunk

    def hang_up(self):
        if self.wfd is not None:
            os.close(self.wfd)
            self.wfd = None

    def close(self):
        self.hang_up()
        if self.rfd is not None:
            os.close(self.rfd)
            self.rfd = None


def reply_fields(line):
    """(four fields, ops text) of a record line."""
    parts = line.split(" ", 4)
    return " ".join(parts[:4]), parts[4] if len(parts) > 4 else ""


@unittest.skipUnless(os.path.exists(PGN_EXTRACT), "pgn-extract is missing (tools/setup.sh installs it)")
class RefereeLinkTest(unittest.TestCase):
    def start(self, t, base="x"):
        t.start(args=["log=off"])
        t.send("sd 2")
        t.expect(r"search depth set to 2")
        return self.link(t, base)

    def link(self, t, base):
        referee = Referee(t.dir, base)
        t.send("epdcomm " + base)
        t.expect("Duplex slave mode begin", timeout=STEP)
        self.assertEqual(referee.connect(), START_FIELDS + " refreq sign_on;")
        return referee

    def test_a_game_played_through_the_link(self):
        with Tolvak() as t:
            referee = self.start(t)
            try:
                referee.send(START_FIELDS + " refcom reset;")
                moves = []
                black_move = None
                history = t.path(link_name(t.proc.pid, "h", "pml"))
                for turn in range(8):
                    if black_move is None:
                        referee.send(START_FIELDS + " refcom respond;")
                    elif turn == 3:
                        # A move passed on its own, then a request without a move.
                        referee.send(START_FIELDS + " refcom execute; sm %s;" % black_move)
                        referee.send(START_FIELDS + " refcom respond;")
                    else:
                        referee.send(START_FIELDS + " refcom respond; sm %s;" % black_move)
                    fields, ops = reply_fields(referee.read_line())
                    m = re.fullmatch(r"refreq reply; sm (\S+);", ops)
                    self.assertTrue(m, "reply without a move: " + ops)
                    engine_move = m.group(1)
                    expected_fields = START_FIELDS if not moves else replay(moves)[1][-1]
                    self.assertEqual(fields, expected_fields, "position before move %d of %s" % (len(moves) + 1, moves))
                    checked = replay(moves + [engine_move])
                    self.assertIsNotNone(checked, "illegal move %s after %s" % (engine_move, moves))
                    self.assertEqual(checked[0][-1], engine_move, "not the canonical SAN")
                    moves.append(engine_move)
                    # The link history holds every half-move so far, canonical SAN in 10-byte slots.
                    with open(history, "rb") as f:
                        slots = f.read()
                    self.assertEqual(slots, b"".join(b"%9s\n" % s.encode() for s in moves))
                    black_move = next(c for c in BLACK_CANDIDATES if replay(moves + [c]) is not None)
                    moves.append(black_move)
                referee.send(START_FIELDS + " refcom execute; sm %s;" % black_move)
                referee.send(START_FIELDS + ' refcom inform; ptp Event "Link test" White "Tolvak" Black "Referee" Result "1-0";')
                referee.send(START_FIELDS + " refcom conclude;")
                referee.send(START_FIELDS + " refcom disconnect;")
                t.expect("Duplex slave mode end", timeout=STEP)
                t.send("epdshow")
                t.expect(r"/\S+ [wb] \S+ \S+\n")
            finally:
                referee.close()
            code, out = t.close()
            self.assertEqual(code, 0)
            self.assertNotIn("EG fault", out)
            self.assertFalse(os.path.exists(history), "history file left behind")
            with open(t.path(link_name(t.proc.pid, "c", "pgn"))) as f:
                pgn = f.read()
        tags, pgn_moves, marker = pgn_moves_and_tags(pgn)
        self.assertEqual(pgn_moves, moves)
        self.assertEqual(marker, "1-0")
        self.assertEqual((tags["Event"], tags["White"], tags["Black"], tags["Result"]),
                         ("Link test", "Tolvak", "Referee", "1-0"))
        # pgn-extract reads the file back to the same moves.
        self.assertEqual(replay(pgn_moves)[0], moves)

    def test_a_move_the_kit_and_the_engine_read_differently_is_a_fault(self):
        # Coordinate text for a piece move is read by the engine but not by the kit; an illegal move by
        # neither. "respond" answers such a move with a fault request and neither board moves.
        with Tolvak() as t:
            referee = self.start(t)
            try:
                referee.send(START_FIELDS + " refcom reset;")
                for bad in ("Nf6", "g1f3"):
                    referee.send(START_FIELDS + " refcom respond; sm %s;" % bad)
                    self.assertEqual(referee.read_line(), START_FIELDS + " refreq fault;")
                t.expect(r"Illegal move[^\n]*: Nf6\n", timeout=STEP)
                referee.send(START_FIELDS + " refcom execute; sm Ng1-f3;")
                referee.send(START_FIELDS + " refcom respond;")
                fields, ops = reply_fields(referee.read_line())
                self.assertEqual(fields, "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq -")
                self.assertRegex(ops, r"^refreq reply; sm \S+;$")
                # The referee's variant text is kept in canonical SAN.
                with open(t.path(link_name(t.proc.pid, "h", "pml")), "rb") as f:
                    self.assertEqual(f.read(10), b"      Nf3\n")
                referee.send(START_FIELDS + " refcom disconnect;")
                t.expect("Duplex slave mode end", timeout=STEP)
            finally:
                referee.close()
            code, out = t.close()
        self.assertEqual(code, 0)
        self.assertNotIn("EG fault", out)

    def test_records_without_a_reply_never_get_one(self):
        # "execute" and "inform" have no reply: when one cannot be carried out (a move the engine or the
        # kit cannot read, no game before "reset") the link ends without writing a line, while "respond"
        # without a game gets its fault reply.
        cases = [("Ke2", True, "refcom execute; sm Ke2;"),
                 ("e5", True, "refcom execute; sm e5;"),
                 ("g1f3", True, "refcom execute; sm g1f3;"),
                 ("no sm", True, "refcom execute;"),
                 ("execute first", False, "refcom execute; sm e4;"),
                 ("inform first", False, 'refcom inform; ptp Result "1-0";')]
        with Tolvak() as t:
            t.start(args=["log=off"])
            for n, (name, reset, record) in enumerate(cases):
                with self.subTest(name):
                    referee = self.link(t, "x%d" % n)
                    try:
                        if reset:
                            referee.send(START_FIELDS + " refcom reset;")
                        referee.send(START_FIELDS + " " + record)
                        self.assertEqual(referee.read_to_end(), "")
                        t.expect("Duplex slave mode end\nEG fault: a problem occurred during epdcomm processing\n",
                                 timeout=STEP)
                    finally:
                        referee.close()
            referee = self.link(t, "y")
            try:
                referee.send(START_FIELDS + " refcom respond; sm e4;")
                self.assertEqual(referee.read_line(), START_FIELDS + " refreq fault;")
                referee.send(START_FIELDS + " refcom disconnect;")
                self.assertEqual(referee.read_to_end(), "")
                t.expect("Duplex slave mode end", timeout=STEP)
            finally:
                referee.close()
            code, out = t.close()
        self.assertEqual(code, 0)
        # A move the engine cannot read gets its own message.
        self.assertRegex(out, r"Illegal move[^\n]*: Ke2\n")
        self.assertRegex(out, r"Illegal move[^\n]*: e5\n")

    def test_a_referee_that_dies_ends_the_link(self):
        # The input pipe is opened for reading only, so the referee's end of it is the only writer.
        with Tolvak() as t:
            referee = self.start(t)
            try:
                referee.send(START_FIELDS + " refcom reset;")
                referee.hang_up()
                t.expect("Duplex slave mode end\nEG fault: a problem occurred during epdcomm processing\n",
                         timeout=STEP)
                t.send("epdshow")
                t.expect(re.escape(START_FIELDS) + "\n")
            finally:
                referee.close()
            code, _ = t.close()
        self.assertEqual(code, 0)

    def test_regular_files_in_place_of_pipes(self):
        with Tolvak() as t:
            t.start(args=["log=off"])
            t.write_file("y.pc1", START_FIELDS + " refcom reset;\n")
            t.send("epdcomm y")
            t.expect("Duplex slave mode begin\nDuplex slave mode end\n"
                     "EG fault: a problem occurred during epdcomm processing\n", timeout=STEP)
            # Link files that cannot be opened: no sign-on, the link fails at once.
            t.send("epdcomm no/such/dir/z")
            t.expect("Duplex slave mode begin\nDuplex slave mode end\n"
                     "EG fault: a problem occurred during epdcomm processing\n", timeout=STEP)
            code, _ = t.close()
            with open(t.path("y.pc0")) as f:
                self.assertEqual(f.read(), START_FIELDS + " refreq sign_on;\n")
            self.assertFalse(os.path.exists(t.path(link_name(t.proc.pid, "h", "pml"))))
        self.assertEqual(code, 0)

    def test_inform_sets_tags_and_the_result(self):
        with Tolvak() as t:
            referee = self.start(t)
            try:
                referee.send(START_FIELDS + " refcom reset;")
                referee.send(START_FIELDS + " refcom execute; sm e4;")
                referee.send(START_FIELDS + ' refcom inform; ptp Result "1/2-1/2" Annotator "x" Round "3";')
                # A value that is no result marker leaves the result as it was.
                referee.send(START_FIELDS + ' refcom inform; ptp Result "none";')
                referee.send(START_FIELDS + " refcom conclude;")
                referee.send(START_FIELDS + " refcom disconnect;")
                t.expect("Duplex slave mode end", timeout=STEP)
            finally:
                referee.close()
            code, out = t.close()
            with open(t.path(link_name(t.proc.pid, "c", "pgn"))) as f:
                pgn = f.read()
        self.assertEqual(code, 0)
        self.assertNotIn("EG fault", out)
        tags, moves, marker = pgn_moves_and_tags(pgn)
        self.assertEqual((tags["Result"], tags["Round"], moves, marker), ("none", "3", ["e4"], "1/2-1/2"))
        self.assertNotIn("Annotator", pgn)

    def test_respond_when_mated(self):
        with Tolvak() as t:
            referee = self.start(t)
            try:
                referee.send(START_FIELDS + " refcom reset;")
                for move in ("f3", "e5", "g4"):
                    referee.send(START_FIELDS + " refcom execute; sm %s;" % move)
                referee.send(START_FIELDS + " refcom respond; sm Qh4#;")
                self.assertEqual(referee.read_line(),
                                 "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - refreq reply;")
                self.assertEqual(replay(["f3", "e5", "g4", "Qh4#"])[1][-1],
                                 "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -")
                referee.send(START_FIELDS + " refcom disconnect;")
                t.expect("Duplex slave mode end", timeout=STEP)
            finally:
                referee.close()
            code, out = t.close()
        self.assertEqual(code, 0)
        self.assertNotIn("EG fault", out)

    def test_conclude_without_a_game_ends_the_link(self):
        with Tolvak() as t:
            referee = self.start(t)
            try:
                referee.send(START_FIELDS + " refcom reset;")
                referee.send(START_FIELDS + " refcom conclude;")
                referee.send(START_FIELDS + " refcom conclude;")
                t.expect("Duplex slave mode end\nEG fault: a problem occurred during epdcomm processing\n",
                         timeout=STEP)
            finally:
                referee.close()
            code, _ = t.close()
        self.assertEqual(code, 0)


if __name__ == "__main__":
    unittest.main()
