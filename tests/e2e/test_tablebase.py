"""Tablebases through the program: "egtb" registration messages and the piece-count rule on generated
three-man tables, every file-name form, first directory wins, damaged or odd files of a table's name
skipped, "tbpath", and the tablebase line (plain and compressed tables give the same lines)."""

import os
import re
import shutil
import subprocess
import tempfile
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

    def test_a_damaged_or_odd_file_skips_its_table_side(self):
        # knk's white-to-move side is damaged (or is no regular file); everything else is sound. The
        # message is printed, that side is not registered, the others are, and the program goes on.
        template = tempfile.mkdtemp(prefix="tolvak-tb-template-")
        self.addCleanup(shutil.rmtree, template, ignore_errors=True)
        make_tables(template, [("kqk", 0, "plain"), ("kqk", 1, "plain"), ("knk", 1, "plain"),
                               ("knk", 0, "short"), ("knk", 0, "emd")])

        def copy(name, as_name=None):
            return lambda d: shutil.copy(os.path.join(template, name), os.path.join(d, as_name or name))

        def write(name, data):
            def setup(d):
                with open(os.path.join(d, name), "wb") as f:
                    f.write(data)
            return setup

        def bad_checksum(d):
            with open(os.path.join(template, "knk.nbw.emd"), "rb") as f:
                data = bytearray(f.read())
            header = int.from_bytes(data[64:68], "big")
            data[header - 1] ^= 0x5A
            write("knk.nbw.emd", bytes(data))(d)

        def header_beyond_the_file(d):
            # A stated header size of about 4 GB in a file of 212 bytes.
            with open(os.path.join(template, "knk.nbw.emd"), "rb") as f:
                data = bytearray(f.read(212))
            data[64:68] = bytes.fromhex("ff0000b6")
            write("knk.nbw.emd", bytes(data))(d)

        def make_dir(name):
            return lambda d: os.makedirs(os.path.join(d, name))

        def make_fifo(name):
            return lambda d: os.mkfifo(os.path.join(d, name))

        cases = [
            ("sound", copy("knk.nbw.emd"), None),
            ("truncated plain", copy("knk.nbw"), "*** $TB/knk.nbw corrupted 26282 26282 26281\n"),
            ("empty emd", write("knk.nbw.emd", b""), "*** Unable to read $TB/knk.nbw.emd - read error\n"),
            ("garbage emd", write("knk.nbw.emd", b"x" * 300), "*** Unable to read $TB/knk.nbw.emd - read error\n"),
            ("bad checksum", bad_checksum, "*** Unable to read $TB/knk.nbw.emd - file broken\n"),
            ("header beyond the file", header_beyond_the_file,
             "*** Unable to read $TB/knk.nbw.emd - out of memory\n"),
            ("link to /dev/zero", lambda d: os.symlink("/dev/zero", os.path.join(d, "knk.nbw")), ""),
            ("fifo plain", make_fifo("knk.nbw"), ""),
            ("fifo emd", make_fifo("knk.nbw.emd"), ""),
        ] + [("directory " + name, make_dir(name), "") for name in
             ("knk.nbw", "knk.nbw.emd", "knk_nbw.emd", "knk_nbw_emd", "knknbw.emd")]
        for name, damage, message in cases:
            with self.subTest(name):
                def setup(d, damage=damage):
                    for sound in ("kqk.nbw", "kqk.nbb", "knk.nbb"):
                        copy(sound)(d)
                    damage(d)
                lines = ["egtb", "8/8/8/3k4/8/8/8/KQ6 w - - 0 1", "marker", "egtb",
                         "8/8/8/3k4/8/8/8/KN6 w - - 0 1", "marker", "egtb", "exit"]
                with Tolvak() as t:
                    setup(t.tb_dir)
                    t.start()
                    for line in lines:
                        t.send(line)
                    code, out = t.close(timeout=30)
                    tb = t.tb_dir
                self.assertEqual(code, 0, out)
                self.assertIn("3 piece tablebase files found\n", out)
                if message:
                    self.assertEqual(out.count(message.replace("$TB", tb)), 1, out)
                else:
                    self.assertNotIn("***", out)
                parts = re.split(r"Illegal move[^:\n]*: marker", out)[1:]
                kqk, knk = [re.sub(r"(White|Black)\(\d+\): ", "", p).strip() for p in parts]
                self.assertTrue(kqk.startswith("1. ") and "#" in kqk, out)  # the sound table's mating line
                self.assertEqual(knk.startswith("1. "), message is None, out)

    def test_first_directory_wins(self):
        # The second directory's file is broken; it is never opened because the first one has the part.
        def setup(d):
            make_tables(os.path.join(d, "a"), [("knk", 0, "emd")])
            make_tables(os.path.join(d, "b"), [("knk", 0, "short"), ("kqk", 0, "plain")])
        code, out, _ = self.run_engine(["tbpath $TB/a;$TB/b", "egtb", "exit"], setup=setup)
        self.assertEqual(code, 0, out)
        self.assertIn("3 piece tablebase files found\n", out)
        self.assertNotIn("corrupted", out)
        # The other way round the broken one is reported and skipped, and a's copy takes its place.
        code, out, tb = self.run_engine(["tbpath $TB/b;$TB/a", "egtb", "exit"], setup=setup)
        self.assertEqual(code, 0, out)
        self.assertIn("*** %s/b/knk.nbw corrupted" % tb, out)
        self.assertIn("3 piece tablebase files found\n", out)

    def test_tbpath_list_in_parentheses(self):
        def setup(d):
            os.makedirs(os.path.join(d, "empty"))
            make_tables(os.path.join(d, "full"), [("kqk", 0, "plain")])
        code, out, tb = self.run_engine(["tbpath ($TB/empty;$TB/full)", "egtb", "exit"], setup=setup)
        self.assertEqual(code, 0, out)
        self.assertIn("using tbpath=%s/empty;%s/full\n" % (tb, tb), out)
        self.assertIn("3 piece tablebase files found\n", out)

    def lines_for(self, sides):
        # Positions with Black to move would have the program ponder between the lines.
        lines = ["ponder off", "egtb"]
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
