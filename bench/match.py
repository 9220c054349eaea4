#!/usr/bin/env python3
"""Plays tolvak against Debian's engines under xboard (headless, Xvfb) at a short time control with
pondering on, and prints the score and the Elo difference with its 95% error bar per opponent.

    python3 bench/match.py --games 40 --opponents sjeng,hoichess --parallel 4

Opponents: sjeng, hoichess, phalanx (xboard engines) and toga2, glaurung (UCI engines, run by xboard
through polyglot). Needs xboard, xvfb, xauth and the engines (apt-get install xboard xvfb xauth sjeng
hoichess phalanx polyglot toga2; tools/setup.sh --match does it). Not part of CTest: a match takes
minutes. The binary is build/tolvak of this checkout unless --tolvak names another.
"""

import argparse
import concurrent.futures
import math
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
XBOARD = "/usr/games/xboard"
ENGINES = {
    "sjeng": ("/usr/games/sjeng", False),
    "hoichess": ("/usr/games/hoichess", False),
    "phalanx": ("/usr/games/phalanx", False),
    "toga2": ("/usr/games/toga2", True),
    "glaurung": ("/usr/games/glaurung", True),
}


def play(tolvak, opponent, games, tc, inc, workdir):
    """One xboard match of `games` games (colours alternate); returns the saved PGN text."""
    path, uci = ENGINES[opponent]
    env = {k: v for k, v in os.environ.items() if not k.startswith("TOLVAK_")}
    # polyglot (for the UCI engines) lives in /usr/games too.
    env["PATH"] = env.get("PATH", "/usr/bin:/bin") + ":/usr/games"
    env.update({"TOLVAK_LOG_PATH": workdir, "TOLVAK_BOOK_PATH": workdir, "TOLVAK_RC_PATH": workdir,
                "TOLVAK_TB_PATH": workdir})
    command = ["xvfb-run", "-a", XBOARD, "-noGUI", "-fcp", tolvak, "-scp", path, "-mg", str(games),
               "-tc", tc, "-inc", str(inc), "-ponder", "-sgf", "games.pgn", "-saveSettingsOnExit", "false",
               "-xexit", "-debug", "-nameOfDebugFile", "xboard.debug"]
    if uci:
        command[command.index("-scp") + 2:command.index("-scp") + 2] = ["-sUCI"]
    limit = games * 600 + 60
    subprocess.run(["timeout", "-k", "10", str(limit)] + command, cwd=workdir, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pgn = os.path.join(workdir, "games.pgn")
    return open(pgn).read() if os.path.exists(pgn) else ""


def tally(pgn):
    """(wins, draws, losses, unfinished) of tolvak in a PGN text."""
    wins = draws = losses = unfinished = 0
    for block in re.split(r"\n(?=\[Event )", pgn.strip()):
        if not block.strip():
            continue
        tags = dict(re.findall(r'^\[(\w+) "([^"]*)"\]$', block, re.MULTILINE))
        white = tags.get("White", "").startswith("Tolvak")
        result = tags.get("Result", "*")
        if result == "1/2-1/2":
            draws += 1
        elif result in ("1-0", "0-1"):
            if (result == "1-0") == white:
                wins += 1
            else:
                losses += 1
        else:
            unfinished += 1
    return wins, draws, losses, unfinished


def elo(score):
    score = min(max(score, 1e-6), 1 - 1e-6)
    return -400.0 * math.log10(1.0 / score - 1.0)


def report(name, wins, draws, losses, unfinished):
    n = wins + draws + losses
    if n == 0:
        print("%-10s no finished game (%d unfinished)" % (name, unfinished))
        return
    score = (wins + 0.5 * draws) / n
    tail = "  [%d unfinished]" % unfinished if unfinished else ""
    if score in (0.0, 1.0):
        # No spread to measure: the one-sided 95% bound of a clean sweep (0.05 ** (1 / n)).
        bound = elo(0.05 ** (1.0 / n))
        print("%-10s games %3d  +%d =%d -%d  score %5.1f%%  Elo %s %+.0f (95%%)%s" %
              (name, n, wins, draws, losses, 100 * score, ">" if score else "<", bound if score else -bound, tail))
        return
    # Per-game variance of the score, then a 95% interval of the mean, turned into Elo.
    variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score ** 2) / n
    margin = 1.96 * math.sqrt(variance / n)
    if score - margin <= 0 or score + margin >= 1:
        # The interval reaches a clean sweep: only one of its ends is finite.
        end = elo(score - margin) if score + margin >= 1 else elo(score + margin)
        print("%-10s games %3d  +%d =%d -%d  score %5.1f%%  Elo %+6.0f  (95%%: %s %+.0f)%s" %
              (name, n, wins, draws, losses, 100 * score, elo(score), ">" if score + margin >= 1 else "<", end, tail))
        return
    low, high = elo(score - margin), elo(score + margin)
    print("%-10s games %3d  +%d =%d -%d  score %5.1f%%  Elo %+6.0f  +- %.0f  (95%%: %+.0f .. %+.0f)%s" %
          (name, n, wins, draws, losses, 100 * score, elo(score), (high - low) / 2, low, high, tail))

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tolvak", default=os.path.join(HERE, "..", "build", "tolvak"))
    parser.add_argument("--opponents", default="sjeng,hoichess")
    parser.add_argument("--games", type=int, default=40, help="games per opponent")
    parser.add_argument("--tc", default="0:20", help="xboard -tc (minutes:seconds per game)")
    parser.add_argument("--inc", type=float, default=0.2, help="increment in seconds")
    parser.add_argument("--parallel", type=int, default=2, help="xboard matches at once per opponent")
    parser.add_argument("--keep", help="directory to keep the PGN files in")
    args = parser.parse_args()
    tolvak = os.path.abspath(args.tolvak)
    if not os.access(tolvak, os.X_OK):
        sys.exit("no tolvak binary at %s (build it first)" % tolvak)
    opponents = [o for o in args.opponents.split(",") if o]
    for o in opponents:
        if o not in ENGINES or not os.path.exists(ENGINES[o][0]):
            sys.exit("opponent %s is not installed (%s)" % (o, ENGINES.get(o, ("unknown",))[0]))
    print("tolvak vs %s: %d games each at %s + %gs, pondering on" % (", ".join(opponents), args.games, args.tc, args.inc))
    jobs = []
    with tempfile.TemporaryDirectory(prefix="tolvak-match-") as root, \
            concurrent.futures.ThreadPoolExecutor(max_workers=args.parallel * len(opponents)) as pool:
        for o in opponents:
            share = [args.games // args.parallel + (i < args.games % args.parallel) for i in range(args.parallel)]
            for i, games in enumerate(g for g in share if g):
                # Even game counts keep the colours balanced in every part.
                d = os.path.join(root, "%s-%d" % (o, i))
                os.makedirs(d)
                jobs.append((o, d, pool.submit(play, tolvak, o, games, args.tc, args.inc, d)))
        totals = {o: [0, 0, 0, 0] for o in opponents}
        for o, d, job in jobs:
            pgn = job.result()
            for k, v in enumerate(tally(pgn)):
                totals[o][k] += v
            if args.keep:
                os.makedirs(args.keep, exist_ok=True)
                with open(os.path.join(args.keep, os.path.basename(d) + ".pgn"), "w") as f:
                    f.write(pgn)
    for o in opponents:
        report(o, *totals[o])


if __name__ == "__main__":
    main()
