#!/usr/bin/env python3
"""Writes the mate fixture (the first three confirmed positions of each distance): positions of mates2000.epd with their mate distance N and the first moves
after which Debian's stockfish (an outside engine, used as an oracle) confirms the mate at that distance.

    python3 mate_fixture.py <mates2000.epd> ../../tests/data/oracle_mates.txt

The rows in the fixture were picked by a shallower run; to check their move sets again at this depth, feed
them back as an EPD file:
    awk -F'|' '{print $1" bm #"$2";"}' ../../tests/data/oracle_mates.txt > rows.epd
    python3 mate_fixture.py rows.epd ../../tests/data/oracle_mates.txt

For N > 0 (the side to move mates in N) the moves listed are those after which the opponent is mated in
N - 1 moves (checkmate at once for N = 1). For N < 0 (the side to move is mated after -N moves) they are
the moves after which the oracle finds the opponent's mate (its distance is only an upper bound of the
shortest one, so it is not compared). Line format: "<FEN>|<N>|<moves>".
"""
import multiprocessing
import subprocess
import sys

PER_DISTANCE = 3
DISTANCES = [1, 2, 3, 4, 5, -1, -2, -3]


class Engine:
    def __init__(self, path="/usr/games/stockfish"):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.wait("uciok")
        self.send("setoption name Threads value 1")
        self.send("isready")
        self.wait("readyok")

    def send(self, line):
        self.p.stdin.write(line + "\n")

    def wait(self, prefix):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("engine ended")
            line = line.strip()
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def legal_moves(self, fen):
        self.send("position fen " + fen)
        self.send("go perft 1")
        lines = self.wait("Nodes searched")
        return sorted(l.split(":")[0] for l in lines if ":" in l and not l.startswith("Nodes"))

    def mate_score(self, fen, move, depth):
        """Mate score (in moves, stockfish's sign) of the position after move, or None."""
        self.send("ucinewgame")
        self.send("position fen %s moves %s" % (fen, move))
        self.send("go depth %d nodes 6000000" % depth)
        lines = self.wait("bestmove")
        score = None
        for l in lines:
            words = l.split()
            if "score" in words:
                i = words.index("score")
                score = int(words[i + 2]) if words[i + 1] == "mate" else None
        return score


_worker_engine = None


def _start_worker():
    global _worker_engine
    _worker_engine = Engine()


def _mate_score(job):
    return _worker_engine.mate_score(*job)


def main():
    source, target = sys.argv[1], sys.argv[2]
    wanted = {n: [] for n in DISTANCES}
    for line in open(source):
        line = line.strip()
        if " bm #" not in line:
            continue
        fen, op = line.split(" bm #")
        n = int(op.rstrip(";"))
        if n in wanted:
            wanted[n].append(fen.strip())
    engine = Engine()
    # Each move's search is independent: one engine per processor.
    pool = multiprocessing.Pool(max(1, (multiprocessing.cpu_count() or 2) - 1), initializer=_start_worker)
    out = []
    for n in DISTANCES:
        kept = 0
        for fen in wanted[n]:
            if kept == PER_DISTANCE:
                break
            full = fen + " 0 1"
            good = []
            moves = engine.legal_moves(full)
            # Deep enough that a mate seen is the shortest one: a shallow search may report a longer mate.
            scores = pool.map(_mate_score, [(full, move, 2 * abs(n) + 14) for move in moves])
            for move, s in zip(moves, scores):
                # After the move the opponent is to move: it is mated in n-1 (score -(n-1), 0 = mated now),
                # or, for n < 0, it mates in -n (score +(-n)... counted in its own moves).
                if n > 0 and s is not None and s <= 0 and -s == n - 1:
                    good.append(move)
                # A mated side cannot hold out longer than the position allows, and the oracle's reported
                # distance is only an upper bound of the shortest mate: every move it sees mated counts.
                if n < 0 and s is not None and s > 0:
                    good.append(move)
            # A position whose distance the oracle does not confirm is left out.
            if not good:
                print("not confirmed, skipped: %s (%d)" % (fen, n), file=sys.stderr)
                continue
            kept += 1
            out.append("%s|%d|%s" % (fen, n, " ".join(good)))
    with open(target, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
