"""Draws hash key table entries with a separate implementation of the program's generator (55-word
additive lagged Fibonacci, i = 54, j = 23, the start words of board/random.h), for the key-table test
in tests/board/test_position.cpp. Usage: python3 tools/oracle/random_tables.py"""

import re
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def seed_words():
    text = open(os.path.join(HERE, "..", "..", "board", "random.h")).read()
    block = text[text.index("RandomSeedTable[55]"):]
    block = block[:block.index("};")]
    words = [int(w, 16) for w in re.findall(r"0x([0-9A-Fa-f]{8})", block)]
    assert len(words) == 55
    return words


def outputs(count):
    # Written from the rule o[n] = o[n - 55] + o[n - 24] (mod 2^32) over the start words taken in the
    # order the two indices walk them down from 54 and 23.
    s = seed_words()
    history = {}
    for k in range(55):
        history[k - 55] = s[54 - k]
    out = []
    for n in range(count):
        value = (history[n - 55] + history[n - 24]) & 0xFFFFFFFF
        history[n] = value
        out.append(value)
    return out


def main():
    o = outputs(1576)
    pairs = [o[2 * k] | (o[2 * k + 1] << 32) for k in range(788)]
    names = {}
    n = 0
    for c in range(2):
        for kind in range(1, 7):
            for sq in range(64):
                names["PieceRandom[%d][%d][%d]" % (c, kind, sq)] = pairs[n]
                n += 1
    for name in ("CastleRandom[0][0]", "CastleRandom[1][0]", "CastleRandom[0][1]", "CastleRandom[1][1]"):
        names[name] = pairs[n]
        n += 1
    for sq in list(range(16, 24)) + list(range(40, 48)):
        names["EnPassantRandom[%d]" % sq] = pairs[n]
        n += 1
    assert n == 788
    for name in ("PieceRandom[0][1][8]", "PieceRandom[0][6][63]", "PieceRandom[1][1][8]",
                 "PieceRandom[1][6][63]", "CastleRandom[0][0]", "CastleRandom[1][1]", "EnPassantRandom[16]",
                 "EnPassantRandom[47]"):
        print("%-24s 0x%016X" % (name, names[name]))


if __name__ == "__main__":
    main()
