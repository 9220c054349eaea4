"""The EPD batch jobs through the binary on small files the tests write: enumeration against published
perft counts, the score report, cooks, analysis of mates checked by pgn-extract, repair, the Bookup
reduction, the operation purge, normalisation, and the failures."""

import os
import re
import shutil
import subprocess
import time
import unittest

from tolvak_driver import Tolvak

PGN_EXTRACT = shutil.which("pgn-extract") or "/usr/games/pgn-extract"
FENCE = "This command is not yet implemented.\nEG fault: a problem occurred during epdtest processing\n"

# Published perft counts (chessprogramming.org, "Perft Results").
PERFT = [
    ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", [20, 400, 8902]),
    ("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", [48, 2039, 97862]),
    ("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", [14, 191, 2812]),
    ("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", [6, 264, 9467]),
    ("rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", [44, 1486, 62379]),
    ("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -", [46, 2079, 89890]),
]
FAULT = "EG fault: a problem occurred during %s processing\n"


class Session:
    def __init__(self, t, args=("log=off",)):
        self.t = t
        t.start(args=list(args))
        t.send("xboard")
        self.run([])

    def run(self, lines, timeout=60):
        for line in lines:
            self.t.send(line)
        self.t.send("epdtest")
        return self.t.expect("(?s)(.*?)" + re.escape(FENCE), timeout=timeout).group(1)

    def read(self, name):
        with open(self.t.path(name)) as f:
            return f.read()


def ops(line):
    """{opcode: operand text} of a normalised record line."""
    fields = line.split(" ", 4)
    return dict((op.strip().split(" ", 1) + [""])[:2] for op in fields[4].split(";") if op.strip()) if len(fields) > 4 else {}


class EnumerateTest(unittest.TestCase):
    def test_counts_equal_the_published_perft_counts(self):
        with Tolvak() as t:
            s = Session(t)
            t.write_file("perft.epd", "".join(fen + "\n" for fen, _ in PERFT))
            for depth in (1, 2, 3):
                total = sum(counts[depth - 1] for _, counts in PERFT)
                self.assertEqual(s.run(["epdenum %d perft.epd out%d.epd" % (depth, depth)]),
                                 "Enumeration to depth %d totals %d\n" % (depth, total))
                lines = s.read("out%d.epd" % depth).splitlines()
                self.assertEqual(len(lines), len(PERFT))
                for line, (fen, counts) in zip(lines, PERFT):
                    self.assertTrue(line.startswith(fen + " acd %d; acn %d; acs " % (depth, counts[depth - 1])), line)
            # Depth 0 counts one path per record; a mate or stalemate has none at depth 1.
            t.write_file("ends.epd", "7k/6Q1/6K1/8/8/8/8/8 b - -\n7k/5Q2/6K1/8/8/8/8/8 b - -\n")
            self.assertEqual(s.run(["epdenum 0 ends.epd e0.epd"]), "Enumeration to depth 0 totals 2\n")
            self.assertEqual(s.run(["epdenum 1 ends.epd e1.epd"]), "Enumeration to depth 1 totals 0\n")
            t.close()

    def test_depths_outside_the_range_fail_and_the_program_goes_on(self):
        # A negative depth recursed until the kit's played-move stack overflowed, ending the program.
        with Tolvak() as t:
            s = Session(t)
            t.write_file("one.epd", PERFT[0][0] + "\n")
            for depth in ("-1", "-32768", "21", "65536", "1000000000000", "x", "2x"):
                self.assertEqual(s.run(["epdenum %s one.epd out.epd" % depth]), FAULT % "epdenum", depth)
                self.assertFalse(os.path.exists(t.path("out.epd")))
            self.assertEqual(s.run(["epdenum 2 one.epd out.epd"]), "Enumeration to depth 2 totals 400\n")
            code, _ = t.close()
        self.assertEqual(code, 0)

    def test_an_illegal_position_stops_the_job_keeping_earlier_records(self):
        with Tolvak() as t:
            s = Session(t)
            t.write_file("mixed.epd", PERFT[0][0] + "\n4k3/8/8/8/8/8/8/8 w - -\n" + PERFT[1][0] + "\n")
            self.assertEqual(s.run(["epdenum 1 mixed.epd out.epd"]), FAULT % "epdenum")
            self.assertEqual(s.read("out.epd"), PERFT[0][0] + " acd 1; acn 20; acs 0;\n")
            t.close()


class ScoreTest(unittest.TestCase):
    REPORT_FILE = (
        # solved: pv Nf3 is a bm
        "8/8/8/8/8/8/8/K6k w - - acd 10; acn 1000; acs 2; bm Nf3; pv Nf3;\n"
        # unsolved: the result move (pm, as there is no pv) is an am
        "8/8/8/8/8/8/8/K6k w - - acd 12; acn 3000; acs 4; am e4; pm e4;\n"
        # skipped: neither am nor bm
        "8/8/8/8/8/8/8/K6k w - - acd 99; acn 99; acs 99; pv a3;\n"
        # skipped: no result move
        "8/8/8/8/8/8/8/K6k w - - acd 99; acn 99; acs 99; bm a3;\n"
        # solved: am only, the result move (sv) is not one of them
        "8/8/8/8/8/8/8/K6k w - - acd 8; acn 2000; acs 1; am d4; sv c4 c5;\n"
    )
    # Worked by hand: three counted records, two solved.
    REPORT = (
        "total: 3\n"
        "total acd: 30   mean total acd: 10.00\n"
        "total acn: 6000   mean total acn: 2000.00\n"
        "total acs: 7   mean total acs: 2.33\n"
        "total mean node frequency: 857.14 Hz\n"
        "solve: 2   solve percent: 66.67\n"
        "solve acd: 18   mean solve acd: 9.00\n"
        "solve acn: 3000   mean solve acn: 1500.00\n"
        "solve acs: 3   mean solve acs: 1.50\n"
        "solve mean node frequency: 1000.00 Hz\n"
        "unsol: 1   unsol percent: 33.33\n"
        "unsol acd: 12   mean unsol acd: 12.00\n"
        "unsol acn: 3000   mean unsol acn: 3000.00\n"
        "unsol acs: 4   mean unsol acs: 4.00\n"
        "unsol mean node frequency: 750.00 Hz\n"
    )

    def test_report(self):
        with Tolvak() as t:
            s = Session(t)
            t.write_file("r.epd", self.REPORT_FILE)
            self.assertEqual(s.run(["epdscor r.epd"]), self.REPORT)
            # One counted record without acn: no acn and no frequency lines at all.
            t.write_file("r2.epd", self.REPORT_FILE + "8/8/8/8/8/8/8/K6k w - - acd 2; acs 1; bm a4; pv a4;\n")
            out = s.run(["epdscor r2.epd"])
            self.assertNotIn("acn", out)
            self.assertNotIn("frequency", out)
            self.assertIn("total: 4\n", out)
            # Sums past 2^31.
            t.write_file("big.epd", "8/8/8/8/8/8/8/K6k w - - acn 3000000000; bm a3; pv a3;\n" * 2)
            self.assertIn("total acn: 6000000000   mean total acn: 3000000000.00\n", s.run(["epdscor big.epd"]))
            t.write_file("empty.epd", "")
            self.assertEqual(s.run(["epdscor empty.epd"]), "total: 0\n")
            # A bad last line: no report at all.
            t.write_file("bad.epd", self.REPORT_FILE + "\n")
            self.assertEqual(s.run(["epdscor bad.epd"]), FAULT % "epdscor")
            self.assertEqual(s.run(["epdscor missing.epd"]), FAULT % "epdscor")
            t.close()

    def test_cooks_at_the_threshold(self):
        with Tolvak() as t:
            s = Session(t)
            t.write_file("c.epd",
                         "8/8/8/8/8/8/8/K6k w - - bm Qa1; ce 30719; pv Qb2;\n"
                         "8/8/8/8/8/8/8/K6k w - - bm Qa1; ce 30720; id \"cook\"; pv Qb2;\n"
                         "8/8/8/8/8/8/8/K6k w - - bm Qa1 Qb2; ce 32000; pv Qb2;\n"
                         "8/8/8/8/8/8/8/K6k w - - ce 32000; pv Qb2;\n"
                         "8/8/8/8/8/8/8/K6k w - - bm Qa1; ce 32766; pv Qc3;\n")
            self.assertEqual(s.run(["epdpflc c.epd"]),
                             "PFLC: record 2:   cook: Qb2   ID: cook\nPFLC: record 5:   cook: Qc3\n")
            self.assertEqual(s.run(["epdpflc missing.epd"]), "Can't open missing.epd for reading\n" + FAULT % "epdpflc")
            t.close()


@unittest.skipUnless(os.path.exists(PGN_EXTRACT), "pgn-extract is missing (tools/setup.sh installs it)")
class AnalysisTest(unittest.TestCase):
    def legal_line(self, fen, moves):
        """pgn-extract plays the line from fen: its SAN list, or None when a move is rejected."""
        side = fen.split(" ")[1]
        text = '[SetUp "1"]\n[FEN "%s 0 1"]\n\n' % fen
        body = ["1..." if side == "b" else "1."]
        for i, m in enumerate(moves):
            if i and (i + (side == "b")) % 2 == 0:
                body.append("%d." % ((i + (side == "b")) // 2 + 1))
            body.append(m)
        text += " ".join(body + ["*"]) + "\n\n"
        proc = subprocess.run([PGN_EXTRACT, "-s", "-w", "1000"], input=text.encode(), capture_output=True, timeout=30)
        out = proc.stdout.decode()
        if "Failed" in out + proc.stderr.decode() or not out.strip():
            return None
        movetext = out.split("\n\n")[1]
        return [w for w in movetext.split() if not re.fullmatch(r"\d+\.(\.\.)?|\*", w)]

    def test_mates_in_one_and_two(self):
        mates = [
            ("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -", 32766, 1),       # Ra8#
            ("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -", 32766, 1),  # Qxf7#
            ("k7/8/1K6/8/8/8/8/7R w - -", 32766, 1),              # Rh8#
            ("r5k1/5ppp/8/8/8/8/5PPP/6K1 b - -", 32766, 1),       # ...Ra1#, for Black
            # Two moves each, from the shared mate suite (mates2000.epd, records 7 and 8).
            ("3R4/8/8/2p3K1/2p5/5B2/R1pPNB2/1b1k4 w - -", 32764, 3),
            ("8/3R4/b2p3p/2p3nk/1p2N1p1/p2BP3/r2PN1P1/3K4 w - -", 32764, 3),
        ]
        with Tolvak() as t:
            s = Session(t)
            t.write_file("m.epd", "".join('%s id "m%d"; pm e4; pv e4 e5;\n' % (fen, i) for i, (fen, _, _) in enumerate(mates)))
            out = s.run(["sd 6", "epdpfga m.epd out.epd"], timeout=120)
            self.assertEqual(out, "".join("PFGA: EPD record: %d   ID: m%d\n" % (i + 1, i) for i in range(len(mates))))
            lines = s.read("out.epd").splitlines()
            self.assertEqual(len(lines), len(mates))
            for line, (fen, ce, length) in zip(lines, mates):
                self.assertTrue(line.startswith(fen + " "), line)
                o = ops(line)
                self.assertEqual(int(o["ce"]), ce, line)
                self.assertNotIn("pm", o)
                for key in ("acd", "acn", "acs"):
                    self.assertGreaterEqual(int(o[key]), 1, line)
                pv = o["pv"].split()
                self.assertGreaterEqual(len(pv), length, line)
                played = self.legal_line(fen, pv[:length])
                self.assertEqual(played, pv[:length], line)
                self.assertTrue(played[-1].endswith("#"), line)
            t.close()

    def test_lines_typed_during_the_search_are_refused(self):
        # The analysis is a search of the program's own: a glue command typed meanwhile must not run
        # inside it (it would change the position being searched).
        with Tolvak() as t:
            s = Session(t, args=())
            t.write_file("k.epd", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - id \"kiwi\";\n")
            t.write_file("e.epd", "8/8/8/8/8/8/8/K6k w - -\n")
            t.send("st 3")
            t.send("sd 40")
            t.send("epdpfga k.epd out.epd")
            t.expect("PFGA: EPD record: 1   ID: kiwi\n", timeout=30)
            time.sleep(0.5)
            t.send("epdenum 1 e.epd e.out")
            deadline = time.monotonic() + 60
            while "acd" not in (s.read("out.epd") if os.path.exists(t.path("out.epd")) else ""):
                self.assertLess(time.monotonic(), deadline, "the analysis did not end")
                time.sleep(0.2)
            s.run([], timeout=60)
            # Refused (a slow build may not poll before the search ends; the line then runs after it).
            if os.path.exists(t.path("e.out")):
                self.assertGreaterEqual(os.path.getmtime(t.path("e.out")), os.path.getmtime(t.path("out.epd")))
            self.assertIn("acd", s.read("out.epd"))
            t.close()
            if not os.path.exists(t.path("e.out")):
                self.assertIn("command not legal now.", t.log_text())

    def test_open_failures(self):
        with Tolvak() as t:
            s = Session(t)
            t.write_file("a.epd", "8/8/8/8/8/8/8/K6k w - -\n")
            self.assertEqual(s.run(["epdpfga missing.epd o.epd"]), "Can't open missing.epd for reading\n" + FAULT % "epdpfga")
            self.assertEqual(s.run(["epdpfga a.epd no/dir/o.epd"]), "Can't open no/dir/o.epd for writing\n" + FAULT % "epdpfga")
            self.assertEqual(s.run(["epdbfix missing.epd o.epd"]), "Can't open missing.epd for reading\n" + FAULT % "epdbfix")
            self.assertEqual(s.run(["epdbfix a.epd no/dir/o.epd"]), "Can't open no/dir/o.epd for writing\n" + FAULT % "epdbfix")
            for job in ("epdpfdn", "epdpfdr"):
                self.assertEqual(s.run(["%s missing.epd o.epd" % job]), FAULT % job)
                self.assertEqual(s.run(["%s a.epd no/dir/o.epd" % job]), FAULT % job)
            t.close()


class FileJobTest(unittest.TestCase):
    def test_repairs(self):
        start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
        cases = [
            # (input operations, expected operations), in the position of the line
            (start, "bm Ng1-f3 e2e4;", "bm Nf3 e4;"),
            (start, "am Nf3! e2-e4;", "am Nf3! e4;"),
            (start, "pm g1f3;", "pm g1f3;"),
            (start, "sm Nb1-c3;", "sm Nc3;"),
            (start, "pv e2e4 e7e5 Ng1-f3 Nb8-c6 Bf1-b5 zz e4;", "pv e4 e5 Nf3 Nc6 Bb5 zz e4;"),
            (start, "sv d2-d4 d7d5 c2c4 e7e6 bad;", "sv d4 d5 c4 e6 bad;"),
            ("4k3/8/8/3pP3/8/8/8/4K3 w - d6", "bm exd6ep e5:d6;", "bm exd6 exd6;"),
            ("4k3/1P6/8/8/8/8/8/4K3 w - -", "bm b7b8q b8(N);", "bm b8=N b8=Q+;"),
            ("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "bm 0-0 o-o-o;", "bm O-O O-O-O;"),
            ("4k3/8/8/8/8/8/8/R3K2R w KQ -", "bm Kg1 Ra8ch;", "bm O-O Ra8+;"),
        ]
        with Tolvak() as t:
            s = Session(t)
            t.write_file("r.epd", "".join("%s %s\n" % (fen, o) for fen, o, _ in cases))
            self.assertEqual(s.run(["epdpfdr r.epd out.epd"]), "")
            for line, (fen, _, expected) in zip(s.read("out.epd").splitlines(), cases):
                self.assertEqual(line, "%s %s" % (fen, expected))
            # An illegal position stops the job.
            t.write_file("ill.epd", cases[0][0] + " bm e4;\n8/8/8/8/8/8/8/8 w - - bm e4;\n")
            self.assertEqual(s.run(["epdpfdr ill.epd out2.epd"]), FAULT % "epdpfdr")
            self.assertEqual(s.read("out2.epd"), cases[0][0] + " bm e4;\n")
            t.close()

    def test_a_very_long_variation_is_repaired_as_far_as_the_kit_reaches(self):
        # Each repaired move of a variation is played on the kit's stacks; 600 plies overflowed them and
        # ended the program.
        start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
        shuffle = ["nf3", "nf6", "ng1", "ng8"] * 150  # lower case: the decoder reads it, the line stays short
        with Tolvak() as t:
            s = Session(t)
            t.write_file("long.epd", "%s sv %s;\n%s bm e2e4;\n" % (start, " ".join(shuffle), start))
            self.assertEqual(s.run(["epdpfdr long.epd out.epd"]), "")
            lines = s.read("out.epd").splitlines()
            self.assertEqual(lines[1], start + " bm e4;")
            repaired = lines[0].split(" sv ", 1)[1].rstrip(";").split()
            self.assertEqual(len(repaired), len(shuffle))
            canonical = ["Nf3", "Nf6", "Ng1", "Ng8"] * 150
            done = next(i for i, (a, b) in enumerate(zip(repaired, shuffle)) if a == b)
            self.assertGreater(done, 100)
            self.assertEqual(repaired[:done], canonical[:done])
            self.assertEqual(repaired[done:], shuffle[done:])
            code, _ = t.close()
        self.assertEqual(code, 0)

    def test_bookup_purge_and_normalisation(self):
        rec = "8/8/8/8/8/8/8/K6k w - - pv Ka2 Kg1; id \"x\"; ce 12; acd 3; ce 14; bm Ka2; id \"y\";"
        with Tolvak() as t:
            s = Session(t)
            t.write_file("a.epd", rec + "\n" + rec + "\n")
            self.assertEqual(s.run(["epdbfix a.epd b.epd"]), "")
            self.assertEqual(s.read("b.epd"), "8/8/8/8/8/8/8/K6k w - - ce 12; pv Ka2 Kg1;\n" * 2)
            self.assertEqual(s.run(["epdpfop id a.epd p.epd"]), "")
            self.assertEqual(s.read("p.epd"), '8/8/8/8/8/8/8/K6k w - - acd 3; bm Ka2; ce 12; ce 14; id "y"; pv Ka2 Kg1;\n' * 2)
            self.assertEqual(s.run(["epdpfop nosuch a.epd n.epd", "epdpfdn a.epd d.epd"]), "")
            self.assertEqual(s.read("n.epd"), s.read("d.epd"))
            self.assertEqual(s.read("d.epd"), '8/8/8/8/8/8/8/K6k w - - acd 3; bm Ka2; ce 12; ce 14; id "x"; id "y"; pv Ka2 Kg1;\n' * 2)
            t.close()

    def test_a_bad_line_stops_every_job_keeping_the_earlier_output(self):
        good = "8/8/8/8/8/8/8/K6k w - - ce 1; pv Ka2;"
        long_line = good + " c0 \"" + "z" * 5000 + "\";"
        with Tolvak() as t:
            s = Session(t)
            t.write_file("blank.epd", good + "\n" + good + "\n\n")
            t.write_file("long.epd", good + "\n" + long_line + "\n" + good + "\n")
            t.write_file("crlf.epd", good + "\r\n" + good + "\r\n")
            for name in ("blank.epd", "long.epd"):
                for job in ("epdpfdn %s o.epd", "epdpfop ce %s o.epd", "epdbfix %s o.epd", "epdpfdr %s o.epd",
                            "epdenum 1 %s o.epd"):
                    line = job % name
                    self.assertEqual(s.run([line]), FAULT % line.split()[0], line)
                    expected_records = 2 if name == "blank.epd" else 1
                    self.assertEqual(len(s.read("o.epd").splitlines()), expected_records, line)
                self.assertEqual(s.run(["epdpflc " + name]), FAULT % "epdpflc")
            self.assertEqual(s.run(["epdpfdn crlf.epd o.epd"]), "")
            self.assertEqual(s.read("o.epd"), (good + "\n") * 2)
            t.close()

    def test_output_naming_the_input_is_refused(self):
        # Opening the output first empties the input: the job read nothing and reported success.
        with Tolvak() as t:
            s = Session(t)
            text = "8/8/8/8/8/8/8/K6k w - - bm Ka2;\n"
            t.write_file("same.epd", text)
            os.symlink("same.epd", t.path("link.epd"))
            for line in ("epdpfdn same.epd same.epd", "epdpfdn same.epd ./same.epd", "epdpfdr same.epd link.epd",
                         "epdpfop bm same.epd same.epd", "epdenum 1 same.epd same.epd", "epdbfix link.epd same.epd",
                         "epdpfga same.epd same.epd"):
                self.assertEqual(s.run([line]), FAULT % line.split()[0], line)
                self.assertEqual(s.read("same.epd"), text, line)
            t.close()


if __name__ == "__main__":
    unittest.main()
