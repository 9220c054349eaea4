"""Evaluation commands through the binary: score, personality files, evtest, the hash table sizes."""

import os
import unittest

from tolvak_driver import Tolvak, run_lines

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")

# The "score" breakdown of the initial position, worked out by hand; the unit test reads the same file.
with open(os.path.join(DATA, "score_initial.txt")) as _f:
    INITIAL_SCORE = _f.read()


def read(path):
    with open(path, "rb") as f:
        return f.read()


class ScoreTest(unittest.TestCase):
    def test_initial_position(self):
        code, out = run_lines(["score"])
        self.assertEqual(code, 0)
        self.assertIn(INITIAL_SCORE, out)

    def test_score_is_logged(self):
        with Tolvak() as t:
            t.start()
            t.send("score")
            t.expect(r"total\.\.\.\.\.\.\.\.\.\.\+0\.05\n")
            t.close()
            self.assertIn(INITIAL_SCORE, t.log_text())


class PersonalityFileTest(unittest.TestCase):
    def test_save_matches_the_defaults_and_survives_a_load(self):
        with Tolvak() as t:
            t.start()
            t.send("personality save first")
            t.expect(r'saving to file "first\.tpf"\n')
            t.send("personality 22 6 9")
            t.send("personality 31 " + " ".join(str(i) for i in range(256)))
            t.send("personality save changed.tpf")
            t.send("personality load first")
            t.send("personality save again")
            t.send("personality load changed")
            t.send("personality save changed-again")
            t.expect(r'saving to file "changed-again\.tpf"\n')
            code, out = t.close()
            self.assertEqual(code, 0)
            golden = read(os.path.join(DATA, "personality_default.tpf"))
            self.assertEqual(read(t.path("first.tpf")), golden)
            self.assertEqual(read(t.path("again.tpf")), golden)
            changed = read(t.path("changed.tpf"))
            self.assertEqual(read(t.path("changed-again.tpf")), changed)
            self.assertIn(b"personality  22 6 9 \n", changed)
            self.assertIn(b"personality  31 0 1 2 3 ", changed)

    def test_values_beyond_the_number_type_are_refused(self):
        # Regression: 4294967396 wrapped to 100 and was set; a term number 4294967307 set term 11.
        with Tolvak() as t:
            t.start()
            t.send("personality 38 4294967396")
            t.expect("ERROR.  value 4294967396 is out of range for evaluation term 38\n")
            t.send("personality 22 5 99999999999999999999")
            t.expect("ERROR.  value 99999999999999999999 is out of range for evaluation term 22\n")
            t.send("personality 4294967307 100 100")
            t.expect("ERROR.  evaluation term 4294967307 is not defined\n")
            t.send("personality save after")
            t.expect(r'saving to file "after\.tpf"\n')
            code, out = t.close()
            self.assertEqual(code, 0)
            # Every value is still the default.
            self.assertEqual(read(t.path("after.tpf")), read(os.path.join(DATA, "personality_default.tpf")))

    def test_unwritable_file(self):
        code, out = run_lines(["personality save /nonexistent/dir/x"])
        self.assertIn("ERROR.  Unable to open /nonexistent/dir/x for writing\n", out)

    def test_default_file_is_loaded_at_start_up(self):
        with Tolvak() as t:
            t.write_file("tolvak.tpf", "# Tolvak v23.3 QZ (ZK ltd edition) personality file\n"
                                       "personality  38     400\nexit\n")
            t.start()
            t.expect('using default personality file "tolvak.tpf"\n')
            t.send("personality list")
            t.expect(r" 38  pawn can promote {26}400\n")
            t.close()

    # A personality file ends with "exit"; loading one from the start-up file must not end that file.
    def test_start_up_file_goes_on_after_a_load(self):
        with Tolvak() as t:
            t.write_file("mine.tpf", "personality  38     400\nexit\n")
            t.start(rc_text="personality load mine\nhash 2m\n")
            t.expect(r"hash table memory =    2M bytes\.\n")
            t.send("personality list")
            t.expect(r" 38  pawn can promote {26}400\n")
            t.close()


class EvtestTest(unittest.TestCase):
    def test_random_playout_fixture_is_symmetric(self):
        fixture = os.path.abspath(os.path.join(DATA, "eval_symmetry.epd"))
        with Tolvak() as t:
            t.start()
            # The thematic opening term is the one term that is not symmetric left to right.
            t.send("personality 111 0")
            t.send("evtest " + fixture)
            t.send("score")
            t.expect(r"total\.\.\.\.\.\.\.\.\.\.", timeout=60)
            code, out = t.close()
            self.assertEqual(code, 0)
            self.assertNotIn("FEN = ", out)

    # Like the other tools that read a file of positions, evtest makes standard input the source again,
    # so an input file that runs it ends there.
    def test_ends_an_input_file(self):
        with Tolvak() as t:
            t.write_file("one.epd", "4k3/8/8/8/8/8/8/4K3 w - -\n")
            t.write_file("cmds", "evtest one.epd\nhash 2m\n")
            t.start()
            t.send("ponder off")  # on its clock the program would ponder between the lines
            t.send("input cmds")
            t.send("hash 4m")
            t.expect(r"hash table memory =    4M bytes\.\n")
            code, out = t.close()
            self.assertNotIn("2M bytes", out)

    def test_usage_and_missing_file(self):
        code, out = run_lines(["evtest", "evtest nothing.epd"])
        self.assertIn("usage:  evtest <filename>\n", out)
        self.assertIn("file nothing.epd does not exist.\n", out)


class HashCommandTest(unittest.TestCase):
    def test_sizes(self):
        # Each command with its own reply, in order (the console prompt precedes every reply).
        warning = "Warning--  xboard 'memory' option disabled\n"
        pairs = [("hash", "hash table memory =    1M bytes.\n"),
                 ("hash 1m", warning + "hash table memory =    1M bytes.\n"),
                 ("hash 100000", warning + "hash table memory =   64K bytes.\n"),
                 ("hash 65535", warning + "ERROR.  Minimum hash table size is 64K bytes.\n"),
                 ("hashp", "pawn hash table memory =  512K bytes.\n"),
                 ("hashp 64k", warning + "pawn hash table memory =   64K bytes.\n"),
                 ("hashp 16383", warning + "ERROR.  Minimum pawn hash table size is 16K bytes.\n"),
                 ("memory 48", warning + "hash table memory =   32M bytes.\n" + warning
                  + "pawn hash table memory =   16M bytes.\n"),
                 ("memory", "usage:  memory <size>\n")]
        code, out = run_lines([command for command, _ in pairs])
        self.assertEqual(code, 0)
        replies = out.split("White(1): ")[1:1 + len(pairs)]
        self.assertEqual(list(zip([command for command, _ in pairs], replies)), pairs)


if __name__ == "__main__":
    unittest.main()
