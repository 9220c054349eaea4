#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

#include "board/magic_numbers.h"
#include "board/mobility_defaults.h"

namespace tolvak {

namespace {

// Steps as (file, rank) changes; the board edge stops every walk, so nothing wraps around.
constexpr int kDiagonalSteps[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
constexpr int kStraightSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// The slider's relevant occupancy: each ray without its last (edge) square.
Bitboard SliderMask(int square, const int (*steps)[2]) {
  Bitboard mask = 0;
  for (int d = 0; d < 4; ++d) {
    int f = File(square) + steps[d][0], r = Rank(square) + steps[d][1];
    while (OnBoard(f + steps[d][0], r + steps[d][1])) {
      mask |= SetMask[SquareOf(f, r)];
      f += steps[d][0];
      r += steps[d][1];
    }
  }
  return mask;
}

// Rays outward up to and including the first occupied square.
Bitboard SliderAttacksByWalk(int square, Bitboard occupied, const int (*steps)[2]) {
  Bitboard attacks = 0;
  for (int d = 0; d < 4; ++d) {
    int f = File(square) + steps[d][0], r = Rank(square) + steps[d][1];
    while (OnBoard(f, r)) {
      Bitboard bit = SetMask[SquareOf(f, r)];
      attacks |= bit;
      if (occupied & bit) break;
      f += steps[d][0];
      r += steps[d][1];
    }
  }
  return attacks;
}

int BishopMobilityValue(int square, Bitboard attacks) {
  Bitboard reach = attacks | SetMask[square];
  int value = -10;
  for (int k = 0; k < 4; ++k) value += PopCount(reach & MobilityRings[k]) * BishopMobilityWeights[k];
  return value;
}

int RookMobilityValue(int square, Bitboard attacks) {
  Bitboard reach = attacks | SetMask[square];
  int index = -1;
  for (int k = 0; k < 4; ++k) index += PopCount(reach & MobilityFilePairs[k]) * RookMobilityWeights[k];
  // Other weights than the defaults could leave the curve; hold the index on it.
  return RookMobilityCurve[std::clamp(index, 0, 47)];
}

void BuildSlider(MagicSquare* magics, const std::uint64_t* numbers, Bitboard* attack_table,
                 std::int16_t* mobility_table, const int (*steps)[2], bool bishop) {
  std::uint32_t offset = 0;
  for (int square = 0; square < 64; ++square) {
    MagicSquare& m = magics[square];
    m.mask = SliderMask(square, steps);
    m.magic = numbers[square];
    int bits = PopCount(m.mask);
    m.shift = static_cast<std::uint32_t>(64 - bits);
    m.offset = offset;
    // Counter bit b stands for the b-th lowest square of the mask.
    for (std::uint32_t counter = 0; counter < (1u << bits); ++counter) {
      Bitboard subset = 0, rest = m.mask;
      for (int b = 0; rest; ++b, rest &= rest - 1)
        if (counter & (1u << b)) subset |= rest & (0 - rest);
      Bitboard attacks = SliderAttacksByWalk(square, subset, steps);
      std::uint32_t index = SliderIndex(m, subset);
      attack_table[index] = attacks;
      mobility_table[index] = static_cast<std::int16_t>(bishop ? BishopMobilityValue(square, attacks)
                                                               : RookMobilityValue(square, attacks));
    }
    offset += 1u << bits;
  }
}

// Each from the entry for half the value: lowest and highest set bit (16 and 64 for 0).
constexpr tables_detail::BitScan16 BuildBitScan16() {
  tables_detail::BitScan16 t{};
  t.lsb[0] = 16;
  t.msb[0] = 64;
  for (int v = 1; v < 65536; ++v) {
    t.lsb[v] = static_cast<std::uint8_t>(v & 1 ? 0 : t.lsb[v >> 1] + 1);
    t.msb[v] = static_cast<std::uint8_t>(v == 1 ? 0 : t.msb[v >> 1] + 1);
  }
  return t;
}

constexpr tables_detail::OutsidePassers BuildOutsidePassers() {
  tables_detail::OutsidePassers t{};
  int low[256], high[256];  // lowest and highest file of a set, 8 for none
  for (int v = 0; v < 256; ++v) {
    low[v] = v ? std::countr_zero(static_cast<unsigned>(v)) : 8;
    high[v] = v ? 31 - std::countl_zero(static_cast<unsigned>(v)) : 8;
  }
  for (int a = 0; a < 256; ++a) {
    const bool single = a != 0 && (a & (a - 1)) == 0;
    for (int b = 0; b < 256; ++b) {
      const bool first = b == 0 || low[a] <= low[b] - 2;
      int z = first ? 1 : 0;
      if (b == 0 || high[a] >= high[b] + 2) z = first ? 2 : 1;
      if (single && z > 0) z = 1;
      t.table[a][b] = static_cast<std::uint8_t>(z);
    }
  }
  return t;
}

}  // namespace

constexpr tables_detail::BitScan16 kBitScan16 = BuildBitScan16();
constexpr tables_detail::OutsidePassers kOutsidePassers = BuildOutsidePassers();

void InitializeMagicTables() {
  BuildSlider(BishopMagics, kBishopMagicNumbers, BishopAttackTable, BishopMobility, kDiagonalSteps, true);
  BuildSlider(RookMagics, kRookMagicNumbers, RookAttackTable, RookMobility, kStraightSteps, false);
}

void InitializeTables() { InitializeMagicTables(); }

}  // namespace tolvak
