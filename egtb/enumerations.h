// The building blocks of every tablebase index: the normalisation tables, the two king-pair numberings,
// the six square enumerations and the per-king-pair group offsets with their totals.
//
// The constant tables are compiled in. TbInitEnumerations builds the enumerations and the 92 offset tables
// once per run (later calls return at once); after that everything here is read-only and the index
// functions read it from any thread without locks.
#pragma once

#include <array>
#include <cstdint>

namespace tolvak {

// A king pair that no numbering holds (kings equal or adjacent, or a square outside the canonical region).
inline constexpr int kTbNoPair = 4000;
inline constexpr int kTbPawnPairs = 1806;
inline constexpr int kTbPawnlessPairs = 462;

// Enumeration kinds: the squares one man of the side to move may take, relative to the other king.
enum TbEnumerationKind : int {
  kTbKindPawnAny = 0,  // pawn that may give check (pawns of the side not to move): ranks 2-7
  kTbKindPawn = 1,     // pawn of the side to move: ranks 2-7 less the two that attack the king
  kTbKindKnight = 2,
  kTbKindBishop = 3,
  kTbKindRook = 4,
  kTbKindQueen = 5,
};

namespace tbdetail {
constexpr int File(int s) { return s & 7; }
constexpr int Rank(int s) { return s >> 3; }
constexpr int Abs(int x) { return x < 0 ? -x : x; }
constexpr bool Adjacent(int a, int b) {
  return a != b && Abs(File(a) - File(b)) <= 1 && Abs(Rank(a) - Rank(b)) <= 1;
}
constexpr bool OnDiagonal(int s) { return File(s) == Rank(s); }
constexpr bool InTriangle(int s) {
  return s == 0 || s == 1 || s == 2 || s == 3 || s == 9 || s == 10 || s == 11 || s == 18 || s == 19 ||
         s == 27;
}

template <class T, class F>
constexpr std::array<T, 64> Squares(F f) {
  std::array<T, 64> table{};
  for (int s = 0; s < 64; ++s) table[s] = static_cast<T>(f(s));
  return table;
}

constexpr bool PawnPairNumbered(int k1, int k2) { return File(k1) <= 3 && k2 != k1 && !Adjacent(k1, k2); }
constexpr bool PawnlessPairNumbered(int k1, int k2) {
  return InTriangle(k1) && k2 != k1 && !Adjacent(k1, k2) && (!OnDiagonal(k1) || File(k2) >= Rank(k2));
}

template <bool (*Numbered)(int, int)>
constexpr std::array<std::int16_t, 4096> NumberPairs() {
  std::array<std::int16_t, 4096> table{};
  int n = 0;
  for (int k1 = 0; k1 < 64; ++k1)
    for (int k2 = 0; k2 < 64; ++k2) table[k1 * 64 + k2] = static_cast<std::int16_t>(Numbered(k1, k2) ? n++ : kTbNoPair);
  return table;
}
}  // namespace tbdetail

// ---- Constant normalisation tables ----
inline constexpr std::array<std::int32_t, 2> TbInvertMask = {0, 56};
// 7 on files e-h: XOR brings the square to files a-d.
inline constexpr auto TbFileMirrorMask = tbdetail::Squares<std::int32_t>([](int s) { return s & 4 ? 7 : 0; });
// XOR brings the square into a1-d4.
inline constexpr auto TbQuadrantMask =
    tbdetail::Squares<std::int32_t>([](int s) { return (s & 4 ? 7 : 0) | (s & 32 ? 56 : 0); });
// a1, b1, c1, d1, b2, c2, d2, c3, d3, d4.
inline constexpr auto TbTriangle = tbdetail::Squares<std::uint8_t>([](int s) { return tbdetail::InTriangle(s); });
inline constexpr auto TbOffDiagonal =
    tbdetail::Squares<std::uint8_t>([](int s) { return !tbdetail::OnDiagonal(s); });
inline constexpr auto TbOnOrBelowDiagonal =
    tbdetail::Squares<std::uint8_t>([](int s) { return tbdetail::File(s) >= tbdetail::Rank(s); });
// Reflection in the a1-h8 diagonal.
inline constexpr auto TbTransposeSquare =
    tbdetail::Squares<std::int32_t>([](int s) { return tbdetail::File(s) * 8 + tbdetail::Rank(s); });

// [k1 * 64 + k2], k1 the king of the side to move: 0..1805 with k1 on files a-d, else kTbNoPair.
inline constexpr auto KingPairIndexPawn = tbdetail::NumberPairs<tbdetail::PawnPairNumbered>();
// 0..461 with k1 in the triangle (and k2 on or below the diagonal when k1 is on it), else kTbNoPair.
inline constexpr auto KingPairIndexPawnless = tbdetail::NumberPairs<tbdetail::PawnlessPairNumbered>();

// Whether a man of the kind may stand on s when the other king stands on `king`.
constexpr bool TbSquareAllowed(int kind, int king, int s) {
  if (s == king) return false;
  const int df = tbdetail::Abs(tbdetail::File(s) - tbdetail::File(king));
  const int dr = tbdetail::Abs(tbdetail::Rank(s) - tbdetail::Rank(king));
  switch (kind) {
    case kTbKindPawnAny:
      return s >= 8 && s <= 55;
    case kTbKindPawn:
      return s >= 8 && s <= 55 && !(king == s + 7 && tbdetail::File(s) != 0) &&
             !(king == s + 9 && tbdetail::File(s) != 7);
    case kTbKindKnight:
      return !((df == 1 && dr == 2) || (df == 2 && dr == 1));
    case kTbKindBishop:
      return !(df == 1 && dr == 1);
    case kTbKindRook:
      return !(df + dr == 1);
    default:
      return !(df <= 1 && dr <= 1);
  }
}

// ---- Tables built by TbInitEnumerations ----
// [kind][king * 64 + square]: ordinal of the square among those allowed for that king, 255 if left out.
inline std::uint8_t TbSquareEnumerations[6][4096];
// [kind][king]: how many squares are allowed.
inline std::uint8_t TbEnumerationCounts[6][64];

// Groups of one to three men of the side to move, written with their kinds in descending order, each for
// one numbering: P (pawn pairs, 1806) or N (pawnless pairs, 462). 92 exist: P(0)..P(5), N(2)..N(5), P(0,0),
// P(a,b) 5>=a>=b>=1, N(a,b) 5>=a>=b>=2, P(0,0,0), P(a,b,c) 5>=a>=b>=c>=1, N(a,b,c) 5>=a>=b>=c>=2.
inline constexpr int kTbGroupCount = 92;

namespace tbdetail {
constexpr bool GroupExists(bool pawnless, int a, int b, int c) {
  // kinds descending, -1 for an absent man
  if (a < 0 || a > 5 || b > a || c > b || (b < 0 && c >= 0)) return false;
  if (pawnless) return a >= 2 && (b < 0 || b >= 2) && (c < 0 || c >= 2);
  const int lowest = c >= 0 ? c : b >= 0 ? b : a;
  return lowest >= 1 || (a == 0 && b <= 0 && c <= 0);
}
constexpr int GroupKey(bool pawnless, int a, int b, int c) { return ((pawnless * 7 + a + 1) * 7 + b + 1) * 7 + c + 1; }
constexpr std::array<std::int8_t, 2 * 343> BuildGroupSlots() {
  std::array<std::int8_t, 2 * 343> slots{};
  for (auto& s : slots) s = -1;
  int n = 0;
  for (int a = 0; a <= 5; ++a)
    for (int b = -1; b <= a; ++b)
      for (int c = -1; c <= (b < 0 ? -1 : b); ++c)
        for (int pawnless = 0; pawnless <= 1; ++pawnless)
          if (GroupExists(pawnless, a, b, c)) slots[GroupKey(pawnless, a, b, c)] = static_cast<std::int8_t>(n++);
  return slots;
}
inline constexpr auto kGroupSlots = BuildGroupSlots();
}  // namespace tbdetail

// Slot of a group in TbGroupOffsets / TbGroupTotals (kinds descending, -1 for no man), or -1.
constexpr int TbGroupSlot(bool pawnless, int a, int b = -1, int c = -1) {
  return tbdetail::GroupExists(pawnless, a, b, c) ? tbdetail::kGroupSlots[tbdetail::GroupKey(pawnless, a, b, c)] : -1;
}

// [slot][pair]: the first group number of the pair (pawnless groups use the first 462 entries).
inline std::int32_t TbGroupOffsets[kTbGroupCount][kTbPawnPairs];
inline std::int32_t TbGroupTotals[kTbGroupCount];

// Builds the enumerations, their counts and all group offsets once per run.
void TbInitEnumerations();
// Fills one 4096-byte enumeration and its 64 counts for kind 0..5.
void TbBuildSquareEnumeration(int kind, std::uint8_t* enumeration, std::uint8_t* counts);

// ---- The same totals at compile time, from which the catalogue's entry counts follow ----
namespace tbdetail {
constexpr std::array<std::array<std::uint8_t, 64>, 6> BuildCounts() {
  std::array<std::array<std::uint8_t, 64>, 6> counts{};
  for (int kind = 0; kind < 6; ++kind)
    for (int k = 0; k < 64; ++k) {
      int n = 0;
      for (int s = 0; s < 64; ++s) n += TbSquareAllowed(kind, k, s);
      counts[kind][k] = static_cast<std::uint8_t>(n);
    }
  return counts;
}
inline constexpr auto kCounts = BuildCounts();

// Squares left for a man of the kind with the kings on k1 (own) and k2.
constexpr std::uint64_t Avail(int kind, int k1, int k2) { return kCounts[kind][k2] - (TbSquareAllowed(kind, k2, k1) ? 1 : 0); }

// Placements of the group for one king pair.
constexpr std::uint64_t GroupPlacements(int a, int b, int c, int k1, int k2) {
  const std::uint64_t na = Avail(a, k1, k2);
  if (b < 0) return na;
  const std::uint64_t nb = Avail(b, k1, k2);
  if (c < 0) return a == b ? na * (na - 1) / 2 : na * nb;
  const std::uint64_t nc = Avail(c, k1, k2);
  if (a == b && b == c) return na * (na - 1) * (na - 2) / 6;
  if (a == b) return na * (na - 1) / 2 * nc;
  if (b == c) return na * nb * (nb - 1) / 2;
  return na * nb * nc;
}

constexpr std::uint64_t GroupTotal(bool pawnless, int a, int b, int c) {
  std::uint64_t total = 0;
  for (int k1 = 0; k1 < 64; ++k1)
    for (int k2 = 0; k2 < 64; ++k2)
      if ((pawnless ? PawnlessPairNumbered(k1, k2) : PawnPairNumbered(k1, k2))) total += GroupPlacements(a, b, c, k1, k2);
  return total;
}
}  // namespace tbdetail

}  // namespace tolvak
