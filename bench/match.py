#!/usr/bin/env python3
"""Plays tolvak against Debian's chess engines under xboard (headless, Xvfb) and prints, per opponent,
W-D-L, score and the Elo difference with its 95% interval, plus the time losses, illegal moves and crashes
of each side.

    python3 bench/match.py --opponents toga2,glaurung --games 60

Every game starts from a line of an opening file (bench/openings.pgn: 32 short lines), and each line is
played twice with the colours swapped, so a match of N games uses the first N/2 lines. Both engines are
started afresh for every game, so an engine that dies costs one game, not the rest of the match. Flags are
called, pondering is on, every engine runs one search thread with its own book off.

Opponents: any engine by name, looked up in /usr/games and on PATH (sjeng, hoichess, phalanx, gnuchess,
toga2, glaurung, stockfish, ethereal-chess, fairymax, ...). An engine that answers "uci" with "uciok" is
run through polyglot. Needs xboard, xvfb, xauth, polyglot and the engines (tools/setup.sh --match installs
the usual ones). Not part of CTest: a match takes many minutes. The binary is build/tolvak of this
checkout unless --tolvak names another.
"""

import argparse
import concurrent.futures
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
XBOARD = "/usr/games/xboard"
OPENINGS = os.path.join(HERE, "openings.pgn")
# Engines whose command line is more than their name.
COMMANDS = {"gnuchess": ["gnuchess", "-u"]}


def find_engine(name):
    """The command line of an engine by name, or None."""
    command = COMMANDS.get(name, [name])
    for directory in ["/usr/games"] + os.environ.get("PATH", "").split(os.pathsep):
        path = os.path.join(directory, command[0])
        if os.path.isfile(path) and os.access(path, os.X_OK):
            return [path] + command[1:]
    return None


def uci_options(command):
    """The option names of a UCI engine, or None when it does not speak UCI."""
    try:
        out = subprocess.run(command, input="uci\nquit\n", capture_output=True, text=True, timeout=10).stdout
    except (subprocess.TimeoutExpired, OSError):
        return None
    if "uciok" not in out:
        return None
    return set(re.findall(r"^option name (.+?) type ", out, re.MULTILINE))


# Runs an engine and notes an end that was not a clean exit (a crash): xboard itself scores a dead engine's
# game as a loss on time without a word.
WATCH = """#!/bin/sh
side=$1; shift
"$@"
status=$?
[ $status -ne 0 ] && echo "$side $status" >> "$(dirname "$0")/exits.txt"
exit $status
"""


def watched(side, command, workdir):
    watch = os.path.join(workdir, "watch.sh")
    if not os.path.exists(watch):
        with open(watch, "w") as f:
            f.write(WATCH)
        os.chmod(watch, 0o755)
    return " ".join([watch, side] + command)


def opponent_command(name, command, workdir):
    """The -scp text for xboard: the engine itself, or polyglot with an ini of one thread and no book."""
    options = uci_options(command)
    if options is None:
        return watched("second", command, workdir)
    ini = os.path.join(workdir, name + ".ini")
    settings = {"Threads": "1", "Hash": "64", "OwnBook": "false", "Ponder": "true"}
    with open(ini, "w") as f:
        f.write("[PolyGlot]\nEngineCommand = %s\nEngineDir = .\nBook = false\nLog = false\n[Engine]\n"
                % watched("second", command, workdir))
        for key, value in settings.items():
            if key in options:
                f.write("%s = %s\n" % (key, value))
    return "%s %s" % (shutil.which("polyglot") or "/usr/games/polyglot", ini)


def read_games(pgn):
    """The games of a PGN text as (tags, text)."""
    games = []
    for block in re.split(r"\n(?=\[Event )", pgn.strip()):
        if block.strip():
            games.append((dict(re.findall(r'^\[(\w+) "([^"]*)"\]$', block, re.MULTILINE)), block))
    return games


def write_openings(first, count, path):
    """Copies `count` lines of the opening file, starting at line `first`, to `path`."""
    games = read_games(open(OPENINGS).read())
    if first + count > len(games):
        sys.exit("the opening file has %d lines; %d games need %d" % (len(games), 2 * (first + count),
                                                                        first + count))
    with open(path, "w") as f:
        f.write("\n\n".join(text for _, text in games[first:first + count]) + "\n")


def play(tolvak, name, command, first, lines, tc, inc, workdir):
    """One xboard match over `lines` opening lines, each with both colours; returns (PGN text, debug text)."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("TOLVAK_")}
    env["PATH"] = env.get("PATH", "/usr/bin:/bin") + ":/usr/games"
    env.update({"TOLVAK_LOG_PATH": workdir, "TOLVAK_BOOK_PATH": workdir, "TOLVAK_RC_PATH": workdir,
                "TOLVAK_TB_PATH": workdir})
    openings = os.path.join(workdir, "openings.pgn")
    write_openings(first, lines, openings)
    games = 2 * lines
    xboard = [XBOARD, "-noGUI", "-fcp", watched("first", [tolvak], workdir), "-fd", workdir,
              "-scp", opponent_command(name, command, workdir), "-sd", workdir, "-mg", str(games), "-tc", tc, "-inc", str(inc), "-ponder",
              "-autoCallFlag", "true", "-lgf", openings, "-lgi", "-2",
              # A fresh process per game for both engines.
              "-xreuse", "-xreuse2",
              # Debian's xboard.conf names table folders that do not exist; some engines die on them.
              "-egtFormats", "",
              "-sgf", os.path.join(workdir, "games.pgn"), "-saveSettingsOnExit", "false", "-soundProgram", "true",
              "-xexit", "-debug", "-nameOfDebugFile", os.path.join(workdir, "xboard.debug")]
    seconds = sum(float(p) * 60 ** i for i, p in enumerate(reversed(tc.split(":"))))
    # A generous bound per game: both clocks, their increments over 150 moves, and the restarts.
    limit = int(games * (2 * seconds + 300 * inc + 30)) + 60
    subprocess.run(["timeout", "-k", "10", str(limit), "xvfb-run", "-a"] + xboard, cwd=workdir, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    def read(path):
        return open(path, errors="replace").read() if os.path.exists(path) else ""
    return (read(os.path.join(workdir, "games.pgn")),
            read(os.path.join(workdir, "xboard.debug")) + read(os.path.join(workdir, "exits.txt")))


def tally(pgn, debug):
    """Counts tolvak's results and each side's defects in one match's PGN and xboard debug text."""
    t = {"w": 0, "d": 0, "l": 0, "unfinished": 0, "time": [0, 0], "illegal": [0, 0], "crash": [0, 0]}
    for tags, text in read_games(pgn):
        tolvak_white = tags.get("White", "").startswith("Tolvak")
        result = tags.get("Result", "*")
        comment = re.findall(r"\{([^}]*)\}\s*(?:1-0|0-1|1/2-1/2|\*)\s*$", text)
        comment = comment[-1] if comment else ""
        if result == "1/2-1/2":
            t["d"] += 1
        elif result in ("1-0", "0-1"):
            tolvak_won = (result == "1-0") == tolvak_white
            t["w" if tolvak_won else "l"] += 1
            loser = 1 if tolvak_won else 0  # 0: tolvak, 1: the opponent
            if "wins on time" in comment:
                t["time"][loser] += 1
            if re.search(r"illegal|invalid move", comment, re.IGNORECASE):
                t["illegal"][loser] += 1
        else:
            t["unfinished"] += 1
    # xboard names tolvak "first" and the opponent "second"; the engines' watcher notes each unclean end.
    t["crash"][0] += len(re.findall(r"^first \d+$", debug, re.MULTILINE))
    t["crash"][1] += len(re.findall(r"^second \d+$", debug, re.MULTILINE))
    return t


def elo(score):
    score = min(max(score, 1e-6), 1 - 1e-6)
    return -400.0 * math.log10(1.0 / score - 1.0)


def elo_text(wins, draws, losses):
    """Elo and its 95% interval (the normal approximation of the per-game score)."""
    n = wins + draws + losses
    score = (wins + 0.5 * draws) / n
    if score in (0.0, 1.0):
        # No spread to measure: the one-sided 95% bound of a clean sweep (0.05 ** (1 / n)).
        bound = elo(0.05 ** (1.0 / n))
        return "%s %+.0f" % (">" if score else "<", bound if score else -bound), ""
    variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score ** 2) / n
    margin = 1.96 * math.sqrt(variance / n)
    low = elo(score - margin) if score - margin > 0 else -math.inf
    high = elo(score + margin) if score + margin < 1 else math.inf
    return "%+.0f" % elo(score), "%+.0f .. %+.0f" % (low, high)


def report(rows):
    header = ("opponent", "games", "W-D-L", "score", "Elo", "95% interval", "time losses", "illegal moves",
              "crashes", "unfinished")
    lines = [header]
    for name, t in rows:
        n = t["w"] + t["d"] + t["l"]
        score = "%.1f%%" % (100.0 * (t["w"] + 0.5 * t["d"]) / n) if n else "-"
        value, interval = elo_text(t["w"], t["d"], t["l"]) if n else ("-", "")
        def pair(key):
            return "%d / %d" % tuple(t[key])
        lines.append((name, str(n), "%d-%d-%d" % (t["w"], t["d"], t["l"]), score, value, interval,
                      pair("time"), pair("illegal"), pair("crash"), str(t["unfinished"])))
    widths = [max(len(line[i]) for line in lines) for i in range(len(header))]
    for line in lines:
        print("  ".join(cell.ljust(w) for cell, w in zip(line, widths)).rstrip())
    print("(W-D-L, score and Elo are tolvak's; defects are counted as tolvak / opponent;"
          " xboard scores a crashed engine's game as lost on time)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tolvak", default=os.path.join(HERE, "..", "build", "tolvak"))
    parser.add_argument("--opponents", default="sjeng,hoichess", help="engine names, comma-separated")
    parser.add_argument("--games", type=int, default=40, help="games per opponent (even: each line twice)")
    parser.add_argument("--tc", default="0:10", help="xboard -tc (minutes:seconds per game)")
    parser.add_argument("--inc", type=float, default=0.1, help="increment in seconds")
    parser.add_argument("--parallel", type=int, default=2, help="games at once, all opponents together")
    parser.add_argument("--keep", help="directory to keep the PGN and debug files in")
    args = parser.parse_args()
    tolvak = os.path.abspath(args.tolvak)
    if not os.access(tolvak, os.X_OK):
        sys.exit("no tolvak binary at %s (build it first)" % tolvak)
    if args.games < 2 or args.games % 2:
        sys.exit("--games must be even: each opening line is played with both colours")
    for tool in (XBOARD, shutil.which("xvfb-run")):
        if not tool or not os.path.exists(tool):
            sys.exit("xboard and xvfb-run are needed (tools/setup.sh --match)")
    opponents = []
    for name in [o for o in args.opponents.split(",") if o]:
        command = find_engine(name)
        if command is None:
            sys.exit("opponent %s is not installed (not in /usr/games nor on PATH)" % name)
        opponents.append((name, command))
    print("tolvak vs %s: %d games each at %s + %gs, pondering on, %d at once" %
          (", ".join(n for n, _ in opponents), args.games, args.tc, args.inc, args.parallel))
    lines = args.games // 2
    # Each job plays a share of the lines, both colours of each; more jobs than workers keep them all busy.
    parts = max(1, min(lines, 2 * args.parallel))
    jobs = []
    with tempfile.TemporaryDirectory(prefix="tolvak-match-") as root, \
            concurrent.futures.ThreadPoolExecutor(max_workers=args.parallel) as pool:
        for name, command in opponents:
            first = 0
            for part in range(parts):
                count = lines // parts + (part < lines % parts)
                d = os.path.join(root, "%s-%d" % (name, part))
                os.makedirs(d)
                jobs.append((name, d, pool.submit(play, tolvak, name, command, first, count, args.tc, args.inc, d)))
                first += count
        totals = {}
        for name, d, job in jobs:
            pgn, debug = job.result()
            t = tally(pgn, debug)
            total = totals.setdefault(name, {"w": 0, "d": 0, "l": 0, "unfinished": 0, "time": [0, 0],
                                             "illegal": [0, 0], "crash": [0, 0]})
            for key, value in t.items():
                if isinstance(value, list):
                    total[key] = [a + b for a, b in zip(total[key], value)]
                else:
                    total[key] += value
            if args.keep:
                os.makedirs(args.keep, exist_ok=True)
                base = os.path.join(args.keep, os.path.basename(d))
                with open(base + ".pgn", "w") as f:
                    f.write(pgn)
                with open(base + ".debug", "w") as f:
                    f.write(debug)
    report([(name, totals[name]) for name, _ in opponents])


if __name__ == "__main__":
    main()
