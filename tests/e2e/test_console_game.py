"""A game at the console with its input on a pipe: the clocks a game starts with, the limits that outlive
a new game, the name tags of the side the program takes, and the log's tail written to a file."""

import os
import re
import unittest

from tolvak_driver import Tolvak, run_lines

SLOW = 4.0 if os.environ.get("TOLVAK_SANITIZED") == "1" else 1.0


def depths_before(out, prompt):
    """Iteration depths of the search that ends at the given move prompt ("Black(1): ")."""
    search = out[:out.index(prompt)].rsplit("time limit", 1)[1]
    return [int(d) for d in re.findall(r"^\s+(\d+)->", search, re.MULTILINE)]


class ConsoleGameTest(unittest.TestCase):
    def test_readme_example_reaches_depth_6_on_the_default_clocks(self):
        # Start-up leaves both clocks at the 60 moves in 30 minutes a new game gives: 30 s a move.
        code, out = run_lines(["clock", "sd 6", "e4", "d4", "quit"], timeout=60 * SLOW)
        self.assertEqual(code, 0, out[-2000:])
        self.assertIn("time remaining (white):   0:30:00  (60 more moves)\n", out)
        self.assertIn("time remaining (black):   0:30:00  (60 more moves)\n", out)
        self.assertIn("time limit 30.00 (+0.00) (3:00)", out)
        self.assertEqual(max(depths_before(out, "Black(1): ")), 6)
        self.assertEqual(max(depths_before(out, "Black(2): ")), 6)

    def test_console_depth_limit_outlives_new(self):
        # The front end sends its limits again after "new"; a depth typed at the console stays.
        code, out = run_lines(["ponder off", "sd 2", "new", "st 5", "e4", "quit"], timeout=30 * SLOW)
        self.assertEqual(code, 0, out[-2000:])
        self.assertEqual(max(depths_before(out, "Black(1): ")), 2)

    def test_go_gives_the_program_the_name_tag_of_the_side_to_move(self):
        with Tolvak() as t:
            t.start()
            for line in ("ponder off", "sd 2", "go", "savegame white.pgn", "go", "savegame black.pgn"):
                t.send(line)
            code, _ = t.close(30 * SLOW)
            self.assertEqual(code, 0)
            with open(t.path("white.pgn")) as f:
                white = f.read()
            with open(t.path("black.pgn")) as f:
                black = f.read()
        self.assertIn('[White "Tolvak 23.3 QZ (ZK ltd edition)"]\n', white)
        self.assertIn('[Black "unknown"]\n', white)
        # Now Black to move: the name goes over to Black.
        self.assertIn('[White "unknown"]\n', black)
        self.assertIn('[Black "Tolvak 23.3 QZ (ZK ltd edition)"]\n', black)

    def test_log_tail_to_a_file(self):
        # The file name word ends at "/", as every word of a line with few "/" does.
        with Tolvak() as t:
            os.makedirs(t.path("adir"))
            t.start()
            for line in ("echo", "sd 3", "log -2 out/tail.txt", "log -2 adir"):
                t.send(line)
            code, out = t.close()
            self.assertEqual(code, 0)
            with open(t.path("out")) as f:
                tail = f.read()
        # The line of the command itself is in the log before it runs.
        self.assertEqual(tail, "search depth set to 3.\nWhite(1): log -2 out/tail.txt\n")
        self.assertIn("unable to open adir for write.\n", out)


if __name__ == "__main__":
    unittest.main()
