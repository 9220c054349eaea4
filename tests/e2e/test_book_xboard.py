"""The program plays from a book it created, under a real front end: a book built from the TWIC file,
then one game under Debian's xboard (headless) against a Debian engine. The game must end with a
result and replay legally, and the program's log must show book moves it played."""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from test_game import pgn_replay
from test_xboard import OPPONENTS, XBOARD, games_of
from tolvak_driver import binary_path

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = os.environ.get("TOLVAK_SHARED_DATA") or os.path.join(HERE, "..", "..", "..", "shared", "data")
TWIC = os.path.join(SHARED, "pgn", "twic0920.pgn")


class XboardBookGame(unittest.TestCase):
    def test_plays_from_its_own_book_under_xboard(self):
        missing = [p for p in (XBOARD, shutil.which("xvfb-run"), shutil.which("xauth")) if not p or not os.path.exists(p)]
        opponent = next((p for p in OPPONENTS if os.path.exists(p)), None)
        if missing or not opponent:
            self.fail("xboard, xvfb-run, xauth and sjeng or hoichess are needed (tools/setup.sh installs them)")
        if not os.path.exists(TWIC):
            self.fail("shared test data missing: %s" % TWIC)
        with tempfile.TemporaryDirectory(prefix="tolvak-xboard-book-") as d:
            env = {k: v for k, v in os.environ.items() if not k.startswith("TOLVAK_")}
            env.update({"TOLVAK_LOG_PATH": d, "TOLVAK_BOOK_PATH": d, "TOLVAK_RC_PATH": d, "TOLVAK_TB_PATH": d})
            made = subprocess.run([binary_path()], cwd=d, env=env, input="book.bin create %s 16\nquit\n" % TWIC,
                                  capture_output=True, text=True, timeout=60)
            self.assertIn("book contains", made.stdout)
            for name in glob.glob(os.path.join(d, "log.*")) + glob.glob(os.path.join(d, "game.*")):
                os.remove(name)
            command = ["timeout", "-k", "5", "80", "xvfb-run", "-a", XBOARD, "-noGUI", "-fcp", binary_path(),
                       "-scp", opponent, "-mg", "1", "-tc", "0:10", "-inc", "0.1", "-xponder", "-sgf", "games.pgn",
                       "-saveSettingsOnExit", "false", "-xexit"]
            run = subprocess.run(command, cwd=d, env=env, capture_output=True, text=True, timeout=100)
            pgn_path = os.path.join(d, "games.pgn")
            self.assertTrue(os.path.exists(pgn_path), "no PGN; xboard said:\n%s\n%s" % (run.stdout, run.stderr))
            with open(pgn_path, errors="replace") as f:
                pgn = f.read()
            games = games_of(pgn)
            self.assertEqual(len(games), 1, pgn)
            tags, moves = games[0]
            self.assertIn(tags.get("Result"), ("1-0", "0-1", "1/2-1/2"), pgn)
            failure, _ = pgn_replay(moves, tags.get("FEN"))
            self.assertIsNone(failure, "game does not replay: %s" % moves)
            log = ""
            for name in sorted(glob.glob(os.path.join(d, "log.*"))):
                with open(name, errors="replace") as f:
                    log += f.read()
            played = re.findall(r"book   0\.0s\s+\d+%\s+(\S+)", log)
            self.assertTrue(played, "no book move in the log:\n%s" % log[:3000])
            self.assertIn(played[0].rstrip("!?="), moves[:2])


if __name__ == "__main__":
    unittest.main()
