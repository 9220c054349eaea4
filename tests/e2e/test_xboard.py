"""A real front end: Debian's xboard, headless under Xvfb, plays two short games between tolvak and a
Debian engine (sjeng, else hoichess). Both games must end with a result, the saved PGN must replay
legally through pgn-extract, and xboard's debug file must show no illegal move and no protocol error."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from test_game import pgn_replay
from tolvak_driver import binary_path

XBOARD = "/usr/games/xboard"
OPPONENTS = ["/usr/games/sjeng", "/usr/games/hoichess"]


def games_of(pgn):
    """(tags, SAN moves) of each game of a PGN text."""
    games = []
    for block in re.split(r"\n(?=\[Event )", pgn.strip()):
        tags = dict(re.findall(r'^\[(\w+) "([^"]*)"\]$', block, re.MULTILINE))
        body = "\n".join(l for l in block.splitlines() if not l.startswith("["))
        body = re.sub(r"\{[^}]*\}", " ", body)
        body = re.sub(r"\([^)]*\)", " ", body)
        words = [w for w in body.split() if not re.fullmatch(r"\d+\.+|\.\.\.|1-0|0-1|1/2-1/2|\*", w)]
        words = [re.sub(r"^\d+\.+", "", w) for w in words]
        games.append((tags, [w for w in words if w]))
    return games


class XboardMatch(unittest.TestCase):
    def test_two_games_against_a_debian_engine(self):
        missing = [p for p in (XBOARD, shutil.which("xvfb-run"), shutil.which("xauth")) if not p or not os.path.exists(p)]
        opponent = next((p for p in OPPONENTS if os.path.exists(p)), None)
        if missing or not opponent:
            self.fail("xboard, xvfb-run, xauth and sjeng or hoichess are needed (tools/setup.sh installs them)")
        with tempfile.TemporaryDirectory(prefix="tolvak-xboard-") as d:
            env = {k: v for k, v in os.environ.items() if not k.startswith("TOLVAK_")}
            env.update({"TOLVAK_LOG_PATH": d, "TOLVAK_BOOK_PATH": d, "TOLVAK_RC_PATH": d, "TOLVAK_TB_PATH": d})
            command = ["timeout", "-k", "5", "110", "xvfb-run", "-a", XBOARD, "-noGUI", "-fcp", binary_path(),
                       "-scp", opponent, "-mg", "2", "-tc", "0:10", "-inc", "0.1", "-xponder", "-sgf", "games.pgn",
                       "-saveSettingsOnExit", "false", "-xexit", "-debug", "-nameOfDebugFile", "xboard.debug"]
            run = subprocess.run(command, cwd=d, env=env, capture_output=True, text=True, timeout=130)
            debug_path = os.path.join(d, "xboard.debug")
            debug = ""
            if os.path.exists(debug_path):
                with open(debug_path, errors="replace") as f:
                    debug = f.read()
            pgn_path = os.path.join(d, "games.pgn")
            self.assertTrue(os.path.exists(pgn_path), "no PGN; xboard said:\n%s\n%s" % (run.stdout, run.stderr))
            with open(pgn_path, errors="replace") as f:
                pgn = f.read()
            games = games_of(pgn)
            self.assertEqual(len(games), 2, pgn)
            for tags, moves in games:
                self.assertIn(tags.get("Result"), ("1-0", "0-1", "1/2-1/2"), pgn)
                self.assertTrue(any(tags.get(side, "").startswith("Tolvak") for side in ("White", "Black")))
                self.assertGreater(len(moves), 0)
                failure, _ = pgn_replay(moves, tags.get("FEN"))
                self.assertIsNone(failure, "game does not replay: %s" % moves)
            # What the engine said, and what xboard made of it.
            engine_lines = re.findall(r"^\d+ <first : (.*)$", debug, re.MULTILINE)
            engine_lines += re.findall(r"^\d+ <second : (.*)$", debug, re.MULTILINE)
            self.assertTrue(engine_lines, "empty debug file")
            bad = [l for l in engine_lines if re.match(r"(Illegal move|Error|ERROR)", l)]
            self.assertEqual(bad, [], "engine errors in xboard.debug")
            for text in ("Illegal move", "IllegalMove", "Forfeit", "False draw claim", "False win claim",
                         "False illegal-move claim", "Illegal hint move"):
                self.assertNotIn(text, debug)
            self.assertNotIn("xboard: Error", run.stderr)
            # The engine's own logs: no failed position check or other error on the way.
            for name in sorted(os.listdir(d)):
                if re.fullmatch(r"log\.\d{3}", name):
                    with open(os.path.join(d, name), errors="replace") as f:
                        errors = [l for l in f if l.startswith("ERROR")]
                    self.assertEqual(errors, [], name)


if __name__ == "__main__":
    unittest.main()
