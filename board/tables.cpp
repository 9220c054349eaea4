#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

#include "board/magic_numbers.h"
#include "evaluate/mobility_defaults.h"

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

int Chebyshev(int a, int b) { return std::max(std::abs(File(a) - File(b)), std::abs(Rank(a) - Rank(b))); }

}  // namespace

void InitializeMasks() {
  for (int sq = 0; sq < 64; ++sq) {
    SetMask[sq] = Bitboard{1} << sq;
    ClearMask[sq] = ~SetMask[sq];
  }
  SetMask[64] = 0;
  ClearMask[64] = 0;
  for (int i = 0; i < 8; ++i) {
    RankMask[i] = Bitboard{0xFF} << (8 * i);
    FileMask[i] = Bitboard{0x0101010101010101} << i;
  }
  for (int sq = 0; sq < 64; ++sq) {
    int f = File(sq), r = Rank(sq);
    DuoMask[sq] = 0;
    ConnectedMask[sq] = 0;
    if (r < 1 || r > 6) continue;
    for (int df : {-1, 1}) {
      if (f + df < 0 || f + df > 7) continue;
      DuoMask[sq] |= SetMask[SquareOf(f + df, r)];
      for (int dr = -1; dr <= 1; ++dr) ConnectedMask[sq] |= SetMask[SquareOf(f + df, r + dr)];
    }
  }
  for (int v = 0; v < 65536; ++v) {
    LSB16[v] = static_cast<std::uint8_t>(v ? std::countr_zero(static_cast<unsigned>(v)) : 16);
    MSB16[v] = static_cast<std::uint8_t>(v ? 31 - std::countl_zero(static_cast<unsigned>(v)) : 64);
  }
  for (int v = 0; v < 256; ++v) {
    LSB8[v] = static_cast<std::uint8_t>(v ? std::countr_zero(static_cast<unsigned>(v)) : 8);
    MSB8[v] = static_cast<std::uint8_t>(v ? 31 - std::countl_zero(static_cast<unsigned>(v)) : 8);
    PopCount8[v] = static_cast<std::uint8_t>(std::popcount(static_cast<unsigned>(v)));
  }
  TransRefClearMask = 0xE7FFFFFFFFFE0000ull;

  FilesEtoHMask = 0xF0F0F0F0F0F0F0F0ull;
  FilesAtoDMask = 0x0F0F0F0F0F0F0F0Full;
  FilesFtoHMask = 0xE0E0E0E0E0E0E0E0ull;
  FilesAtoCMask = 0x0707070707070707ull;
  constexpr int a1 = 0, b1 = 1, g1 = 6, h1 = 7, a2 = 8, h2 = 15, a7 = 48, h7 = 55, a8 = 56, b8 = 57, g8 = 62,
                h8 = 63;
  CornerH7Mask = SetMask[h7];
  CornerH7H8Mask = SetMask[h7] | SetMask[h8];
  CornerH7G8H8Mask = SetMask[h7] | SetMask[g8] | SetMask[h8];
  CornerH2Mask = SetMask[h2];
  CornerH2H1Mask = SetMask[h2] | SetMask[h1];
  CornerH2G1H1Mask = SetMask[h2] | SetMask[g1] | SetMask[h1];
  CornerA7Mask = SetMask[a7];
  CornerA7A8Mask = SetMask[a7] | SetMask[a8];
  CornerA7A8B8Mask = SetMask[a7] | SetMask[a8] | SetMask[b8];
  CornerA2Mask = SetMask[a2];
  CornerA2A1Mask = SetMask[a2] | SetMask[a1];
  CornerA2A1B1Mask = SetMask[a2] | SetMask[a1] | SetMask[b1];
}

void InitializeMagicTables() {
  BuildSlider(BishopMagics, kBishopMagicNumbers, BishopAttackTable, BishopMobility, kDiagonalSteps, true);
  BuildSlider(RookMagics, kRookMagicNumbers, RookAttackTable, RookMobility, kStraightSteps, false);
}

void InitializeAttackTables() {
  constexpr int kKnightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  constexpr int kKingSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  // (file, rank) change of each entry of DirectionalRays.
  constexpr int kRaySteps[8][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int sq = 0; sq < 64; ++sq) {
    int f = File(sq), r = Rank(sq);
    KnightAttacks[sq] = KingAttacks[sq] = 0;
    for (const auto& s : kKnightSteps)
      if (OnBoard(f + s[0], r + s[1])) KnightAttacks[sq] |= SetMask[SquareOf(f + s[0], r + s[1])];
    for (const auto& s : kKingSteps)
      if (OnBoard(f + s[0], r + s[1])) KingAttacks[sq] |= SetMask[SquareOf(f + s[0], r + s[1])];
    PawnAttacks[kWhite][sq] = PawnAttacks[kBlack][sq] = 0;
    for (int df : {-1, 1}) {
      if (OnBoard(f + df, r + 1)) PawnAttacks[kWhite][sq] |= SetMask[SquareOf(f + df, r + 1)];
      if (OnBoard(f + df, r - 1)) PawnAttacks[kBlack][sq] |= SetMask[SquareOf(f + df, r - 1)];
    }
    for (int d = 0; d < 8; ++d) {
      Bitboard ray = 0;
      for (int nf = f + kRaySteps[d][0], nr = r + kRaySteps[d][1]; OnBoard(nf, nr);
           nf += kRaySteps[d][0], nr += kRaySteps[d][1])
        ray |= SetMask[SquareOf(nf, nr)];
      DirectionalRays[d][sq] = ray;
    }
    BishopRays[sq] = DirectionalRays[kRayPlus7][sq] | DirectionalRays[kRayPlus9][sq] |
                     DirectionalRays[kRayMinus7][sq] | DirectionalRays[kRayMinus9][sq];
    RookRays[sq] = FileMask[f] | RankMask[r];
  }
  KnightAttacks[64] = KingAttacks[64] = PawnAttacks[kWhite][64] = PawnAttacks[kBlack][64] = 0;
  BishopRays[64] = RookRays[64] = 0;
  for (int from = 0; from < 64; ++from) {
    for (int to = 0; to < 64; ++to) {
      SquaresBetween[from][to] = 0;
      LineDirection[from][to] = 0;
    }
    for (int d = 0; d < 8; ++d) {
      Bitboard between = 0;
      for (int nf = File(from) + kRaySteps[d][0], nr = Rank(from) + kRaySteps[d][1]; OnBoard(nf, nr);
           nf += kRaySteps[d][0], nr += kRaySteps[d][1]) {
        int to = SquareOf(nf, nr);
        SquaresBetween[from][to] = between;
        LineDirection[from][to] = static_cast<std::int8_t>(kRayStep[d]);
        between |= SetMask[to];
      }
    }
  }
}

void InitializePawnMasks() {
  for (int sq = 0; sq < 64; ++sq) {
    int f = File(sq), r = Rank(sq);
    Bitboard files = FileMask[f];
    Bitboard adjacent = 0;
    if (f > 0) adjacent |= FileMask[f - 1];
    if (f < 7) adjacent |= FileMask[f + 1];
    files |= adjacent;
    AdjacentFilesMask[sq] = adjacent;
    Bitboard above = 0, below = 0;
    for (int rr = r + 1; rr < 8; ++rr) above |= RankMask[rr];
    for (int rr = r - 1; rr >= 0; --rr) below |= RankMask[rr];
    PassedPawnMask[kWhite][sq] = files & above;
    PassedPawnMask[kBlack][sq] = files & below;
    PawnAttackSpan[kWhite][sq] = r == 7 ? 0 : adjacent & below;
    PawnAttackSpan[kBlack][sq] = r == 0 ? 0 : adjacent & above;
    EnPassantNeighbours[sq] = 0;
    if (r == 3 || r == 4) {
      if (f > 0) EnPassantNeighbours[sq] |= SetMask[sq - 1];
      if (f < 7) EnPassantNeighbours[sq] |= SetMask[sq + 1];
    }
  }
  for (int f = 0; f < 8; ++f) {
    Bitboard toward_h = 0, toward_a = 0;
    for (int df = 1; df <= 2; ++df) {
      if (f + df < 8) toward_h |= FileMask[f + df];
      if (f - df >= 0) toward_a |= FileMask[f - df];
    }
    ShelterMasks[0][f] = toward_h & (RankMask[1] | RankMask[2]);
    ShelterMasks[1][f] = toward_h & (RankMask[5] | RankMask[6]);
    ShelterMasks[2][f] = toward_a & (RankMask[1] | RankMask[2]);
    ShelterMasks[3][f] = toward_a & (RankMask[5] | RankMask[6]);
  }
  // Squares from which a king catches the pawn: within king distance (moves to promote + e) of the
  // promotion square; a pawn on its start rank promotes in 5 moves with its double step.
  for (int sq = 0; sq < 64; ++sq) {
    for (int row = 0; row < 4; ++row) PawnRaceSquares[row][sq] = 0;
    int f = File(sq), r = Rank(sq);
    if (r < 1 || r > 6) continue;
    int white_moves = r == 1 ? 5 : 7 - r;
    int black_moves = r == 6 ? 5 : r;
    int white_queen = SquareOf(f, 7), black_queen = SquareOf(f, 0);
    for (int t = 0; t < 64; ++t) {
      int dw = Chebyshev(t, white_queen), db = Chebyshev(t, black_queen);
      if (db <= black_moves) PawnRaceSquares[0][sq] |= SetMask[t];
      if (db <= black_moves + 1) PawnRaceSquares[1][sq] |= SetMask[t];
      if (dw <= white_moves + 1) PawnRaceSquares[2][sq] |= SetMask[t];
      if (dw <= white_moves) PawnRaceSquares[3][sq] |= SetMask[t];
    }
  }
  for (int a = 0; a < 256; ++a) {
    int low_a = LSB8[a], high_a = MSB8[a];  // 8 for an empty set
    bool single = a != 0 && (a & (a - 1)) == 0;
    for (int b = 0; b < 256; ++b) {
      int z = 0;
      bool first = b == 0 || low_a <= LSB8[b] - 2;
      if (first) z = 1;
      if (b == 0 || high_a >= MSB8[b] + 2) z = first ? 2 : 1;
      if (single && z > 0) z = 1;
      OutsidePasserTable[a][b] = static_cast<std::uint8_t>(z);
    }
  }
  Rank3Mask = 0x0000000000FF0000ull;
  Rank6Mask = 0x0000FF0000000000ull;
  NotAFileMask = 0xFEFEFEFEFEFEFEFEull;
  NotHFileMask = 0x7F7F7F7F7F7F7F7Full;
  FilesBtoGMask = 0x7E7E7E7E7E7E7E7Eull;
  InnerSquaresMask = 0x007E7E7E7E7E7E00ull;
  FilesAandHMask = 0x8181818181818181ull;
  DarkSquaresMask = 0xAA55AA55AA55AA55ull;
}

void InitializeTables() {
  InitializeMasks();
  InitializeMagicTables();
  InitializeAttackTables();
  InitializePawnMasks();
}

}  // namespace tolvak
