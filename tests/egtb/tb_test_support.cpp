/*
 * Turns placements of men, written as text or drawn at random, into the slot lists that the table
 * index functions take, and calls those functions with or without their range guard. A Placement
 * is built first, Fill lays it out in two lists, and a lookup by table id and side picks the
 * function. Legality is decided here from occupancy and attacks alone; both the random generator
 * and the search for the largest index pass their candidates through it. The lookup tables are
 * constant, so calls share no changing state apart from the random generator handed in.
 */
#include "tb_test_support.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "egtb/index_functions.h"

namespace tolvak::tbtest {

namespace {

// Gives 0 for a letter that is no man, the king included, so ParseMen has to deal with 'K' before
// asking.
int KindOf(char c) {
  switch (c) {
    case 'P': case 'p': return 1;
    case 'N': case 'n': return 2;
    case 'B': case 'b': return 3;
    case 'R': case 'r': return 4;
    case 'Q': case 'q': return 5;
    default: return 0;
  }
}

using Fn = std::uint64_t (*)(const TbManList&, const TbManList&, std::int32_t, std::int32_t);
// The program's own unguarded functions: instantiating the index templates here again made this the
// slowest unit of the build by far.
#define TOLVAK_TEST_UNGUARDED(id, camel, name, flags, short0, short1) \
  {&TbIndexUnguarded##camel##Wtm, &TbIndexUnguarded##camel##Btm},
// Row 0 is a filler that lets table ids index the array directly, so id 0 must not be called.
// Column 0 is white to move, column 1 black to move.
const Fn kUnguarded[441][2] = {{nullptr, nullptr}, TB_TABLE_ROWS(TOLVAK_TEST_UNGUARDED)};
#undef TOLVAK_TEST_UNGUARDED

#define TOLVAK_TEST_RANGE(id, camel, name, flags, short0, short1) {kTbSideRange<id, 0>, kTbSideRange<id, 1>},
const std::uint64_t kRanges[441][2] = {{0, 0}, TB_TABLE_ROWS(TOLVAK_TEST_RANGE)};
#undef TOLVAK_TEST_RANGE

int File(int s) { return s & 7; }
int Rank(int s) { return s >> 3; }

// Whether the men of `colour` attack square `target`, with `occupied` blocking the sliders.
bool Attacks(const Placement& p, int colour, int target, std::uint64_t occupied) {
  // File and rank are tested apart, so a slide that leaves the h-file cannot wrap round to the
  // a-file of the next rank.
  auto on_board = [](int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; };
  const int tf = File(target), tr = Rank(target);
  // pawns: white pawns attack one rank up, black pawns one rank down
  for (int i = 0; i < p.count[colour][1]; ++i) {
    const int s = p.men[colour][1][i];
    const int dr = colour == 0 ? 1 : -1;
    if (Rank(s) + dr == tr && (File(s) - tf == 1 || tf - File(s) == 1)) return true;
  }
  for (int i = 0; i < p.count[colour][2]; ++i) {
    const int s = p.men[colour][2][i];
    const int df = std::abs(File(s) - tf), dr = std::abs(Rank(s) - tr);
    if ((df == 1 && dr == 2) || (df == 2 && dr == 1)) return true;
  }
  auto slides = [&](int s, bool diagonal, bool straight) {
    static const int kDirs[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    // The first four directions are diagonal and the last four straight: a bishop runs 0 to 3, a
    // rook 4 to 7, a queen all eight.
    for (int d = diagonal ? 0 : 4; d < (straight ? 8 : 4); ++d) {
      int f = File(s) + kDirs[d][0], r = Rank(s) + kDirs[d][1];
      for (; on_board(f, r); f += kDirs[d][0], r += kDirs[d][1]) {
        // The target is compared before the blocker test because it is normally occupied itself,
        // by the king being attacked.
        if (r * 8 + f == target) return true;
        if (occupied & (std::uint64_t{1} << (r * 8 + f))) break;
      }
    }
    return false;
  };
  for (int kind = 3; kind <= 5; ++kind)
    for (int i = 0; i < p.count[colour][kind]; ++i)
      if (slides(p.men[colour][kind][i], kind != 4, kind != 3)) return true;
  // Kings are not looked at as attackers; Legal covers them with its own distance test.
  return false;
}

}  // namespace

// Reads just two characters, so it also works in the middle of a longer list. The range is not
// checked.
int Square(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// Appends to the men already in p, while a second 'K' replaces the first. Spaces are skipped
// wherever a man could start, so they are optional between men.
void ParseMen(const char* text, int colour, Placement& p) {
  for (const char* c = text; *c;) {
    if (*c == ' ') {
      ++c;
      continue;
    }
    const char letter = *c++;
    const int square = Square(c);
    c += 2;
    if (letter == 'K') {
      p.king[colour] = square;
    } else {
      const int kind = KindOf(letter);
      // Three is the size of the last array dimension, so this must be tested before the man is
      // stored.
      if (!kind || p.count[colour][kind] >= 3) throw std::runtime_error("bad man list");
      p.men[colour][kind][p.count[colour][kind]++] = square;
    }
  }
}

Placement MakePlacement(const char* white, const char* black, int ep) {
  Placement p;
  ParseMen(white, 0, p);
  ParseMen(black, 1, p);
  p.ep = ep;
  return p;
}

int RowOf(const std::string& name) {
  for (int id = 1; id <= kTbTableCount; ++id)
    if (name == TablebaseDescriptors[id].name) return id;
  throw std::runtime_error("no table " + name);
}

void Fill(const Placement& p, TbManList& white, TbManList& black) {
  // Slots the functions never read get squares that would disturb them if they were read.
  for (int i = 0; i < 16; ++i) white.square[i] = black.square[i] = 63 - i;
  TbManList* lists[2] = {&white, &black};
  for (int colour = 0; colour < 2; ++colour) {
    // Men of one kind take consecutive slots from the first slot of that kind, in the order they
    // have in the placement.
    lists[colour]->square[kTbSlotKing] = p.king[colour];
    for (int kind = 1; kind <= 5; ++kind)
      for (int i = 0; i < p.count[colour][kind]; ++i)
        lists[colour]->square[kTbFirstSlot[kind] + i] = p.men[colour][kind][i];
  }
}

bool Legal(const Placement& p, int side) {
  std::uint64_t occupied = 0;
  auto put = [&occupied](int s) {
    // The range test comes first because shifting a 64-bit value by a negative count or by 64 and
    // more is undefined. A square already taken fails as well.
    if (s < 0 || s > 63 || (occupied >> s & 1)) return false;
    occupied |= std::uint64_t{1} << s;
    return true;
  };
  for (int colour = 0; colour < 2; ++colour) {
    if (!put(p.king[colour])) return false;
    for (int kind = 1; kind <= 5; ++kind)
      for (int i = 0; i < p.count[colour][kind]; ++i) {
        const int s = p.men[colour][kind][i];
        if (!put(s)) return false;
        if (kind == 1 && (s < 8 || s > 55)) return false;
      }
  }
  const int wk = p.king[0], bk = p.king[1];
  if (std::abs(File(wk) - File(bk)) <= 1 && std::abs(Rank(wk) - Rank(bk)) <= 1) return false;
  const int mover = side, other = 1 - side;
  // The side that just moved may not have left its king attacked; the mover's own king may be in
  // check.
  if (Attacks(p, mover, p.king[other], occupied)) return false;
  if (p.ep != kTbNoEnPassant) {
    const int e = p.ep;
    if (e < 0 || e > 63) return false;
    if (Rank(e) != (mover == 0 ? 5 : 2)) return false;
    // With white to move and e6 (44), the black pawn must stand on e5 (36) and have come from e7
    // (52).
    const int advanced = mover == 0 ? e - 8 : e + 8, from = mover == 0 ? e + 8 : e - 8;
    bool found = false;
    for (int i = 0; i < p.count[other][1]; ++i) found |= p.men[other][1][i] == advanced;
    if (!found || (occupied >> e & 1) || (occupied >> from & 1)) return false;
    bool capturer = false;
    for (int i = 0; i < p.count[mover][1]; ++i) {
      const int c = p.men[mover][1][i];
      // Files are compared rather than square numbers, so h5 and a6, which are neighbours as
      // numbers, do not count as adjacent.
      if (Rank(c) == Rank(advanced) && std::abs(File(c) - File(advanced)) == 1) capturer = true;
    }
    if (!capturer) return false;
  }
  return true;
}

Placement Mirrored(const Placement& p, int flip) {
  Placement m = p;
  for (int colour = 0; colour < 2; ++colour) {
    m.king[colour] ^= flip;
    for (int kind = 1; kind <= 5; ++kind)
      for (int i = 0; i < p.count[colour][kind]; ++i) m.men[colour][kind][i] ^= flip;
  }
  // The marker for no en passant square must stay as it is; flipped, it would no longer be
  // recognised.
  if (p.ep != kTbNoEnPassant) m.ep ^= flip;
  return m;
}

// A white pawn on e2 (12) becomes a black pawn on e7 (52). The placement holds no side to move, so
// the caller has to exchange that too.
Placement ColourReversed(const Placement& p) {
  Placement m;
  for (int colour = 0; colour < 2; ++colour) {
    m.king[colour] = p.king[1 - colour] ^ 56;
    for (int kind = 1; kind <= 5; ++kind) {
      m.count[colour][kind] = p.count[1 - colour][kind];
      for (int i = 0; i < p.count[1 - colour][kind]; ++i) m.men[colour][kind][i] = p.men[1 - colour][kind][i] ^ 56;
    }
  }
  m.ep = p.ep == kTbNoEnPassant ? p.ep : p.ep ^ 56;
  return m;
}

std::uint64_t IndexUnguarded(int id, int side, const Placement& p, int invert) {
  TbManList white, black;
  Fill(p, white, black);
  return kUnguarded[id][side](white, black, p.ep, invert);
}

std::uint64_t IndexOf(int id, int side, const Placement& p, int invert) {
  TbManList white, black;
  Fill(p, white, black);
  return TbIndexFunction(id, side)(white, black, p.ep, invert);
}

std::uint64_t RangeOf(int id, int side) { return kRanges[id][side]; }
std::uint64_t EntriesOf(int id, int side) { return TablebaseDescriptors[id].entries[side]; }

// Draws whole placements until one is legal, at most 20000 times. The same generator state gives
// the same placement; on failure p may hold the last rejected draw.
bool RandomLegal(int id, int side, std::mt19937& rng, Placement& p, bool with_ep) {
  const auto& row = tbindex::kRows[id];
  for (int attempt = 0; attempt < 20000; ++attempt) {
    p = Placement{};
    p.king[0] = static_cast<int>(rng() % 64);
    p.king[1] = static_cast<int>(rng() % 64);
    for (int colour = 0; colour < 2; ++colour)
      for (int kind = 1; kind <= 5; ++kind) {
        p.count[colour][kind] = (colour == 0 ? row.white : row.black)[kind];
        for (int i = 0; i < p.count[colour][kind]; ++i)
          p.men[colour][kind][i] = kind == 1 ? 8 + static_cast<int>(rng() % 48) : static_cast<int>(rng() % 64);
      }
    if (with_ep) {
      // make one pawn of the side not to move the one that just advanced two squares
      const int other = 1 - side;
      // No draw could help a table lacking pawns on either side, so this gives up at once.
      if (p.count[other][1] == 0 || p.count[side][1] == 0) return false;
      const int file = static_cast<int>(rng() % 8);
      const int advanced = (other == 1 ? 4 : 3) * 8 + file;
      p.men[other][1][0] = advanced;
      const int dir = (rng() & 1) ? 1 : -1;
      if (file + dir < 0 || file + dir > 7) continue;
      p.men[side][1][0] = advanced + dir;
      // For white to move on the e-file, the black pawn goes to e5 (36), the capturer to d5 or f5
      // and the en passant square to e6 (44).
      p.ep = other == 1 ? advanced + 8 : advanced - 8;
    }
    if (Legal(p, side)) return true;
  }
  return false;
}

std::uint64_t LargestLegalIndexPlusOne(int id, int side) {
  const auto& row = tbindex::kRows[id];
  const bool pawns = row.white[1] + row.black[1] > 0;
  const bool ep_region = row.white[1] > 0 && row.black[1] > 0;
  const bool forward = side == 1 && (row.flags & 1) && id >= 201 && id <= 265;
  if (forward) return LargestLegalIndexPlusOne(id, 0);  // the black-to-move file is the white-to-move one
  const auto& mover = side == 0 ? row.white : row.black;
  const int mover_men = mover[1] + mover[2] + mover[3] + mover[4] + mover[5];
  // Black to move numbers a group holding a pawn upside down: its last king pair is d1-h1 on the board.
  const bool flipped = side == 1 && pawns && (mover_men == 0 || mover[1] > 0);
  // Squares by number: 27 is d4, 59 d8, 63 h8, 3 d1 and 7 h1. Trying one king pair instead of all
  // keeps the search short.
  const int k_mover = !pawns ? 27 : flipped ? 3 : 59, k_other = !pawns ? 63 : flipped ? 7 : 63;

  std::uint64_t best = 0;
  // Tells a largest index of 0 from no legal position found.
  bool any = false;
  Placement p;
  for (int colour = 0; colour < 2; ++colour)
    for (int kind = 1; kind <= 5; ++kind) p.count[colour][kind] = (colour == 0 ? row.white : row.black)[kind];

  // Visits every placement of the men with the kings fixed; like men in ascending order.
  std::function<void(int, int, int, std::uint64_t, const std::function<void()>&)> place =
      [&](int colour, int kind, int i, std::uint64_t occupied, const std::function<void()>& visit) {
        if (colour == 2) return visit();
        if (kind == 6) return place(colour + 1, 1, 0, occupied, visit);
        if (i == p.count[colour][kind]) return place(colour, kind + 1, 0, occupied, visit);
        // Starting above the previous like man visits each set of squares once: two knights on b1
        // and c1 are not tried again as c1 and b1.
        const int first = i > 0 ? p.men[colour][kind][i - 1] + 1 : (kind == 1 ? 8 : 0);
        const int last = kind == 1 ? 55 : 63;
        for (int s = first; s <= last; ++s) {
          if (occupied >> s & 1) continue;
          p.men[colour][kind][i] = s;
          place(colour, kind, i + 1, occupied | (std::uint64_t{1} << s), visit);
        }
      };
  auto scan = [&](int king_mover, int king_other, bool with_ep) {
    p.king[side] = king_mover;
    p.king[1 - side] = king_other;
    const std::uint64_t kings = (std::uint64_t{1} << king_mover) | (std::uint64_t{1} << king_other);
    const int other = 1 - side;
    place(0, 1, 0, kings, [&] {
      if (!with_ep) {
        p.ep = kTbNoEnPassant;
        if (Legal(p, side)) {
          TbManList w, b;
          Fill(p, w, b);
          const std::uint64_t index = kUnguarded[id][side](w, b, p.ep, 0);
          if (!any || index > best) best = index;
          any = true;
        }
        return;
      }
      // Each enemy pawn on its double-step rank is tried in turn as the one that just advanced,
      // since one placement can allow several en passant squares.
      for (int i = 0; i < p.count[other][1]; ++i) {
        const int advanced = p.men[other][1][i];
        if (Rank(advanced) != (other == 1 ? 4 : 3)) continue;
        p.ep = other == 1 ? advanced + 8 : advanced - 8;
        if (Legal(p, side)) {
          TbManList w, b;
          Fill(p, w, b);
          const std::uint64_t index = kUnguarded[id][side](w, b, p.ep, 0);
          if (!any || index > best) best = index;
          any = true;
        }
      }
      p.ep = kTbNoEnPassant;
    });
  };
  if (ep_region) {
    scan(59, 63, true);
    if (any) return best + 1;  // the region lies after every ordinary entry
  }
  // Reached for tables without the en passant region, and also when the scan of that region found
  // nothing legal.
  scan(k_mover, k_other, false);
  return any ? best + 1 : 0;
}

// Unset, empty and exactly "0" mean no; any other text, even "no", turns the slow checks on.
bool SlowTests() {
  const char* v = std::getenv("TOLVAK_SLOW_TESTS");
  return v && *v && std::strcmp(v, "0") != 0;
}

}  // namespace tolvak::tbtest
