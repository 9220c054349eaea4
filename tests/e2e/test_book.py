"""The opening book through the real program: books it creates from PGN, checked by an independent
reader and against an outside library's replay of the same games; probes with one candidate each;
learning; corrupt books; the book and opponent commands."""
import os
import re
import struct
import subprocess
import unittest

from book_reader import VERSION_WORD, all_records, read_book
from tolvak_driver import Tolvak, binary_path

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = os.environ.get("TOLVAK_SHARED_DATA") or os.path.join(HERE, "..", "..", "..", "shared", "data")
TWIC = os.path.join(SHARED, "pgn", "twic0920.pgn")
# Half-moves of every game of the TWIC file as chess.js replays them (tools/oracle/pgn_fixture.mjs).
TWIC_REPLAY = os.path.join(HERE, "..", "data", "pgn_twic0920_final.txt")
# What a book of the TWIC file must hold, counted by chess.js (tools/oracle/book_fixture.mjs).
TWIC_BOOK = os.path.join(HERE, "..", "data", "book_twic0920.txt")

BLACK_WON = 0x20
WHITE_WON = 0x80


def run_program(t, lines, timeout=60):
    """Runs the program once in t's directories with the lines as input; its output."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("TOLVAK_")}
    env.update({"TOLVAK_LOG_PATH": t.log_dir, "TOLVAK_BOOK_PATH": t.book_dir,
                "TOLVAK_RC_PATH": t.rc_dir, "TOLVAK_TB_PATH": t.tb_dir})
    done = subprocess.run([binary_path()], cwd=t.dir, env=env, input="\n".join(lines + ["quit"]) + "\n",
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=timeout)
    return done.returncode, done.stdout


def make_book(t, name, pgn_text, maxply=20, extra=""):
    """Creates book/<name> from the PGN text; returns the program's output."""
    t.write_file("games.pgn", pgn_text)
    code, out = run_program(t, ["book/%s create games.pgn %d %s" % (name, maxply, extra)])
    assert code == 0, out
    return out


def book_bytes(t, name="book.bin"):
    with open(t.path("book", name), "rb") as f:
        return f.read()


def game(moves, result="*", site="here"):
    return '[Event "t"]\n[Site "%s"]\n[Result "%s"]\n\n%s %s\n\n' % (site, result, moves, result)


class CreationTest(unittest.TestCase):
    def test_twic_book_passes_the_independent_reader(self):
        if not os.path.exists(TWIC) or not os.path.exists(TWIC_REPLAY):
            self.fail("test data missing: %s or %s" % (TWIC, TWIC_REPLAY))
        maxply = 60
        with open(TWIC_REPLAY) as f:
            plies = [int(line.split("\t")[1]) for line in f if line.strip()]
        expected_moves = sum(min(p, maxply) for p in plies)
        with Tolvak() as t:
            code, out = run_program(t, ["book/book.bin create %s %d" % (TWIC, maxply)])
            self.assertEqual(code, 0, out)
            clusters, version = read_book(book_bytes(t))
        self.assertEqual(version, VERSION_WORD)
        m = re.search(r"parsed (\d+) moves \((\d+) games\)", out)
        self.assertEqual((int(m.group(1)), int(m.group(2))), (expected_moves, len(plies)), out)
        records = all_records(clusters)
        # Minimum play 0: every parsed move is counted in exactly one record.
        self.assertEqual(sum(r[1] & 0xFFFFFF for r in records), expected_moves)
        self.assertIn("book contains %d unique positions.\n" % len(records), out)
        self.assertIn("found 0 errors during parsing.\n", out)
        self.assertIn("deepest book line was %d plies.\n" % maxply, out)
        self.assertIn("longest cluster of moves was %d.\n" % max(len(c) for c in clusters.values()), out)
        # Every token at the ply limit is discarded, the result token of a longer game too.
        beyond = sum(max(p - maxply, 0) + (p >= maxply) for p in plies)
        self.assertIn("discarded %d moves (maxply=%d).\n" % (beyond, maxply), out)

    def test_twic_book_against_the_oracle_counts(self):
        if not os.path.exists(TWIC) or not os.path.exists(TWIC_BOOK):
            self.fail("test data missing: %s or %s" % (TWIC, TWIC_BOOK))
        with open(TWIC_BOOK) as f:
            rows = [line.split() for line in f if line.strip()]
        counts = {(r[0], int(r[1])): int(r[2]) for r in rows if r[0] in ("plies", "distinct")}
        first = {r[1]: [int(x) for x in r[2:]] for r in rows if r[0] == "first"}
        for maxply in (60, 20):
            with Tolvak() as t:
                code, out = run_program(t, ["book/book.bin create %s %d" % (TWIC, maxply)])
                clusters = read_book(book_bytes(t))[0]
            records = all_records(clusters)
            self.assertIn("parsed %d moves" % counts[("plies", maxply)], out)
            # One record per position and move (no two share a key).
            self.assertEqual(len(records), counts[("distinct", maxply)])
        # The moves from the initial position lie in one cluster, each with its count and result bits
        # (unfinished games count for both sides).
        expected = []
        for san, (games, white, black, drawn, unfinished) in first.items():
            flags = (0x80 if white or unfinished else 0) | (0x20 if black or unfinished else 0) | (0x40 if drawn else 0)
            expected.append((games, flags))
        most = max(expected)
        holding = [c for c in clusters.values() if most in [(r[1] & 0xFFFFFF, (r[1] >> 24) & 0xE0) for r in c]]
        self.assertEqual(len(holding), 1)
        found = [(r[1] & 0xFFFFFF, (r[1] >> 24) & 0xE0) for r in holding[0]]
        for row in expected:
            self.assertIn(row, found)

    def test_enough_moves_for_two_sorted_runs(self):
        # 24 copies of the TWIC file: about 4.4 million moves, more than one sort buffer of 4,000,000.
        if not os.path.exists(TWIC) or not os.path.exists(TWIC_REPLAY):
            self.fail("test data missing: %s or %s" % (TWIC, TWIC_REPLAY))
        copies = 24
        with open(TWIC_REPLAY) as f:
            plies = [int(line.split("\t")[1]) for line in f if line.strip()]
        with open(TWIC, errors="replace") as f:
            text = f.read().rstrip("\n") + "\n\n"
        with Tolvak() as t:
            t.write_file("big.pgn", text * copies)
            code, out = run_program(t, ["book/book.bin create big.pgn 999"], timeout=280)
            self.assertEqual(code, 0, out)
            clusters, version = read_book(book_bytes(t))
            self.assertFalse(os.path.exists(t.path("sort.1")))
        self.assertIn("merging sorted files (2) (100k/dot)\n", out)
        self.assertIn("parsed %d moves (%d games).\n" % (copies * sum(plies), copies * len(plies)), out)
        records = all_records(clusters)
        self.assertEqual(sum(r[1] & 0xFFFFFF for r in records), copies * sum(plies))
        # Every position-move of the file occurs in every copy.
        self.assertTrue(all((r[1] & 0xFFFFFF) % copies == 0 for r in records))

    def test_minimum_play_and_win_lose_screening(self):
        # 1.e4 lost three times and won once for White, 1.d4 lost twice and won once; 1.c4 played once.
        pgn = (game("1. e4 e5", "0-1", "a") * 3 + game("1. e4 e5", "1-0", "b") + game("1. d4 d5", "0-1", "c") * 2
               + game("1. d4 d5", "1-0", "d") + game("1. c4 c5", "1-0", "e"))
        with Tolvak() as t:
            out = make_book(t, "book.bin", pgn, 1, "2 50")
            records = all_records(read_book(book_bytes(t))[0])
        self.assertIn("discarded 1 moves (minplayed=2).\n", out)      # c4
        self.assertIn("discarded 1 moves (win/lose=50.0%).\n", out)   # e4: 3 x 0.5 > 1
        self.assertEqual(sorted(r[1] & 0xFFFFFF for r in records), [3])  # d4: 2 x 0.5 is not above 1

    def test_flags_and_start_book_percentages(self):
        pgn = game("1. Nf3?! {play 40} d5", "*", "a") + game("1. Nf3 {play 2} e5 2. e4 {play 200} Nc6", "1/2-1/2", "b")
        with Tolvak() as t:
            make_book(t, "books.bin", pgn, 4)
            records = all_records(read_book(book_bytes(t, "books.bin"))[0])
        by_status = sorted(r[1] for r in records)
        # Nf3: "?!" (0x0A), both results (0xA0 | 0x40), play 40 | 2; e4: clamped to 127.
        self.assertIn(((0x0A | 0xA0 | 0x40) << 24) | 42, by_status)
        self.assertIn((0x40 << 24) | 127, by_status)

    def test_play_value_of_128_or_more_keeps_the_mover(self):
        # Regression: the play value was added to the mover bit of the sort record and overwrote it, so the
        # move of White counted as Black's for the win/lose rule and the count field lost its value.
        pgn = game("1. e4 {play 130} e5", "1-0", "a") + game("1. e4 e5", "0-1", "b")
        with Tolvak() as t:
            out = make_book(t, "books.bin", pgn, 1, "0 100")
            records = all_records(read_book(book_bytes(t, "books.bin"))[0])
        self.assertIn("discarded 0 moves (win/lose=100.0%).\n", out)
        self.assertEqual([r[1] & 0xFFFFFF for r in records], [127])

    def test_numbers_out_of_range_are_refused(self):
        # 4294967316 read by atoi wrapped to 20 and built a book; a refused line leaves the old book alone.
        with Tolvak() as t:
            make_book(t, "book.bin", game("1. e4 e5", "1-0"))
            before = book_bytes(t)
            for numbers in ("4294967316", "-1", "20 4294967298", "20 -2", "20 0 1e999", "20 0 -5"):
                with self.subTest(numbers=numbers):
                    code, out = run_program(t, ["book/book.bin create games.pgn " + numbers])
                    self.assertIn("usage:  <binfile> create <pgn-filename> maxply [minplay] [win/lose %]\n", out)
                    self.assertNotIn("parsing pgn move file", out)
                    self.assertEqual(book_bytes(t), before)

    def test_fen_tag_with_black_to_move(self):
        # The game's first move is Black's: it must be read and keyed as Black's move.
        fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"
        pgn = '[Event "t"]\n[Site "a"]\n[FEN "%s"]\n[SetUp "1"]\n[Result "*"]\n\n1... e5 2. Nf3 *\n\n' % fen
        with Tolvak() as t:
            out = make_book(t, "book.bin", pgn)
            self.assertIn("found 0 errors during parsing.\n", out)
            self.assertIn("parsed 2 moves (1 games).\n", out)
            code, out = run_program(t, ["setboard " + fen, "ponder off", "sd 2", "move"])
        self.assertIn("book moves {e5}\n", out)
        self.assertRegex(out, r"book   0\.0s    100%    e5 Nf3\n")

    def test_illegal_move_and_empty_file(self):
        with Tolvak() as t:
            out = make_book(t, "book.bin", game("1. e4 e5 2. Ke3 Nc6", "*", "a") + game("1. d4 d5", "*", "b"))
            self.assertIn("ERROR!  move 2: Ke3 is illegal (line 5)\n", out)
            self.assertIn("parsed 4 moves (2 games).\n", out)
            out = make_book(t, "book.bin", '[Event "x"]\n[Site "y"]\n\n')
            self.assertIn("ERROR - empty input PGN file\n", out)
            code, out = run_program(t, ["book/book.bin create missing.pgn 10", "book create", "sd 1", "move"])
            self.assertIn("file missing.pgn does not exist.\n", out)
            self.assertIn("usage:  <binfile> create <pgn-filename> maxply [minplay] [win/lose %]\n", out)


class ProbeTest(unittest.TestCase):
    def play(self, t, lines):
        return run_program(t, ["ponder off", "sd 2"] + lines)[1]

    def test_book_move_as_white_and_screened_as_black(self):
        with Tolvak() as t:
            make_book(t, "book.bin", game("1. e4 e5 2. Nf3 Nc6", "1-0"))
            out = self.play(t, ["move"])
            self.assertIn("book moves {e4}\n", out)
            self.assertRegex(out, r"book   0\.0s    100%    e4 e5\n")
            # As Black the book move is screened: White won the only game with it.
            out = self.play(t, ["e4"])
            self.assertNotIn("book moves", out)
            out = self.play(t, ["show book", "e4"])
            self.assertRegex(out, r"\s+e5\? .* N\n")

    def test_unfinished_games_keep_both_sides(self):
        with Tolvak() as t:
            make_book(t, "book.bin", game("1. e4 e5", "*"))
            out = self.play(t, ["e4"])
            self.assertIn("book moves {e5}\n", out)

    def test_annotations(self):
        with Tolvak() as t:
            make_book(t, "book.bin", game("1. e4? e5", "1-0", "a") + game("1. d4 d5", "1-0", "b"))
            self.assertIn("book moves {d4}\n", self.play(t, ["move"]))
            make_book(t, "book.bin", game("1. e4 e5", "1-0", "a") * 5 + game("1. d4! d5", "0-1", "b"))
            out = self.play(t, ["move"])
            self.assertIn("book moves {d4}\n", out)
            self.assertRegex(out, r"book   0\.0s .* d4!")

    def test_start_book_percentage_replaces_the_other_moves(self):
        with Tolvak() as t:
            make_book(t, "books.bin", game("1. c4 {play 40} c5", "*"))
            make_book(t, "book.bin", game("1. e4 e5", "1-0", "a") * 3 + game("1. d4 d5", "1-0", "b") * 3
                      + game("1. c4 c5", "1-0", "c"))
            out = self.play(t, ["show book", "move"])
            self.assertIn("book moves {c4}\n", out)
            self.assertRegex(out, r"\n\s+c4! .*  40  Y\n")

    def test_root_with_more_than_200_book_moves(self):
        # The working lists hold every root move; this position has 218, every one in the book (one
        # game per move, written by chess.js: tools/oracle/book_many_moves.mjs).
        many = os.path.join(HERE, "..", "data", "book_many_moves.pgn")
        if not os.path.exists(many):
            self.fail("test data missing: %s" % many)
        with Tolvak() as t:
            code, out = run_program(t, ["book/book.bin create %s 1" % os.path.abspath(many),
                                        "setboard R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1",
                                        "ponder off", "sd 1", "move"])
        self.assertEqual(code, 0, out)
        self.assertIn("longest cluster of moves was 218.\n", out)
        listed = re.search(r"book moves \{([^}]*)\}", out).group(1).split(", ")
        self.assertEqual(len(listed), 218)
        self.assertEqual(len(set(listed)), 218)
        self.assertRegex(out, r"book   0\.0s")

    def test_book_random_0_searches_the_book_moves(self):
        with Tolvak() as t:
            make_book(t, "book.bin", game("1. e4 e5", "1-0", "a") + game("1. d4 d5", "1-0", "b"))
            out = self.play(t, ["book random 0", "move"])
        self.assertIn("play best book line after search.\n", out)
        self.assertRegex(out, r"book moves \{(e4, d4|d4, e4)\}\n")
        self.assertNotRegex(out, r"book   0\.0s")
        self.assertRegex(out, r"White\(1\): (e4|d4)\n")

    def test_learned_value_far_beyond_any_search_score(self):
        # 1. e4 (played twice) learned 536870912 pawns, 1. d4 none: the value is held at 9999.99 pawns,
        # so e4 is good and ranks first, as any large learned value makes it.
        with Tolvak() as t:
            make_book(t, "book.bin", game("1. e4", "*", "a") * 2 + game("1. d4", "*", "b"), 1)
            data = bytearray(book_bytes(t))
            e4 = next(r for r in all_records(read_book(data)[0]) if r[1] & 0xFFFFFF == 2)
            struct.pack_into("<f", data, e4[3] + 12, 536870912.0)
            with open(t.path("book", "book.bin"), "wb") as f:
                f.write(data)
            out = self.play(t, ["show book", "move"])
        self.assertRegex(out, r"\n\s+e4! .*  9999\.99 .*  Y\n")
        self.assertRegex(out, r"\n\s+d4  .*  0\.00 .*  Y\n")
        self.assertLess(out.index(" e4! "), out.index(" d4  "))

    def test_negative_width_counts_as_zero(self):
        # Regression: a negative width made the probe read the entry before its candidate list.
        with Tolvak() as t:
            make_book(t, "book.bin", game("1. e4 e5", "1-0"))
            out = self.play(t, ["book width -1", "move"])
            self.assertIn("choose from -1 best moves.\n", out)
            self.assertIn("book moves {e4}\n", out)
            self.assertNotRegex(out, r"book   0\.0s")
            self.assertRegex(out, r"White\(1\): \S+\n")


class LearningTest(unittest.TestCase):
    def test_result_changes_only_the_chosen_record_and_clear_zeroes_all(self):
        with Tolvak() as t:
            make_book(t, "book.bin", game("1. e4 e5 2. Nf3", "1-0", "a") + game("1. d4 d5 2. c4", "1-0", "b"))
            before = all_records(read_book(book_bytes(t))[0])
            code, out = run_program(t, ["ponder off", "sd 2", "move", "result 1-0"])
            self.assertIn("Updating book database\n", out)
            played = re.search(r"book   0\.0s .*?(e4|d4)", out).group(1)
            after = all_records(read_book(book_bytes(t))[0])
            changed = [(b, a) for b, a in zip(before, after) if b != a]
            # One position with a choice: the whole value, 300 centipawns = 3.0 pawns, goes to that move.
            self.assertEqual(len(changed), 1, changed)
            self.assertEqual(changed[0][1][2], 3.0)
            self.assertEqual(changed[0][0][:2], changed[0][1][:2])
            root_moves = [r for r in after if (r[1] >> 24) & WHITE_WON and r[2] == 3.0]
            self.assertEqual(len(root_moves), 1)
            code, out = run_program(t, ["learn clear"])
            self.assertTrue(all(r[2] == 0.0 for r in all_records(read_book(book_bytes(t))[0])))
            self.assertEqual([r[:2] for r in all_records(read_book(book_bytes(t))[0])], [r[:2] for r in before])
            self.assertIn(played, ("e4", "d4"))

    def test_learn_switch(self):
        with Tolvak() as t:
            make_book(t, "book.bin", game("1. e4 e5 2. Nf3", "1-0"))
            before = book_bytes(t)
            code, out = run_program(t, ["learn 0", "ponder off", "sd 2", "move", "result 1-0"])
            self.assertIn("book learning disabled\n", out)
            self.assertNotIn("Updating book database", out)
            self.assertEqual(book_bytes(t), before)


class CorruptBookTest(unittest.TestCase):
    def corrupt(self, change):
        with Tolvak() as t:
            make_book(t, "book.bin", game("1. e4 e5", "1-0"))
            data = bytearray(book_bytes(t))
            data = change(data)
            with open(t.path("book", "book.bin"), "wb") as f:
                f.write(data)
            return run_program(t, ["ponder off", "sd 2", "move"])

    def assertPlaysOn(self, code, out):
        self.assertEqual(code, 0, out)
        self.assertNotRegex(out, r"book   0\.0s")
        self.assertRegex(out, r"White\(1\): \S+\n")

    def test_truncated_and_empty_books(self):
        for cut in (0, 1000, 131073):
            code, out = self.corrupt(lambda d: d[:cut])
            self.assertIn("ERROR!  book.bin is too short to be a book\n", out)
            self.assertPlaysOn(code, out)

    def test_wrong_version_word(self):
        code, out = self.corrupt(lambda d: d[:-4] + struct.pack("<I", (22 << 16) + 9))
        self.assertIn("ERROR!  book.bin not made by version 23.0 or later\n", out)
        self.assertPlaysOn(code, out)

    def test_cluster_count_above_the_buffer(self):
        # Regression: the count was used as read, and a large one ran past the 8,000-record buffer.
        def big_count(d):
            offset = next(o for o in struct.unpack_from("<32768I", d) if 0 < o < 0x80000000)
            return d[:offset] + struct.pack("<I", 100000) + d[offset + 4:]
        code, out = self.corrupt(big_count)
        self.assertIn("ERROR!  book cluster at 131072 holds 100000 records, more than the 8000 read.\n", out)
        self.assertIn("ERROR!  book file is truncated (cluster at 131072).\n", out)
        self.assertPlaysOn(code, out)


class CommandTest(unittest.TestCase):
    def test_book_off_closes_each_stream_once(self):
        # Regression: the start book in use was closed as itself and again as the start book.
        with Tolvak() as t:
            make_book(t, "book.bin", game("1. e4 e5", "1-0"))
            make_book(t, "books.bin", game("1. e4 {play 50} e5", "*"))
            make_book(t, "bookc.bin", game("1. d4 {play 50} d5", "*"))
            t.write_file("book/fred.bin", "x")
            code, out = run_program(t, ["book off", "book on", "book off", "book on", "computer", "book off",
                                        "list SP +fred book fred", "name fred", "book off", "book off",
                                        "sd 7"])
            self.assertEqual(code, 0, out)
            self.assertEqual(out.count("book file disabled.\n"), 5)
            self.assertIn("playing a special player!\n", out)
            self.assertIn("search depth set to 7.\n", out)

    def test_every_closer_forgets_the_stream_in_all_handles(self):
        # "book on" and "name" keep their start book as the special player's book as well; a test run
        # that closed it left that handle on the closed stream, and the next closer freed it again.
        suite = "test one.epd"
        sp = ["list SP +fred book fred", "name fred"]
        cases = [
            ["book on", suite, "book off"],
            sp + [suite, "book off"],
            ["book on"] + sp + [suite, "book off"],
            ["book on", suite],
            sp + [suite, "new", "name fred", "book off"],
            ["book on", "computer", suite, "book off", "book on", "book off"],
        ]
        with Tolvak() as t:
            make_book(t, "books.bin", game("1. e4 {play 50} e5", "*"))
            make_book(t, "fred.bin", game("1. d4 {play 50} d5", "*"))
            t.write_file("one.epd", "k7/8/1K6/8/8/8/8/7R w - - bm Rh8; id \"mate\";\n")
            for lines in cases:
                with self.subTest(lines=lines):
                    code, out = run_program(t, ["sd 1"] + lines)
                    self.assertEqual(code, 0, out[-600:])
                    self.assertIn("number right......................           1\n", out)

    def test_settings_messages(self):
        with Tolvak() as t:
            code, out = run_program(t, ["book random 0", "book random 7", "book random", "book trigger 9",
                                        "book width 3", "book mask", "book frob", "bookw freq 0.5", "bookw",
                                        "show book", "show book", "show", "learn 1"])
        for text in ["play best book line after search.\n", "valid options are 0-1.\n",
                     "usage:  book random <n>\n", "at least 9 times.\n", "choose from 3 best moves.\n",
                     "usage:  book mask accept|reject value\n",
                     "usage:  book [option] [filename] [maxply] [minplay]\n",
                     "frequency (freq)..............0.50\n", "static evaluation (eval)......0.10\n",
                     "show book statistics\n", "don't show book statistics\n", "usage:  show book\n",
                     "book learning enabled\n"]:
            self.assertIn(text, out)

    def test_opponent_settings(self):
        with Tolvak() as t:
            t.write_file("fred.tpf", "exit\n")
            code, out = run_program(t, [
                "list GM +kasparov +Karpov", "name Kasparov", "name Karpov", "list IM +x +x -x", "list IM",
                "list XX", "list SP +fred personality fred", "list SP", "list C nope",
                "mode", "mode match", "bookw", "mode tournament", "mode", "name Kasparov", "mode weird",
                "bookw", "rating", "rating 0 0", "rating 2400 2450", "name"])
        self.assertEqual(out.count("playing a GM!\n"), 1)
        self.assertIn("Warning: x is already in IM list.\n", out)
        self.assertIn("x removed from IM list.\n", out)
        self.assertIn("IM List:\nx\n", out)
        self.assertIn("usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n", out)
        self.assertIn("fred  personality=fred.tpf\n", out)
        self.assertIn("error, name must be preceeded by +/- flag.\n", out)
        self.assertIn("frequency (freq)..............0.20\n", out)
        self.assertEqual(out.count("tournament mode.\n"), 2)
        self.assertIn("usage:  mode normal|tournament|match\nnormal mode.\n", out)
        self.assertIn("static evaluation (eval)......0.50\n", out)
        self.assertIn("usage:  rating <Tolvak> <opponent>\n", out)
        self.assertIn("usage:  name <name>\n", out)
        self.assertIn("Tolvak 23.3 QZ (ZK ltd edition) vs Kasparov\n", out)
        self.assertIn("tellicsnoalias kibitz Hello from Tolvak v23.3 QZ (ZK ltd edition)! (1 cpu)\n", out)


if __name__ == "__main__":
    unittest.main()
