"""Input: line splitting, incomplete lines, "input" files, over-long lines, the command loop."""

import os
import re
import unittest

from tolvak_driver import Terminal, Tolvak, run_lines

# A word that is no command is read as a move; the reader says why it is none.
ILLEGAL = r"Illegal move[^:\n]*: "


class InputTest(unittest.TestCase):
    def test_cr_lf_lines_and_log_echo(self):
        with Tolvak() as t:
            t.start()
            t.send_raw("foo\r\nbar\n")
            t.expect(ILLEGAL + re.escape("foo\n"))
            t.expect(ILLEGAL + re.escape("bar\n"))
            code, _ = t.close()
            self.assertEqual(code, 0)
            # The carriage return became a blank; the log echoes every line with the prompt.
            self.assertRegex(t.log_text(), "White\\(1\\): foo \n" + ILLEGAL + "foo\nWhite\\(1\\): bar\n" + ILLEGAL + "bar\n")

    def test_nul_bytes_are_dropped_and_lose_no_line(self):
        with Tolvak() as t:
            t.start()
            t.send_raw("ab\0c\nsecond\n\0\0third\n")
            t.expect(ILLEGAL + re.escape("abc\n"))
            t.expect(ILLEGAL + re.escape("second\n"))
            t.expect(ILLEGAL + re.escape("third\n"))
            code, _ = t.close()
            self.assertEqual(code, 0)

    def test_incomplete_last_line_is_never_run(self):
        with Tolvak() as t:
            t.start()
            t.send_raw("abc\nxyz")
            t.expect(ILLEGAL + "abc")
            code, out = t.close()
        self.assertEqual(code, 0)
        self.assertNotIn("xyz", out)

    def test_input_file_then_back_to_standard_input(self):
        with Tolvak() as t:
            t.write_file("cmds.txt", "qqq1\n# comment\nexit\nnever run\n")
            t.start()
            t.send("input cmds.txt")
            t.expect(ILLEGAL + "qqq1\n")
            t.send("qqq2")
            t.expect(ILLEGAL + "qqq2\n")
            code, out = t.close()
        self.assertEqual(code, 0)
        self.assertNotIn("never run", out)

    def test_end_of_input_file_without_exit_returns_to_standard_input(self):
        with Tolvak() as t:
            t.write_file("cmds.txt", "qqq3\nlast line without newline")
            t.start()
            t.send("input cmds.txt")
            t.expect(ILLEGAL + re.escape("qqq3\n"))
            # The file's end used to end the program although standard input was still open.
            t.send("qqq4")
            t.expect(ILLEGAL + re.escape("qqq4\n"))
            code, out = t.close()
        self.assertEqual(code, 0)
        self.assertNotIn("last line", out)

    def test_missing_input_file_and_usage(self):
        code, out = run_lines(["input", "input no-such-file", "after"])
        self.assertIn("usage:  input <filename>\n", out)
        self.assertIn("file does not exist.\n", out)
        self.assertRegex(out, ILLEGAL + re.escape("after\n"))

    def test_exit_at_the_console_only_drops_pending_input(self):
        # The three lines must arrive in one read: one write.
        with Tolvak() as t:
            t.start()
            t.send_raw("exit\ndropped\ndropped too\n")
            code, out = t.close()
        self.assertEqual(code, 0)
        self.assertNotIn("dropped", out)
        with Tolvak() as t:
            t.start()
            t.send("exit")
            t.expect(r"White\(1\): \nWhite\(1\): ")
            t.send("kept")
            t.expect(ILLEGAL + "kept\n")
            t.close()

    def test_over_long_line_without_newline_does_not_end_the_program(self):
        with Tolvak() as t:
            t.start()
            t.send_raw("y" * 5000)
            # A full buffer is cut and taken as a line (the first word is cut at 127 characters).
            t.expect(ILLEGAL + "" + "y" * 127 + "\n")
            t.send_raw("\nstill here\n")
            t.expect(ILLEGAL + "still\n")
            code, out = t.close()
        self.assertEqual(code, 0)
        # Regression: the rest of the cut line ran as a second command.
        self.assertEqual(len(re.findall(ILLEGAL + "y", out)), 1, out)

    def test_tail_of_an_over_long_comment_never_runs(self):
        # Regression: after the cut at 4,351 characters, the rest of a "#" line ran as a command.
        tail = "!echo tail-ran"
        line = "#" + "c" * 4350 + tail
        with Tolvak() as t:
            t.write_file("cmds.txt", line + "\nafter-file\nexit\n")
            t.start()
            t.send_raw(line + "\n" + "after\n")
            t.expect(ILLEGAL + "after\n")
            t.send("input cmds.txt")
            t.expect(ILLEGAL + "after-file\n")
            code, out = t.close()
        self.assertEqual(code, 0)
        self.assertNotIn("tail-ran", out)
        self.assertNotRegex(out, ILLEGAL + "c")

    def test_directory_as_input_file(self):
        # Regression: "input <directory>" ended the program ("input I/O stream is unreadable").
        with Tolvak() as t:
            os.makedirs(t.path("somedir"))
            t.start()
            t.send("input somedir")
            t.expect("file does not exist.\n")
            t.send("input /dev/null/x")
            t.expect("file does not exist.\n")
            t.send("after")
            t.expect(ILLEGAL + "after\n")
            code, out = t.close()
        self.assertEqual(code, 0)
        self.assertNotIn("unreadable", out)

    def test_directory_as_start_up_file(self):
        with Tolvak() as t:
            os.makedirs(t.path("rc", "tolvak.rc"))
            t.start()
            t.send("after")
            t.expect(ILLEGAL + "after\n")
            code, out = t.close()
        self.assertEqual(code, 0)
        self.assertNotIn("unreadable", out)

    def test_input_from_a_file_drops_the_rest_of_that_file(self):
        # Regression: the lines already read from the file being left ran before the new file's lines.
        with Tolvak() as t:
            t.write_file("a.txt", "from-a-1\ninput b.txt\nfrom-a-2\nfrom-a-3\n")
            t.write_file("b.txt", "from-b\nexit\n")
            t.start()
            # Lines typed ahead on standard input are kept; they wait until the files are done.
            t.send_raw("input a.txt\ntyped-ahead\n")
            t.expect(ILLEGAL + "from-a-1\n")
            t.expect(ILLEGAL + "from-b\n")
            t.expect(ILLEGAL + "typed-ahead\n")
            t.send("back")
            t.expect(ILLEGAL + "back\n")
            code, out = t.close()
        self.assertEqual(code, 0)
        self.assertNotIn("from-a-2", out)
        self.assertNotIn("from-a-3", out)


class CommandTest(unittest.TestCase):
    def test_rows_not_built_and_shortest_forms(self):
        code, out = run_lines(["w hello", "whit", "ha", "sd 5", "bl", "ed", "st 5", "s"])
        self.assertEqual(code, 0)
        # "whit" and "ha" reach "white" and "hard", which are built ("hard" answers).
        self.assertIn("pondering enabled.\n", out)
        # "s" is the shortest form of "smpgroup"; without a number it answers with its usage.
        self.assertIn("usage:  smpgroup <threads>\n", out)
        self.assertIn("usage:  whisper <level>\n", out)
        # "sd" and "st" are built: their shortest forms reach their own rows.
        self.assertIn("search depth set to 5.\n", out)
        self.assertIn("search time set to 5.00.\n", out)
        self.assertRegex(out, ILLEGAL + re.escape("bl\n"))
        self.assertRegex(out, ILLEGAL + re.escape("ed\n"))

    def test_comments_blank_lines_and_shell_escape(self):
        code, out = run_lines(["# a comment", "", "   ", "!echo shell-escape-ran"])
        self.assertEqual(code, 0)
        self.assertIn("shell-escape-ran\n", out)
        self.assertNotIn("Illegal move", out)

    def test_position_line_without_setboard_reaches_its_hook(self):
        code, out = run_lines(["ponder off", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "savepos"])
        self.assertIn("setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n", out)


class ConsoleTest(unittest.TestCase):
    def test_terminal_prompt_answers_and_end_of_input(self):
        # Standard input and output on a terminal: the prompt shows, lines are answered, Ctrl-D ends.
        with Tolvak() as t, Terminal(t) as term:
            term.expect(r"White\(1\): ")
            term.send("w hello\n")
            term.expect(r"usage:  whisper <level>")
            term.send("\x04")
            self.assertEqual(term.wait(), 0)


if __name__ == "__main__":
    unittest.main()
