// Finds the magic multipliers of the slider tables and writes them as board/magic_numbers.h.
//   g++ -O2 -std=c++20 tools/magic_finder.cpp -o /tmp/magic_finder && /tmp/magic_finder > board/magic_numbers.h
// Each square gets as many index bits as its occupancy mask has squares; a multiplier is accepted when
// every occupancy subset lands on a slot that holds its own attack set (constructive collisions allowed).
// The random stream has a fixed seed, so the output is the same on every run.
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using Bitboard = std::uint64_t;

const int kBishopSteps[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
const int kRookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

Bitboard Mask(int square, const int (*steps)[2]) {
  Bitboard mask = 0;
  for (int d = 0; d < 4; ++d) {
    int f = (square & 7) + steps[d][0], r = (square >> 3) + steps[d][1];
    while (f + steps[d][0] >= 0 && f + steps[d][0] < 8 && r + steps[d][1] >= 0 && r + steps[d][1] < 8) {
      mask |= Bitboard{1} << (r * 8 + f);
      f += steps[d][0];
      r += steps[d][1];
    }
  }
  return mask;
}

Bitboard Attacks(int square, Bitboard occupied, const int (*steps)[2]) {
  Bitboard attacks = 0;
  for (int d = 0; d < 4; ++d) {
    int f = (square & 7) + steps[d][0], r = (square >> 3) + steps[d][1];
    while (f >= 0 && f < 8 && r >= 0 && r < 8) {
      Bitboard bit = Bitboard{1} << (r * 8 + f);
      attacks |= bit;
      if (occupied & bit) break;
      f += steps[d][0];
      r += steps[d][1];
    }
  }
  return attacks;
}

std::uint64_t state = 0x9E3779B97F4A7C15ull;
std::uint64_t Next() {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}
std::uint64_t Sparse() { return Next() & Next() & Next(); }

Bitboard Find(int square, const int (*steps)[2]) {
  Bitboard mask = Mask(square, steps);
  int bits = std::popcount(mask);
  int count = 1 << bits;
  std::vector<Bitboard> subsets(count), attacks(count), used(count);
  std::vector<int> epoch(count, -1);
  for (int i = 0; i < count; ++i) {
    Bitboard subset = 0, m = mask;
    for (int b = 0; m; ++b, m &= m - 1)
      if (i & (1 << b)) subset |= m & -m;
    subsets[i] = subset;
    attacks[i] = Attacks(square, subset, steps);
  }
  for (int attempt = 0;; ++attempt) {
    Bitboard magic = Sparse();
    if (std::popcount((mask * magic) & 0xFF00000000000000ull) < 6) continue;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
      int index = static_cast<int>((subsets[i] * magic) >> (64 - bits));
      if (epoch[index] != attempt) {
        epoch[index] = attempt;
        used[index] = attacks[i];
      } else if (used[index] != attacks[i]) {
        ok = false;
      }
    }
    if (ok) return magic;
  }
}

}  // namespace

int main() {
  std::printf("// Magic multipliers of the slider tables, one per square; written by tools/magic_finder.cpp.\n");
  std::printf("#pragma once\n\n#include <cstdint>\n\nnamespace tolvak {\n\n");
  const char* names[2] = {"kBishopMagicNumbers", "kRookMagicNumbers"};
  const int (*steps[2])[2] = {kBishopSteps, kRookSteps};
  for (int kind = 0; kind < 2; ++kind) {
    std::printf("inline constexpr std::uint64_t %s[64] = {\n", names[kind]);
    for (int square = 0; square < 64; ++square) {
      Bitboard magic = Find(square, steps[kind]);
      std::printf("%s0x%016" PRIX64 "ull,%s", square % 4 == 0 ? "    " : " ", magic, square % 4 == 3 ? "\n" : "");
    }
    std::printf("};\n\n");
  }
  std::printf("}  // namespace tolvak\n");
  return 0;
}
