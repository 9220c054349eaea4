"""Game records through the binary: read, reada, savegame, load, pgn, tags, and the PGN round trip.

Final positions are compared with tests/data/pgn_twic0920_final.txt, written offline by
tools/oracle/pgn_fixture.mjs with chess.js; savegame output is checked by Debian's pgn-extract.
"""

import os
import re
import subprocess
import tempfile
import unittest

from tolvak_driver import Tolvak

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")
SHARED = os.environ.get("TOLVAK_SHARED_DATA") or os.path.join(HERE, "..", "..", "..", "shared", "data")
TWIC = os.path.join(SHARED, "pgn", "twic0920.pgn")
PGN_EXTRACT = "/usr/games/pgn-extract"
# The program would ponder after every command once moves are on the board, and a pipe is not polled
# for input outside protocol mode.
NO_PONDER = "easy"
SAVED = re.compile(r"setboard (.*)\nFEN save complete\.\n")


def fen4(text):
    return " ".join(text.split())


def split_games(text):
    """Games split where a tag line follows movetext, as the fixture script splits them."""
    games, current, in_movetext = [], [], False
    for line in text.split("\n"):
        is_tag = line.lstrip().startswith("[")
        if is_tag and in_movetext:
            games.append("\n".join(current) + "\n")
            current, in_movetext = [], False
        if not is_tag and line.strip() and not line.startswith("%"):
            in_movetext = True
        current.append(line)
    if any(l.strip() for l in current):
        games.append("\n".join(current) + "\n")
    return games


def oracle_finals():
    with open(os.path.join(DATA, "pgn_twic0920_final.txt")) as f:
        return [line.rstrip("\n").split("\t") for line in f]


def open_files(pid):
    names = []
    fd_dir = "/proc/%d/fd" % pid
    for fd in os.listdir(fd_dir):
        try:
            names.append(os.readlink(os.path.join(fd_dir, fd)))
        except OSError:
            pass
    return names


class PgnRecordsTest(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(TWIC):
            self.fail("shared test data missing: %s" % TWIC)
        with open(TWIC, encoding="utf-8", errors="replace") as f:
            self.twic_games = split_games(f.read())
        self.oracle = oracle_finals()
        self.assertEqual(len(self.twic_games), 2245)
        self.assertEqual(len(self.oracle), 2245)

    def run_script(self, lines, files=None, timeout=60):
        with Tolvak() as t:
            t.start()
            t.send(NO_PONDER)
            for name, text in (files or {}).items():
                t.write_file(name, text)
            for line in lines:
                t.send(line)
            code, out = t.close(timeout)
            self.assertEqual(code, 0, out[-2000:])
            self.saved_files = {}
            for name in os.listdir(t.dir):
                if name.endswith(".pgn") and os.path.isfile(t.path(name)):
                    with open(t.path(name)) as f:
                        self.saved_files[name] = f.read()
            return out, t

    def test_read_replays_every_twic_game_to_the_oracle_position(self):
        files = {"g%04d.pgn" % i: g for i, g in enumerate(self.twic_games)}
        lines = []
        for i in range(len(self.twic_games)):
            lines += ["read g%04d.pgn" % i, "savepos"]
        # The whole file at once: every game starts anew, so it ends where the last game ends.
        lines += ["read " + TWIC, "savepos"]
        out, _ = self.run_script(lines, files, timeout=240)
        saved = [fen4(s) for s in SAVED.findall(out)]
        self.assertEqual(len(saved), len(self.twic_games) + 1)
        wrong = [(i + 1, saved[i], self.oracle[i][2]) for i in range(len(self.twic_games))
                 if saved[i] != self.oracle[i][2]]
        self.assertEqual(wrong[:5], [])
        self.assertEqual(saved[-1], self.oracle[-1][2])

    def test_exit_token_and_stored_position(self):
        out, _ = self.run_script(["read x.pgn", "savepos", "setboard 4k3/8/8/8/8/8/8/4K2R w K -", "savepos *",
                                  "new", "savepos"], {"x.pgn": "exit 1. e4 e5\n"})
        self.assertEqual([fen4(s) for s in SAVED.findall(out)],
                         ["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"] * 2)

    def test_read_prints_the_moves_and_the_time_control(self):
        out, _ = self.run_script(["read g.pgn"], {"g.pgn": "1. e4 e5 2. Nf3 Nc6 3. Bb5 *\n"})
        self.assertIn("e4 e5 Nf3 Nc6 Bb5 NOTICE: 57 moves to next time control\n\n", out)  # White: 60 - 3

    # Regression: savegame wrote the stored start position as it is kept ("b  - -", four fields), which PGN
    # readers refuse: covered by the pgn-extract round trip below (the FEN game).
    # Regression: a game without a FEN tag after one with it (in the same file, or in the next "read")
    # started from the FEN position; and a FEN game with Black to move was read as White's.
    def test_games_after_a_fen_game_start_from_the_standard_position(self):
        fen_game = ('[Event "a"]\n[SetUp "1"]\n[FEN "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"]\n\n'
                    "1... c5 2. Nf3 *\n\n")
        plain_game = '[Event "b"]\n\n1. d4 d5 *\n'
        out, _ = self.run_script(["read both.pgn", "savepos", "read fen.pgn", "savepos", "read plain.pgn", "savepos"],
                                 {"both.pgn": fen_game + plain_game, "fen.pgn": fen_game, "plain.pgn": plain_game})
        after_d4_d5 = "rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq -"
        after_c5_nf3 = "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -"
        self.assertEqual([fen4(s) for s in SAVED.findall(out)], [after_d4_d5, after_c5_nf3, after_d4_d5])

    def test_savegame_round_trip_through_pgn_extract(self):
        if not os.access(PGN_EXTRACT, os.X_OK):
            self.fail("pgn-extract is missing: run tools/setup.sh (Debian package pgn-extract)")
        # A long game (several movetext lines), a game that began with Black to move, and names with
        # quotes and backslashes.
        picks = [0, 57, 1000]
        fen_game = ('[White "O\'Neill, \\"Tiny\\" Tim"]\n[Black "Back\\\\Slash"]\n[SetUp "1"]\n'
                    '[FEN "8/8/8/4k3/8/8/4PK2/8 b - - 0 40"]\n\n40... Kd5 41. Ke3 Ke5 42. Kf3 Kf5 43. e4+ Ke5 1/2-1/2\n')
        files = {"g%d.pgn" % i: self.twic_games[i] for i in picks}
        files["fen.pgn"] = fen_game
        lines = []
        for name in list(files):
            lines += ["read " + name, "savepos", "savegame s_" + name, "read s_" + name, "savepos"]
        with Tolvak() as t:
            t.start()
            t.send(NO_PONDER)
            for name, text in files.items():
                t.write_file(name, text)
            for line in lines:
                t.send(line)
            code, out = t.close(60)
            self.assertEqual(code, 0)
            saved = [fen4(s) for s in SAVED.findall(out)]
            self.assertEqual(len(saved), 2 * len(files))
            for k, name in enumerate(files):
                self.assertEqual(saved[2 * k], saved[2 * k + 1], name)  # read -> savegame -> read
                if name != "fen.pgn":
                    self.assertEqual(saved[2 * k], self.oracle[int(name[1:-4])][2], name)
                path = t.path("s_" + name)
                with open(path) as f:
                    text = f.read()
                for line in text.split("\n\n", 1)[1].splitlines():
                    self.assertLess(len(line), 80, line)
                run = subprocess.run([PGN_EXTRACT, "-s", "--fencomments", path], capture_output=True, text=True,
                                     timeout=30)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertNotRegex(run.stderr, r"(?i)error|illegal|unknown|missing", name + "\n" + run.stderr)
                self.assertIn('[Result "', run.stdout)
            self.assertEqual(saved[-1], "8/8/8/4k3/4P3/5K2/8/8 w - -")
            with open(t.path("s_fen.pgn")) as f:
                text = f.read()
            # A game's tags are its own: the TWIC game read before leaves nothing of its tags behind.
            self.assertRegex(text, r'\[White "O\'Neill, \\"Tiny\\" Tim"\]\n\[WhiteElo ""\]\n\[Black "Back\\\\Slash"\]\n')
            self.assertIn('[Result "*"]\n[FEN "8/8/8/4k3/8/8/4PK2/8 b - - 0 1"]\n[SetUp "1"]\n\n1... Kd5 2. Ke3 Ke5 3. Kf3 '
                          'Kf5 4. e4+ Ke5 *\n', text)

    # "reada" of a file with tags forgot the stored start position, so savegame wrote a game that does
    # not replay.
    def test_reada_keeps_the_stored_start_position(self):
        if not os.access(PGN_EXTRACT, os.X_OK):
            self.fail("pgn-extract is missing: run tools/setup.sh (Debian package pgn-extract)")
        out, t = self.run_script(["setboard 4k3/8/8/8/8/8/8/4K3 w - -", "reada cont.pgn", "savegame out.pgn"],
                                 {"cont.pgn": '[Event "c"]\n[Site "c"]\n\n2. Kd2 Kd7 *\n'})
        text = self.saved_files["out.pgn"]
        self.assertIn('[Event "c"]\n', text)
        self.assertIn('[FEN "4k3/8/8/8/8/8/8/4K3 w - - 0 1"]\n[SetUp "1"]\n\n1. Kd2 Kd7 *\n', text)
        with tempfile.NamedTemporaryFile("w", suffix=".pgn") as f:
            f.write(text)
            f.flush()
            run = subprocess.run([PGN_EXTRACT, "-s", f.name], capture_output=True, text=True, timeout=30)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertNotRegex(run.stderr, r"(?i)error|illegal", run.stderr)

    # An unreadable move was dropped without a word and the moves after it were played by the other side.
    def test_an_unreadable_move_is_reported_and_ends_its_game(self):
        with open(os.path.join(SHARED, "pgn", "parser-tests", "immortal-games.pgn"), encoding="utf-8", errors="replace") as f:
            first_game = split_games(f.read())[0]
        second = '[Event "b"]\n\n1. d4 *\n'
        out, _ = self.run_script(["read immortal.pgn", "savepos", "read two.pgn", "savepos",
                                  "read", "e4 Bb6 e5", "savepos"],
                                 {"immortal.pgn": first_game, "two.pgn": "1. e4 e5 2. Bb6 a6 3. Nf3 *\n\n" + second})
        self.assertIn("\nERROR!  move 5: Nd7 is illegal (line 17)\n", out)
        self.assertIn("ERROR!  move 2: Bb6 is illegal (line 1)\n", out)
        self.assertIn("ERROR!  move 1: Bb6 is illegal (line 1)\n", out)
        self.assertEqual([fen4(s) for s in SAVED.findall(out)],
                         ["rnbqk2r/ppp1bppp/4pn2/3p2B1/2PP4/2N2N2/PP2PPPP/R2QKB1R b KQkq -",
                          "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -",
                          "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"])

    def test_savegame_golden_files_read_by_the_oracle(self):
        # Exact savegame bytes (the date aside) of a TWIC game and of a game that began with Black to
        # move; tests/data/savegame/final.txt holds chess.js's replay of these very files.
        fen_game = ('[White "O\'Neill, \\"Tiny\\" Tim"]\n[Black "Back\\\\Slash"]\n[SetUp "1"]\n'
                    '[FEN "8/8/8/4k3/8/8/4PK2/8 b - - 0 40"]\n\n40... Kd5 41. Ke3 Ke5 42. Kf3 Kf5 43. e4+ Ke5 1/2-1/2\n')
        out, t = self.run_script(["read g57.pgn", "savegame twic_game58.pgn", "read fen.pgn",
                                  "savegame black_first.pgn"], {"g57.pgn": self.twic_games[57], "fen.pgn": fen_game})
        golden_dir = os.path.join(DATA, "savegame")
        with open(os.path.join(golden_dir, "final.txt")) as f:
            oracle = {line.split("\t")[0]: line.rstrip("\n").split("\t")[2:4] for line in f}
        self.assertEqual(oracle["twic_game58.pgn"], self.oracle[57][1:3])
        self.assertEqual(oracle["black_first.pgn"], ["7", "8/8/8/4k3/4P3/5K2/8/8 w - -"])
        for name in ("twic_game58.pgn", "black_first.pgn"):
            with open(os.path.join(golden_dir, name)) as f:
                golden = f.read()
            saved = re.sub(r'\[Date "\d{4}\.\d{2}\.\d{2}"\]', '[Date "2000.01.01"]', self.saved_files[name])
            self.assertEqual(saved, golden, name)

    def test_savegame_movetext_and_tags(self):
        out, _ = self.run_script(["pgn White John Smith", "pgn Round 7 extra", "pgn Nosuch x", "pgn Event",
                                  "read g.pgn", "savegame", "tags"], {"g.pgn": "1. e4 e5 2. Nf3\n"})
        self.assertIn("usage:  pgn <tag> <value>\n", out)
        date = r'\[Date "\d{4}\.\d{2}\.\d{2}"\]\n'
        tags = (r'\[Event "\?"\]\n\[Site "\?"\]\n' + date + r'\[Round "7"\]\n\[White "John Smith "\]\n'
                r'\[WhiteElo ""\]\n\[Black "Tolvak 23.3 QZ \(ZK ltd edition\)"\]\n\[BlackElo ""\]\n\[Result "\*"\]\n')
        self.assertRegex(out, tags + r"\n1\. e4 e5 2\. Nf3 \*\nPGN save complete\.\n")
        self.assertRegex(out, r"PGN save complete\.\n(White|Black)\(\d+\): " + tags)

    def test_load_finds_the_titled_position(self):
        positions = ("title first\nsetboard 4k3/8/8/8/8/8/8/4K2R w K -\ntitle second one\n# note\n"
                     "setboard 4k3/8/8/8/8/8/8/R3K3 w Q -\n")
        out, _ = self.run_script(["load pos.txt second", "savepos", "load pos.txt", "load missing.txt x"],
                                 {"pos.txt": positions})
        self.assertEqual([fen4(s) for s in SAVED.findall(out)], ["4k3/8/8/8/8/8/8/R3K3 w Q -"])
        self.assertIn("usage:  input <filename> title\n", out)
        self.assertIn("file does not exist.\n", out)

    # Regression: "read" of a file without a move token and "load" left their files open.
    def test_read_and_load_close_their_files(self):
        with Tolvak() as t:
            t.start()
            t.send(NO_PONDER)
            t.write_file("tags.pgn", '[Event "x"]\n')
            t.write_file("pos.txt", "title a\nsetboard 4k3/8/8/8/8/8/8/4K3 w - -\n")
            t.send("read tags.pgn")
            t.expect(r"NOTICE: \d+ moves to next time control")
            t.send("load pos.txt a")
            t.send("savepos")
            t.expect("FEN save complete")
            held = [n for n in open_files(t.proc.pid) if n.endswith(("tags.pgn", "pos.txt"))]
            self.assertEqual(held, [])
            t.close()

    # Regression: "log on" opened the next pair and left the old one open.
    def test_log_on_closes_the_old_pair(self):
        with Tolvak() as t:
            t.start()
            t.send(NO_PONDER)
            t.send("log on")
            t.send("savepos")
            t.expect("FEN save complete")
            held = sorted(os.path.basename(n) for n in open_files(t.proc.pid)
                          if os.path.basename(n).startswith(("log.", "game.")))
            self.assertEqual(held, ["game.002", "log.002"])
            t.close()

    # On a FIFO the open waited for a writer for ever, and /dev/zero was read without end.
    def test_readers_open_regular_files_only(self):
        with Tolvak() as t:
            t.start()
            t.send(NO_PONDER)
            os.mkfifo(t.path("fifo"))
            os.mkdir(t.path("dir"))
            expected = []
            for name in ("fifo", "/dev/zero", "dir"):
                for line, message in (("read %s", "file %s does not exist."), ("reada %s", "file %s does not exist."),
                                      ("test %s", "file %s does not exist."), ("load %s x", "file does not exist."),
                                      ("annotate %s w 1 1 1", "unable to open %s for input"),
                                      ("x create %s 20", "file %s does not exist.")):
                    t.send(line % name)
                    expected.append(message.replace("%s", name) if "%s" in message else message)
            code, out = t.close(20)
        self.assertEqual(code, 0, out[-2000:])
        self.assertEqual(re.findall(r"(file \S+ does not exist\.|file does not exist\.|unable to open \S+ for input)",
                                    out), expected)

    def test_read_from_the_console(self):
        out, _ = self.run_script(["read", "1. e4 {x} e5", "Nf3 exit", "savepos"])
        self.assertIn('type "exit" to terminate.\nread.White(1): ', out)
        self.assertIn("read.Black(1): ", out)
        self.assertEqual([fen4(s) for s in SAVED.findall(out)],
                         ["rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -"])


if __name__ == "__main__":
    unittest.main()
