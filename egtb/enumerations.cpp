/*
 * Numbers the squares each kind of man may take for a given enemy king square, then runs a prefix
 * sum over the king pairs so that a group of men gets its first index for each pair. Group sizes
 * are computed from the square counts, so TbInitEnumerations must fill those first.
 */
#include "egtb/enumerations.h"

#include <cstring>

namespace tolvak {

namespace {
bool EnumerationsBuilt = false;

// Squares left for a man of the kind when the kings stand on k1 (own) and k2.
std::uint32_t Avail(int kind, int k1, int k2) {
  // The own king blocks a square only if the enumeration holds it: a rook against a king on a1 has
  // 61 squares, 60 with k1 on c1.
  return TbEnumerationCounts[kind][k2] - (TbSquareEnumerations[kind][k2 * 64 + k1] != 255 ? 1 : 0);
}

void BuildGroup(int a, int b, int c, bool pawnless) {
  const int slot = TbGroupSlot(pawnless, a, b, c);
  const auto& pairs = pawnless ? KingPairIndexPawnless : KingPairIndexPawn;
  std::int32_t* offsets = TbGroupOffsets[slot];
  std::uint32_t sum = 0;
  for (int k1 = 0; k1 < 64; ++k1)
    for (int k2 = 0; k2 < 64; ++k2) {
      const int pair = pairs[k1 * 64 + k2];
      if (pair == kTbNoPair) continue;
      // Stored before this pair's placements are added; two like men with na = 60 then advance sum
      // by 60 * 59 / 2 = 1770.
      offsets[pair] = static_cast<std::int32_t>(sum);
      const std::uint32_t na = Avail(a, k1, k2);
      if (b < 0)
        sum += na;
      else if (c < 0)
        sum += a == b ? na * (na - 1) / 2 : na * Avail(b, k1, k2);
      else if (a == b && b == c)
        sum += na * (na - 1) * (na - 2) / 6;
      else if (a == b)
        sum += na * (na - 1) / 2 * Avail(c, k1, k2);
      else if (b == c)
        sum += na * (Avail(b, k1, k2) * (Avail(b, k1, k2) - 1) / 2);
      else
        sum += na * Avail(b, k1, k2) * Avail(c, k1, k2);
    }
  TbGroupTotals[slot] = static_cast<std::int32_t>(sum);
}

void BuildGroupBothNumberings(int a, int b, int c) {
  BuildGroup(a, b, c, false);
  if (a >= 2 && (b < 0 || b >= 2) && (c < 0 || c >= 2)) BuildGroup(a, b, c, true);
}
}  // namespace

void TbBuildSquareEnumeration(int kind, std::uint8_t* enumeration, std::uint8_t* counts) {
  // Ordinals stay below 64, so 255 can mark a left-out square.
  std::memset(enumeration, 255, 4096);
  const int first = kind <= kTbKindPawn ? 8 : 0, last = kind <= kTbKindPawn ? 55 : 63;
  for (int k = 0; k < 64; ++k) {
    int n = 0;
    for (int s = first; s <= last; ++s)
      if (TbSquareAllowed(kind, k, s)) enumeration[k * 64 + s] = static_cast<std::uint8_t>(n++);
    counts[k] = static_cast<std::uint8_t>(n);
  }
}

void TbInitEnumerations() {
  // Runs on the command thread before any probe; the tables are static, so nothing can fail here.
  if (EnumerationsBuilt) return;
  EnumerationsBuilt = true;
  for (int kind = 0; kind < 6; ++kind) TbBuildSquareEnumeration(kind, TbSquareEnumerations[kind], TbEnumerationCounts[kind]);
  for (int a = 0; a <= 5; ++a) {
    BuildGroupBothNumberings(a, -1, -1);
    // Kind 0 groups only with itself; any other mix has slot -1, which BuildGroup would use as an
    // array index.
    for (int b = a == 0 ? 0 : 1; b <= (a == 0 ? 0 : a); ++b) {
      BuildGroupBothNumberings(a, b, -1);
      for (int c = (a == 0 && b == 0) ? 0 : 1; c <= (b == 0 ? 0 : b); ++c) BuildGroupBothNumberings(a, b, c);
    }
  }
}

}  // namespace tolvak
