"""Tablebases through the program: "egtb" registration messages and the piece-count rule on generated
three-man tables, every file-name form, first directory wins, the corrupted-length exit, "tbpath", and
the tablebase line (plain and compressed tables give the same lines)."""

import os
import re
import subprocess
import unittest

from tolvak_driver import Tolvak

FIXTURE = os.environ.get("TOLVAK_TB_FIXTURE") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "tests", "tolvak_tb_fixture")


def make_tables(directory, sides):
    """sides: (table, side, form) triples; form plain, wide, emd, us_emd, us_us, noedot, short."""
    os.makedirs(directory, exist_ok=True)
    args = [FIXTURE, directory]
    for table, side, form in sides:
        args += [table, str(side), form]
    subprocess.run(args, check=True, timeout=120)


ALL_PLAIN = [(t, s, "plain") for t in ("kqk", "krk", "kpk", "kbk", "knk") for s in (0, 1)]
ALL_COMPRESSED = [(t, s, "emd") for t in ("kqk", "krk", "kpk", "kbk", "knk") for s in (0, 1)]

POSITIONS = [
    "8/8/8/3k4/8/8/8/KQ6 w - - 0 1",
    "8/8/8/3k4/8/4P3/8/4K3 b - - 0 1",
    "8/8/4k3/8/8/8/8/R3K3 w - - 0 1",
    "8/8/8/8/2k5/8/4p3/6K1 w - - 0 1",
]


class TablebaseTest(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(FIXTURE):
            self.fail("table fixture writer missing: %s (build target tolvak_tb_fixture)" % FIXTURE)

    def run_engine(self, lines, setup=None):
        with Tolvak() as t:
            if setup:
                setup(t.tb_dir)
            t.start()
            for line in lines:
                t.send(line.replace("$TB", t.tb_dir))
            code, out = t.close(timeout=60)
            return code, out, t.tb_dir

    def test_registration_messages_and_piece_count(self):
        code, out, tb = self.run_engine(["egtb", "exit"], setup=lambda d: make_tables(d, ALL_PLAIN))
        self.assertEqual(code, 0)
        self.assertIn("EGTB access enabled\n", out)
        self.assertIn("using tbpath=%s\n" % tb, out)
        self.assertIn("3 piece tablebase files found\n", out)
        self.assertNotIn("of RAM used", out)  # plain files only

    def test_compressed_forms_report_memory(self):
        sides = [("kqk", 0, "emd"), ("kqk", 1, "us_emd"), ("krk", 0, "us_us"), ("krk", 1, "noedot")]
        code, out, _ = self.run_engine(["egtb", "exit"], setup=lambda d: make_tables(d, sides))
        self.assertEqual(code, 0)
        self.assertIn("3 piece tablebase files found\n", out)
        m = re.search(r"(\d+)kb of RAM used for TB indices and decompression tables\n", out)
        self.assertIsNotNone(m, out)
        self.assertGreaterEqual(int(m.group(1)), 8256)

    def test_none_found_then_found_after_tbpath(self):
        def setup(d):
            make_tables(os.path.join(d, "later"), ALL_PLAIN)
        code, out, tb = self.run_engine(["egtb", "tbpath $TB/later", "egtb", "exit"], setup=setup)
        self.assertEqual(code, 0)
        self.assertEqual(out.count("EGTB access enabled\n"), 2, out)
        self.assertIn("0 piece tablebase files found\n", out)
        self.assertIn("using tbpath=%s/later\n" % tb, out)
        self.assertIn("3 piece tablebase files found\n", out)

    def test_wrong_length_ends_the_program(self):
        code, out, tb = self.run_engine(["egtb", "exit"], setup=lambda d: make_tables(d, [("knk", 0, "short")]))
        self.assertEqual(code, 1)
        self.assertIn("*** %s/knk.nbw corrupted 26282 26282 26281\n" % tb, out)

    def test_first_directory_wins(self):
        # The second directory's file is broken; it is never opened because the first one has the part.
        def setup(d):
            make_tables(os.path.join(d, "a"), [("knk", 0, "emd")])
            make_tables(os.path.join(d, "b"), [("knk", 0, "short"), ("kqk", 0, "plain")])
        code, out, _ = self.run_engine(["tbpath $TB/a;$TB/b", "egtb", "exit"], setup=setup)
        self.assertEqual(code, 0, out)
        self.assertIn("3 piece tablebase files found\n", out)
        code, out, tb = self.run_engine(["tbpath $TB/b;$TB/a", "egtb", "exit"], setup=setup)
        self.assertEqual(code, 1)
        self.assertIn("*** %s/b/knk.nbw corrupted" % tb, out)

    def test_tbpath_list_in_parentheses(self):
        def setup(d):
            os.makedirs(os.path.join(d, "empty"))
            make_tables(os.path.join(d, "full"), [("kqk", 0, "plain")])
        code, out, tb = self.run_engine(["tbpath ($TB/empty;$TB/full)", "egtb", "exit"], setup=setup)
        self.assertEqual(code, 0, out)
        self.assertIn("using tbpath=%s/empty;%s/full\n" % (tb, tb), out)
        self.assertIn("3 piece tablebase files found\n", out)

    def lines_for(self, sides):
        lines = ["egtb"]
        for fen in POSITIONS:
            lines += [fen, "marker", "egtb"]
        lines.append("exit")
        code, out, _ = self.run_engine(lines, setup=lambda d: make_tables(d, sides))
        self.assertEqual(code, 0, out)
        parts = re.split(r"Illegal move[^:\n]*: marker", out)[1:]
        return [re.sub(r"(White|Black)\(\d+\): ", "", p).strip() for p in parts]

    def test_line_display_plain_and_compressed_agree(self):
        plain = self.lines_for(ALL_PLAIN)
        compressed = self.lines_for(ALL_COMPRESSED)
        self.assertEqual(plain, compressed)
        self.assertEqual(len(plain), len(POSITIONS))
        # King and queen: the mating line, numbered, ending with the mate.
        self.assertTrue(plain[0].startswith("1. "), plain[0])
        self.assertTrue(plain[0].split()[-1].endswith("#"), plain[0])
        self.assertTrue(plain[1].startswith("1. ..."), plain[1])
        for text in plain:
            for row in text.splitlines():
                self.assertLessEqual(len(row), 80, text)


if __name__ == "__main__":
    unittest.main()
