"""Input while the program searches, ponders or analyses; command files between typed lines; what the
game loop does with a line that stopped its search; the opponent's clock around tool runs."""

import os
import re
import subprocess
import unittest

from tolvak_driver import Terminal, Tolvak, binary_path

# Every run is bounded; a program that waits for input it never reads is killed here.
RUN_TIMEOUT = 30.0
ILLEGAL = r"Illegal move[^:\n]*: "
# A move the program plays at the console (after the alarm character): side, number, then a move text.
PROGRAM_MOVE = r"^\a?(?:White|Black)\(\d+\): (?:[KQRBN]?[a-h]?[1-8]?x?[a-h][1-8](?:=[QRBN])?|O-O(?:-O)?)[+#]?$"
START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"


def run_script(t, text, from_file=False):
    """Runs the program on text given all at once (a pipe, or a regular file as standard input)."""
    if from_file:
        with open(t.write_file("stdin.txt", text), "rb") as stdin:
            proc = subprocess.run([binary_path()], cwd=t.dir, env=t.environment(), stdin=stdin,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=RUN_TIMEOUT)
    else:
        proc = subprocess.run([binary_path()], cwd=t.dir, env=t.environment(), input=text.encode(),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=RUN_TIMEOUT)
    return proc.returncode, proc.stdout.decode(errors="replace")


class PipedInputTest(unittest.TestCase):
    """A script on standard input runs every line in order and ends when it says so or runs out, also
    when the program ponders or analyses (which end only by input)."""

    # (name, script, {file: text}, start-up file, standard input is a regular file, patterns in order)
    ROWS = [
        ("depth six twice", "sd 6\ne4\nd4\nquit\n", {}, None, False,
         [PROGRAM_MOVE, PROGRAM_MOVE]),
        ("go then quit", "st 1\ngo\nquit\n", {}, None, False, [r"^White\(1\): [^\n]*\bsearch time set", PROGRAM_MOVE]),
        ("analysis left by exit", "ponder off\nanalyze\nexit\nquit\n", {}, None, False,
         [r"Analyze Mode", r"analyze complete\."]),
        # A short time per move keeps the reply quick whatever the clocks are.
        ("a move then quit", "e4\nquit\n", {}, "st 1\n", False, [PROGRAM_MOVE]),
        ("a move then the end of input", "e4\n", {}, "st 1\n", False, [PROGRAM_MOVE]),
        ("script from a regular file", "st 1\ne4\nd4\nquit\n", {}, None, True, [PROGRAM_MOVE, PROGRAM_MOVE]),
        ("test file, then more lines", "st 1\ntest one.epd\nsd 3\nquit\n",
         {"one.epd": START_FEN + " bm e4 d4 Nf3 c4; id \"one\";\n"}, None, False,
         [r"solution (?:in)?correct", r"search depth set to 3\."]),
        ("protocol analysis in batch mode", "xboard\nprotover 2\nbatch on\nanalyze\nexit\nquit\n", {}, None, False,
         [r"analyze complete\."]),
        ("protocol ping after a move in batch mode",
         "xboard\nprotover 2\nnew\nbatch on\nhard\nst 1\ne4\nping 3\nd4\nping 4\nquit\n", {}, None, False,
         [r"^move \S+", r"^pong 3$", r"^move \S+", r"^pong 4$"]),
        # A command file's lines come before the lines typed after "input", and its end hands back.
        ("command file first", "input c3.txt\nsd 5\n", {"c3.txt": "sd 2\nsd 7\n"}, None, False,
         [r"search depth set to 2\.", r"search depth set to 7\.", r"search depth set to 5\."]),
        ("command file, then quit", "input cmds.txt\nquit\n", {"cmds.txt": "sd 3\n"}, None, False,
         [r"search depth set to 3\."]),
    ]

    def test_scripts_run_in_order_and_end(self):
        for name, script, files, rc_text, from_file, patterns in self.ROWS:
            with self.subTest(name), Tolvak() as t:
                for file_name, text in files.items():
                    t.write_file(file_name, text)
                if rc_text is not None:
                    t.write_file(os.path.join("rc", "tolvak.rc"), rc_text)
                try:
                    code, out = run_script(t, script, from_file)
                except subprocess.TimeoutExpired:
                    self.fail("%s: no end within %.0f s" % (name, RUN_TIMEOUT))
                self.assertEqual(code, 0, out)
                position = 0
                for pattern in patterns:
                    match = re.compile(pattern, re.MULTILINE).search(out, position)
                    self.assertIsNotNone(match, "%s: no %r after position %d in:\n%s" % (name, pattern, position, out))
                    position = match.end()

    # (name, first part, output that shows the search runs, rest)
    LIVE_ROWS = [
        ("console ponder search", ["st 1", "e4"], r"\[pondering\]", "quit\n"),
        ("protocol ponder search in batch mode",
         ["xboard", "protover 2", "new", "batch on", "hard", "post", "st 1", "e4"], r"^Hint: ", "d4\nping 3\nquit\n"),
        ("protocol analysis in batch mode", ["xboard", "protover 2", "batch on", "analyze"], r"Analyze Mode",
         "exit\nping 5\nquit\n"),
    ]

    def test_searches_without_a_limit_read_piped_input(self):
        for name, first, running, rest in self.LIVE_ROWS:
            with self.subTest(name), Tolvak() as t:
                t.start()
                for line in first:
                    t.send(line)
                t.expect(running, timeout=RUN_TIMEOUT)
                t.send_raw(rest)
                code, out = t.wait(RUN_TIMEOUT)
                self.assertEqual(code, 0)
                for number in re.findall(r"ping (\d+)", rest):
                    self.assertRegex(out, r"(?m)^pong %s$" % number)

    def test_command_file_returns_to_standard_input(self):
        # The file has no "exit": its end hands back to the front end, which is still there.
        with Tolvak() as t:
            t.write_file("script.txt", "sd 2\nponder off\nping 1\n")
            t.start()
            t.send("xboard\nprotover 2\ninput script.txt")
            t.expect(r"^pong 1$")
            t.send("ping 9")
            t.expect(r"^pong 9$")
            code, _ = t.close()
        self.assertEqual(code, 0)

    def test_partial_typed_ahead_line_waits_whole(self):
        # One write whose first 2,048-byte read ends inside "ping 8": that part waits behind the file.
        with Tolvak() as t:
            t.write_file("script2.txt", "sd 2\nponder off\nping 6\nexit\n")
            t.start()
            head = "xboard\nprotover 2\ninput script2.txt\n" + "x" * 2000 + "\nping 7\nping 8\n"
            t.send_raw(head)
            t.expect(r"^pong 6$")
            t.expect(r"^pong 7$")
            t.expect(r"^pong 8$")
            code, out = t.close()
        self.assertEqual(code, 0)
        self.assertNotIn("pingsd", out)


class ConsoleTerminalTest(unittest.TestCase):
    def test_end_of_input_while_pondering_ends_the_program(self):
        with Tolvak() as t, Terminal(t, timeout=RUN_TIMEOUT) as term:
            term.expect(r"White\(1\): ")
            term.send("st 1\ne4\n")
            term.expect(r"\[pondering\]")
            term.send("\x04")
            self.assertEqual(term.wait(), 0, term.output())

    def test_force_during_the_own_search_replaces_the_move_and_plays_on(self):
        # "force d4" while the program thinks about its reply to e4: d4 stands in its place, no result is
        # declared, the aborted search's move is not played, and the program answers d4.
        with Tolvak() as t, Terminal(t, timeout=RUN_TIMEOUT) as term:
            term.expect(r"White\(1\): ")
            term.send("easy\nst 30\ne4\n")
            term.expect(r"time limit")
            term.send("force d4\n")
            # The search for the reply to d4; "?" makes it move at once.
            term.expect(r"time limit")
            term.send("?\n")
            term.expect(r"Black\(1\): \S+\r?\n")
            term.expect(r"White\(2\): ")
            term.send("savepos\n")
            fen = term.expect(r"setboard (\S+) w ").match.group(1)
            self.assertEqual(fen.split("/")[4], "3P4", fen)
            out = term.output()
            self.assertNotIn("stalemate", out)
            self.assertEqual(len(re.findall(r"(?m)^\a?Black\(1\): \S+\r?$", out)), 1, out)
            term.send("quit\n")
            self.assertEqual(term.wait(), 0)


class GameLoopTest(unittest.TestCase):
    def test_draw_claim_after_the_opponents_move_sets_the_draw_score(self):
        # The expected reply repeats the position a third time: the program claims the draw, and the
        # value of its move (what the kibitz line shows) is the draw score, not the ponder value.
        moves = "Kg8 Qd2 Kh8 Qd1 Kg8 Qd2 Kh8 Qd1 Kg8 Qd2".split()
        with Tolvak() as t:
            t.start()
            for line in ["xboard", "protover 2", "new", "st 1", "post", "force",
                         "setboard 7k/8/8/8/8/8/P7/3QK3 b - - 0 1", *moves, "ponder Kh8", "kibitz 2", "hard",
                         "playother"]:
                t.send(line)
            t.expect(r"^Hint: Kh8$", timeout=RUN_TIMEOUT)
            t.send("Kh8")
            t.expect(r"^1/2-1/2 \{Drawn by 3-fold repetition\}\n(?:.*\n)*?move \S+", timeout=RUN_TIMEOUT)
            value = t.expect(r"kibitz ply=\d+; eval=(\S+);", timeout=RUN_TIMEOUT).group(1)
            self.assertEqual(value, "+0.01")
            code, _ = t.close()
        self.assertEqual(code, 0)

    def test_tool_run_time_is_not_the_opponents(self):
        # A test run of one fixed-time search between moves: the opponent's move that follows used
        # none of that time.
        with Tolvak() as t:
            t.write_file("one.epd", START_FEN + " bm e4 d4 Nf3 c4; id \"one\";\n")
            code, out = run_script(t, "ponder off\nst 1\ntest one.epd\ne4\nquit\n")
        self.assertEqual(code, 0, out)
        used = re.search(r"^White\(1\): [^\n]*?\btime used:\s+([\d.]+)$", out, re.MULTILINE)
        self.assertIsNotNone(used, out)
        self.assertLess(float(used.group(1)), 0.5, out)


if __name__ == "__main__":
    unittest.main()
