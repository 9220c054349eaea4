"""One analysis session under the real xboard front end (Debian's xboard 4.9 on an Xvfb display): xboard
starts the engine in its Analysis mode from a position file, and its debug file shows the protocol
dialogue: the handshake, "analyze", and the engine's thinking lines as xboard received them. Skipped when
xboard or Xvfb is not installed (tools/setup.sh installs both)."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from tolvak_driver import binary_path

XBOARD = shutil.which("xboard") or "/usr/games/xboard"
XVFB = shutil.which("Xvfb") or "/usr/bin/Xvfb"
FEN = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"


def stop(proc, timeout=5):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


@unittest.skipUnless(os.path.exists(XBOARD) and os.path.exists(XVFB), "xboard or Xvfb not installed")
class XboardAnalysisTest(unittest.TestCase):
    def test_analysis_mode_under_xboard(self):
        work = tempfile.mkdtemp(prefix="tolvak-xboard-")
        xvfb = xboard = None
        try:
            with open(os.path.join(work, "pos.fen"), "w") as f:
                f.write(FEN + "\n")
            xvfb = subprocess.Popen([XVFB, "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            display = xvfb.stdout.readline().decode().strip()
            self.assertTrue(display.isdigit(), "Xvfb gave no display")
            env = {k: v for k, v in os.environ.items() if not k.startswith("TOLVAK_")}
            env.update(DISPLAY=":" + display, HOME=work, TOLVAK_LOG_PATH=work, TOLVAK_BOOK_PATH=work,
                       TOLVAK_RC_PATH=work, TOLVAK_TB_PATH=work)
            debug = os.path.join(work, "xboard.debug")
            xboard = subprocess.Popen([XBOARD, "-fcp", binary_path(), "-fd", work, "-lpf", "pos.fen",
                                       "-mode", "Analysis", "-debug", "-nameOfDebugFile", debug,
                                       "-saveSettingsOnExit", "false", "-xpopup", "-xexit"],
                                      cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            text = ""
            deadline = time.monotonic() + 30
            thinking = re.compile(r"^\d+ <first :\s+\d+\s+-?\d+\s+\d+\s+\d+\s+\S+", re.MULTILINE)
            while time.monotonic() < deadline and len(thinking.findall(text)) < 3:
                time.sleep(0.25)
                if os.path.exists(debug):
                    with open(debug, errors="replace") as f:
                        text = f.read()
            self.assertRegex(text, r">first : xboard\n")
            self.assertRegex(text, r"<first : feature .*done=1")
            self.assertRegex(text, r">first : setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -")
            self.assertRegex(text, r">first : analyze\n")
            self.assertRegex(text, r'<first : Analyze Mode: type "exit" to terminate\.')
            self.assertGreaterEqual(len(thinking.findall(text)), 3, text[-3000:])
        finally:
            for proc in (xboard, xvfb):
                if proc:
                    stop(proc)
            if xvfb:
                xvfb.stdout.close()
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
