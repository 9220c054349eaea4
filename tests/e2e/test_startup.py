"""Start-up: environment, the two passes over arguments and the start-up file, numbered files."""

import os
import re
import select
import subprocess
import time
import unittest

from tolvak_driver import Tolvak, binary_path, run_lines

EPD_LINE = "EPD Kit revision date: 1996.04.21\n"
# The first allocation of the main thread's search blocks reports the machine (a one-node machine here).
SMP_LINES = "\nInitializing multiple threads.\nSystem is SMP, not NUMA.\n"
BANNER = "\nTolvak v23.3 QZ (ZK ltd edition) (1 cpu)\n\n"

# A word that is no command is read as a move; the reader says why it is none.
ILLEGAL = r"Illegal move[^:\n]*: "


def book_lines(t):
    """What start-up says when the book directory holds no book."""
    return ("unable to open book file [%s/book.bin].\nbook is disabled\n"
            "unable to open book file [%s/books.bin].\n" % (t.book_dir, t.book_dir))


def arg_error(text):
    return 'ERROR "%s" is unknown command-line option\n' % text


def rc_error(text):
    return 'ERROR "%s" is unknown rc-file option\n' % text


class StartupTest(unittest.TestCase):
    def test_plain_start_and_end_of_input(self):
        with Tolvak() as t:
            t.start()
            code, out = t.close()
            self.assertEqual(code, 0)
            self.assertEqual(out, EPD_LINE + book_lines(t) + SMP_LINES + BANNER + "White(1): ")

    def test_two_pass_order_of_arguments_and_start_up_file(self):
        # Pass 1 runs arguments with "path" or "log" and rc lines with "path", before initialisation (the
        # EPD line); pass 2 runs the other arguments (a "log" one again, never a bare "c"), then the
        # remaining rc lines.
        rc = "ypath1\nzzz2\nexit\nzzz3\n"
        with Tolvak() as t:
            t.start(args=["xlogx", "qqq", "c", "apath"], rc_text=rc)
            code, out = t.close()
            books = book_lines(t)
        self.assertEqual(code, 0)
        expected = (arg_error("xlogx") + arg_error("apath") + rc_error("ypath1") + EPD_LINE + books + SMP_LINES +
                    arg_error("xlogx") + arg_error("qqq") + rc_error("zzz2") + BANNER + "White(1): ")
        # "exit" in the start-up file prints a blank line (general message) and ends the second pass.
        expected = expected.replace(rc_error("zzz2"), rc_error("zzz2") + "\n")
        self.assertEqual(out, expected)
        self.assertNotIn("zzz3", out)

    def test_environment_directories_and_protocol_hint(self):
        with Tolvak() as t:
            other_rc = t.path("elsewhere")
            os.makedirs(other_rc)
            t.write_file("elsewhere/tolvak.rc", "fromrc\n")
            t.start(env={"TOLVAK_RC_PATH": other_rc, "TOLVAK_XBOARD": ""})
            code, out = t.close()
            self.assertEqual(code, 0)
            self.assertTrue(out.startswith("feature done=0\n" + EPD_LINE), out)
            self.assertIn(rc_error("fromrc"), out)
            self.assertEqual(t.log_files(), ["game.001", "log.001"])
            # The log has every Print message, the banner among them, and every input line.
            self.assertIn("Tolvak v23.3 QZ (ZK ltd edition) (1 cpu)", t.log_text())

    def test_log_directory_from_environment_argument_and_start_up_file(self):
        # All three run before the log is opened; the later one wins: environment, argument, rc file.
        with Tolvak() as t:
            for d in ("from_arg", "from_rc"):
                os.makedirs(t.path(d))
            t.start(args=["logpath=" + t.path("from_arg")])
            t.close()
            self.assertEqual(sorted(os.listdir(t.path("from_arg"))), ["game.001", "log.001"])
            self.assertEqual(t.log_files(), [])
        with Tolvak() as t:
            for d in ("from_arg", "from_rc"):
                os.makedirs(t.path(d))
            t.start(args=["logpath=" + t.path("from_arg")], rc_text="logpath " + t.path("from_rc") + "\n")
            code, out = t.close()
            self.assertEqual(code, 0)
            self.assertNotIn("ERROR", out)
            self.assertEqual(sorted(os.listdir(t.path("from_rc"))), ["game.001", "log.001"])
            self.assertEqual(os.listdir(t.path("from_arg")), [])

    def test_first_argument_xboard_sends_feature_done_0(self):
        code, out = run_lines([], args=["xboard"])
        self.assertTrue(out.startswith("feature done=0\n"), out)

    def test_log_numbering_takes_the_first_free_number(self):
        with Tolvak() as t:
            for n in range(1, 5):
                t.write_file("log/log.%03d" % n, "old %d\n" % n)
            t.start()
            t.send("hello")
            t.close()
            self.assertEqual(t.log_files(), ["game.005", "log.001", "log.002", "log.003", "log.004", "log.005"])
            self.assertIn("White(1): hello\n", t.log_text(5))
            self.assertEqual(t.log_text(2), "old 2\n")

    def test_existing_files_are_never_truncated(self):
        with Tolvak() as t:
            t.write_file("log/log.001", "old log\n")
            t.write_file("log/game.002", "precious\n")
            t.start()
            t.send("hello")
            t.close()
            self.assertEqual(t.log_files(), ["game.002", "game.003", "log.001", "log.003"])
            self.assertEqual(t.history_text(2), "precious\n")
            self.assertIn("White(1): hello\n", t.log_text(3))
        with Tolvak() as t:
            for n in range(1, 1000):
                t.write_file("log/%s.%03d" % ("log" if n % 2 else "game", n), "kept\n")
            t.start()
            code, out = t.wait()
            self.assertEqual(code, 1)
            self.assertIn("ERROR, no free log number (001 to 999) in %s\n" % t.log_dir, out)
            self.assertTrue(all(t._numbered(stem, n) == "kept\n"
                                for n, stem in ((1, "log"), (2, "game"), (999, "log"))))

    def test_history_file_that_cannot_be_opened_ends_the_program(self):
        with Tolvak() as t:
            missing = t.path("no", "such", "dir")
            t.start(env={"TOLVAK_LOG_PATH": missing})
            code, out = t.wait()
        self.assertEqual(code, 1)
        self.assertTrue(out.endswith("ERROR, unable to open game history file, exiting\n"), out)
        # The message names where the file was to be.
        self.assertIn(missing + "/game.001", out)

    def test_path_commands(self):
        with Tolvak() as t:
            # On the command line, before the log exists: silent.
            t.start(args=["bookpath=" + t.book_dir])
            t.send("bookpath /elsewhere")
            t.expect(re.escape("ERROR -- this must be used on command line only\n"))
            t.send("tbpath (a/tb3;b/tb4)")
            t.send("tbpath (c/tb3")
            t.expect(re.escape("ERROR multiple paths must be enclosed in ( and )\n"))
            t.send("logpath")
            t.expect(re.escape("ERROR -- this must be used on command line only\n"))
            t.expect(re.escape("usage:  bookpath|perspath|logpath|tbpath <path>\n"))
            t.send("tb")
            t.expect(re.escape("usage:  bookpath|perspath|logpath|tbpath <path>\n"))
            code, out = t.close()
        self.assertEqual(code, 0)
        self.assertEqual(out.count("ERROR -- this must"), 2, out)  # "tbpath" never says it

    def test_over_long_argument_is_cut_to_the_command_line_buffer(self):
        argument = "log" + "x" * 6000
        code, out = run_lines([], args=[argument])
        self.assertEqual(code, 0)
        self.assertEqual(out.count(arg_error("log" + "x" * 4348)), 2, out[:200])

    def test_start_up_file_without_final_newline(self):
        # The incomplete last line is never run, and it must not be glued to the next line read.
        code, out = run_lines(["after"], rc_text="zzz1\nzzz2")
        self.assertEqual(code, 0)
        self.assertIn(rc_error("zzz1"), out)
        self.assertNotIn("zzz2", out)
        self.assertRegex(out, ILLEGAL + re.escape("after\n"))

    def test_personality_file_in_the_working_directory_is_announced(self):
        with Tolvak() as t:
            t.write_file("tolvak.tpf", "exit\n")
            t.start()
            code, out = t.close()
        self.assertIn('using default personality file "tolvak.tpf"\n', out)

    def test_personality_file_runs_no_other_command(self):
        # The personality file runs before the protocol is known: a command file named in it must not
        # run, also when a front end sends "xboard" first.
        for first in ([], ["xboard", "protover 2"]):
            with self.subTest(first=first), Tolvak() as t:
                t.write_file("tolvak.tpf", "input x.txt\npersonality 38 400\nexit\n")
                t.write_file("x.txt", "!touch ran\nexit\n")
                t.start()
                for line in first:
                    t.send(line)
                t.send("personality list")
                t.expect(r"38  pawn can promote\s+400\n")
                code, out = t.close()
                self.assertEqual(code, 0)
                self.assertFalse(os.path.exists(t.path("ran")), "a shell command named in the file ran")
                self.assertIn('ERROR.  "input x.txt" is no personality setting, skipped in personality file tolvak.tpf\n',
                              out)


class BrokenPipeTest(unittest.TestCase):
    def test_closed_output_pipe_does_not_kill_the_program(self):
        with Tolvak() as t:
            # Only this test's own directories: nothing of the caller's TOLVAK_* settings.
            env = {k: v for k, v in os.environ.items() if not k.startswith("TOLVAK_")}
            env.update(TOLVAK_LOG_PATH=t.log_dir, TOLVAK_RC_PATH=t.rc_dir, TOLVAK_BOOK_PATH=t.dir,
                       TOLVAK_TB_PATH=t.dir)
            proc = subprocess.Popen([binary_path()], cwd=t.dir, env=env, stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE)
            try:
                # The first line shows the program is up; read it with a deadline.
                first, head, deadline = EPD_LINE.encode(), b"", time.monotonic() + 10
                while len(head) < len(first) and time.monotonic() < deadline:
                    if select.select([proc.stdout], [], [], max(0.0, deadline - time.monotonic()))[0]:
                        chunk = os.read(proc.stdout.fileno(), len(first) - len(head))
                        if not chunk:
                            break
                        head += chunk
                self.assertEqual(head, first)
                proc.stdout.close()  # the front end is gone
                proc.stdin.write(b"one\ntwo\nthree\n")
                proc.stdin.close()
                code = proc.wait(10)
            finally:
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()
            self.assertEqual(code, 0)
            # Everything still reached the log.
            self.assertRegex(t.log_text(), ILLEGAL + re.escape("three"))


if __name__ == "__main__":
    unittest.main()
