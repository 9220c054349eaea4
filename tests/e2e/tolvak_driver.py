"""Drives the real tolvak binary for end-to-end tests (Python 3 standard library only).

Each Tolvak instance runs the program in a fresh temporary directory, which is also its working
directory, with its directories pointed inside it:

    <dir>/log   TOLVAK_LOG_PATH   (log.NNN and game.NNN appear here)
    <dir>/book  TOLVAK_BOOK_PATH
    <dir>/rc    TOLVAK_RC_PATH    (tolvak.rc is written here when rc_text is given)
    <dir>/tb    TOLVAK_TB_PATH

The binary is $TOLVAK_BIN (CTest sets it), else build/tolvak of this checkout. Output (standard output
and standard error together) is collected by a reader thread, so writing and waiting never deadlock.

    with Tolvak() as t:
        t.start(args=["log=off"], rc_text="echo hi\\n", env={"TOLVAK_XBOARD": "1"})
        t.send("new")
        m = t.expect(r"Illegal move: (\\S+)", timeout=5)   # re.Match; raises AssertionError on timeout
        code, output = t.close()                         # closes input, waits for the exit
        log = t.log_text()                               # newest log.NNN; t.history_text() likewise

expect() searches the output that has not been matched yet and moves past its match, so a sequence of
expect() calls checks the order of the lines. output() is everything so far. For a quick run of a fixed
script: code, output = run_lines(["cmd1", "cmd2"], args=..., rc_text=...). For the console, Terminal runs
a Tolvak instance's program on a pseudo-terminal (see its description).
"""

import os
import re
import select
import shutil
import subprocess
import tempfile
import threading
import time

_HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_TIMEOUT = 10.0


def binary_path():
    return os.path.abspath(os.environ.get("TOLVAK_BIN") or os.path.join(_HERE, "..", "..", "build", "tolvak"))


class Tolvak:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="tolvak-e2e-")
        self.log_dir = os.path.join(self.dir, "log")
        self.book_dir = os.path.join(self.dir, "book")
        self.rc_dir = os.path.join(self.dir, "rc")
        self.tb_dir = os.path.join(self.dir, "tb")
        for d in (self.log_dir, self.book_dir, self.rc_dir, self.tb_dir):
            os.makedirs(d)
        self.proc = None
        self._data = bytearray()
        self._cursor = 0
        self._eof = False
        self._cond = threading.Condition()
        self._reader = None

    # --- life cycle -------------------------------------------------------------------------------

    def start(self, args=(), rc_text=None, env=None):
        """Starts the program. args: its command-line arguments; rc_text: contents of tolvak.rc;
        env: variables to add or (with value None) remove, applied after the four directories."""
        if rc_text is not None:
            self.write_file(os.path.join("rc", "tolvak.rc"), rc_text)
        self.proc = subprocess.Popen([binary_path(), *args], cwd=self.dir, env=self.environment(env),
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, bufsize=0)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        return self

    def environment(self, env=None):
        """The program's environment: the caller's without its TOLVAK_* settings, the four directories,
        then env (a value None removes the variable)."""
        environment = {k: v for k, v in os.environ.items() if not k.startswith("TOLVAK_")}
        environment.update({
            "TOLVAK_LOG_PATH": self.log_dir,
            "TOLVAK_BOOK_PATH": self.book_dir,
            "TOLVAK_RC_PATH": self.rc_dir,
            "TOLVAK_TB_PATH": self.tb_dir,
        })
        for key, value in (env or {}).items():
            if value is None:
                environment.pop(key, None)
            else:
                environment[key] = value
        return environment

    def _read(self):
        fd = self.proc.stdout.fileno()
        while True:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                chunk = b""
            with self._cond:
                if not chunk:
                    self._eof = True
                    self._cond.notify_all()
                    return
                self._data.extend(chunk)
                self._cond.notify_all()

    def send(self, line):
        """Writes one line (a newline is added)."""
        self.send_raw(line + "\n")

    def send_raw(self, data):
        """Writes text or bytes exactly as given."""
        if isinstance(data, str):
            data = data.encode()
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def close(self, timeout=DEFAULT_TIMEOUT):
        """Closes the program's input and waits for it to end: (exit code, all output)."""
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        return self.wait(timeout)

    def wait(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end by itself: (exit code, all output)."""
        try:
            code = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise AssertionError("tolvak did not exit within %.1f s; output:\n%s" % (timeout, self.output()))
        self._reader.join(timeout)
        return code, self.output()

    def cleanup(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for stream in (self.proc.stdin, self.proc.stdout) if self.proc else ():
            try:
                stream.close()
            except (OSError, ValueError):
                pass
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.cleanup()
        return False

    # --- output ----------------------------------------------------------------------------------

    def output(self):
        with self._cond:
            return self._data.decode(errors="replace")

    def expect(self, pattern, timeout=DEFAULT_TIMEOUT):
        """Waits until pattern (a regular expression, searched with re.MULTILINE) appears in the output
        after the previous match; returns the re.Match. Raises AssertionError on timeout or exit."""
        regex = re.compile(pattern, re.MULTILINE)
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                text = self._data.decode(errors="replace")
                match = regex.search(text, self._cursor)
                if match:
                    self._cursor = match.end()
                    return match
                left = deadline - time.monotonic()
                if left <= 0 or self._eof:
                    why = "exit" if self._eof else "timeout"
                    raise AssertionError("%s before %r; unmatched output:\n%s" % (why, pattern, text[self._cursor:]))
                self._cond.wait(left)

    # --- files -----------------------------------------------------------------------------------

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def write_file(self, name, text):
        """Writes a file relative to the temporary directory (the program's working directory)."""
        full = self.path(name)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(text.encode() if isinstance(text, str) else text)
        return full

    def _numbered(self, stem, number):
        if number is None:
            numbers = sorted(int(n.split(".")[1]) for n in os.listdir(self.log_dir)
                             if re.fullmatch(stem + r"\.\d{3}", n))
            if not numbers:
                raise AssertionError("no %s.NNN file in %s" % (stem, self.log_dir))
            number = numbers[-1]
        with open(os.path.join(self.log_dir, "%s.%03d" % (stem, number)), "rb") as f:
            return f.read().decode(errors="replace")

    def log_text(self, number=None):
        """Text of log.NNN (the highest number when none is given)."""
        return self._numbered("log", number)

    def history_text(self, number=None):
        """Text of game.NNN (the highest number when none is given)."""
        return self._numbered("game", number)

    def log_files(self):
        return sorted(os.listdir(self.log_dir))


class Passage(str):
    """Terminal.expect's answer: the output from the end of the previous match to the end of this one;
    .match is the re.Match (searched in the whole output)."""

    def __new__(cls, text, match):
        passage = super().__new__(cls, text)
        passage.match = match
        return passage


class Terminal:
    """The program of a Tolvak instance (its directories, environment and working directory) on a
    pseudo-terminal, as a user at the console sees it:

        with Tolvak() as t, Terminal(t, args=["log=off"]) as term:
            term.expect(r"White\\(1\\): ")
            term.send("help\\n")                           # text as typed, newlines included
            page = term.expect(r"<return> for more")      # the output since the previous match
            term.drain(0.5)                               # reads what comes within 0.5 s
            code = term.wait()                            # exit code, None while it still runs

    Leaving the with block (or close()) kills a program that still runs."""

    def __init__(self, t, args=(), env=None, timeout=DEFAULT_TIMEOUT):
        self.timeout = timeout
        master, slave = os.openpty()
        try:
            self.proc = subprocess.Popen([binary_path(), *args], cwd=t.dir, env=t.environment(env), stdin=slave,
                                         stdout=slave, stderr=slave, close_fds=True)
        except BaseException:
            os.close(master)
            raise
        finally:
            os.close(slave)
        self.master = master
        self.seen = bytearray()
        self.cursor = 0
        self.ended = False

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def output(self):
        """Everything the program wrote so far."""
        return self.seen.decode(errors="replace")

    def _read(self, seconds):
        """Reads what arrives within seconds; False once the terminal has no more output."""
        if self.ended:
            return False
        if select.select([self.master], [], [], max(0.0, seconds))[0]:
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                chunk = b""
            if not chunk:
                self.ended = True
                return False
            self.seen.extend(chunk)
        return True

    def expect(self, pattern, timeout=None):
        """Waits until pattern (a regular expression, re.MULTILINE) appears after the previous match and
        moves past it; returns the Passage. Raises AssertionError on timeout or end of output."""
        regex = re.compile(pattern, re.MULTILINE)
        deadline = time.monotonic() + (self.timeout if timeout is None else timeout)
        while True:
            text = self.output()
            match = regex.search(text, self.cursor)
            if match:
                start, self.cursor = self.cursor, match.end()
                return Passage(text[start:match.end()], match)
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no %r in %r" % (pattern, text[self.cursor:]))
            if not self._read(left):
                raise AssertionError("exit before %r in %r" % (pattern, text[self.cursor:]))

    def drain(self, seconds):
        """Reads the output that comes within seconds (for checking what does not come)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if not self._read(deadline - time.monotonic()):
                break

    def send(self, text):
        """Types text or bytes exactly as given."""
        os.write(self.master, text.encode() if isinstance(text, str) else text)

    def wait(self, timeout=None):
        """Waits for the program to end, reading its output meanwhile so it never blocks on a full
        terminal: the exit code, None if it still runs."""
        deadline = time.monotonic() + (self.timeout if timeout is None else timeout)
        while self.proc.poll() is None and time.monotonic() < deadline:
            if not self._read(min(0.1, deadline - time.monotonic())):
                # No more output: the program has closed the terminal; wait for its exit alone.
                try:
                    self.proc.wait(max(0.0, deadline - time.monotonic()))
                except subprocess.TimeoutExpired:
                    pass
        return self.proc.poll()

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.master is not None:
            os.close(self.master)
            self.master = None


def run_lines(lines, args=(), rc_text=None, env=None, timeout=DEFAULT_TIMEOUT):
    """Starts the program, sends the lines, closes its input: (exit code, output)."""
    with Tolvak() as t:
        t.start(args=args, rc_text=rc_text, env=env)
        for line in lines:
            t.send(line)
        return t.close(timeout)
