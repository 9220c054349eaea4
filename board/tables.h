// Attack sets, masks, bit-scan tables and the magic slider tables, read by every search thread without
// locks. The fixed tables are compile-time constants (they never depend on anything but the board), so
// no code can read them before they hold their values; the magic slider tables, whose mobility values
// follow the personality weights, are built once at start-up (InitializeMagicTables) and read-only after.
#pragma once

#include <bit>
#include <cstdint>

#include "board/position.h"

#if defined(TOLVAK_USE_PEXT)
#include <immintrin.h>
#endif

namespace tolvak {

// Index of each direction in DirectionalRays.
enum RayDirection : int {
  kRayPlus7 = 0,   // north-west
  kRayPlus9 = 1,   // north-east
  kRayMinus7 = 2,  // south-east
  kRayMinus9 = 3,  // south-west
  kRayPlus1 = 4,   // east
  kRayMinus1 = 5,  // west
  kRayPlus8 = 6,   // north
  kRayMinus8 = 7,  // south
};
inline constexpr int kRayStep[8] = {7, 9, -7, -9, 1, -1, 8, -8};

namespace tables_detail {

constexpr bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
constexpr int Distance(int a, int b) {
  const int df = File(a) > File(b) ? File(a) - File(b) : File(b) - File(a);
  const int dr = Rank(a) > Rank(b) ? Rank(a) - Rank(b) : Rank(b) - Rank(a);
  return df > dr ? df : dr;
}

struct Masks {
  Bitboard set[65], clear[65], rank[8], file[8], duo[64], connected[64];
  std::uint8_t lsb8[256], msb8[256], popcount8[256];
};
constexpr Masks BuildMasks() {
  Masks t{};
  for (int sq = 0; sq < 64; ++sq) {
    t.set[sq] = SquareBit(sq);
    t.clear[sq] = ~SquareBit(sq);
  }
  for (int i = 0; i < 8; ++i) {
    t.rank[i] = Bitboard{0xFF} << (8 * i);
    t.file[i] = Bitboard{0x0101010101010101} << i;
  }
  for (int sq = 0; sq < 64; ++sq) {
    const int f = File(sq), r = Rank(sq);
    if (r < 1 || r > 6) continue;
    for (int df = -1; df <= 1; df += 2) {
      if (f + df < 0 || f + df > 7) continue;
      t.duo[sq] |= SquareBit(SquareOf(f + df, r));
      for (int dr = -1; dr <= 1; ++dr) t.connected[sq] |= SquareBit(SquareOf(f + df, r + dr));
    }
  }
  for (int v = 0; v < 256; ++v) {
    t.lsb8[v] = static_cast<std::uint8_t>(v ? std::countr_zero(static_cast<unsigned>(v)) : 8);
    t.msb8[v] = static_cast<std::uint8_t>(v ? 31 - std::countl_zero(static_cast<unsigned>(v)) : 8);
    t.popcount8[v] = static_cast<std::uint8_t>(std::popcount(static_cast<unsigned>(v)));
  }
  return t;
}

struct Attacks {
  Bitboard pawn[2][65], knight[65], king[65];
  Bitboard rays[8][64], bishop_rays[65], rook_rays[65];
  Bitboard between[64][64];
  std::int8_t direction[64][64];
};
constexpr Attacks BuildAttacks() {
  constexpr int kKnightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  constexpr int kKingSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  // (file, rank) change of each entry of DirectionalRays; the board edge stops every walk.
  constexpr int kRaySteps[8][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  Attacks t{};
  for (int sq = 0; sq < 64; ++sq) {
    const int f = File(sq), r = Rank(sq);
    for (const auto& s : kKnightSteps)
      if (OnBoard(f + s[0], r + s[1])) t.knight[sq] |= SquareBit(SquareOf(f + s[0], r + s[1]));
    for (const auto& s : kKingSteps)
      if (OnBoard(f + s[0], r + s[1])) t.king[sq] |= SquareBit(SquareOf(f + s[0], r + s[1]));
    for (int df = -1; df <= 1; df += 2) {
      if (OnBoard(f + df, r + 1)) t.pawn[kWhite][sq] |= SquareBit(SquareOf(f + df, r + 1));
      if (OnBoard(f + df, r - 1)) t.pawn[kBlack][sq] |= SquareBit(SquareOf(f + df, r - 1));
    }
    for (int d = 0; d < 8; ++d) {
      Bitboard between = 0;
      for (int nf = f + kRaySteps[d][0], nr = r + kRaySteps[d][1]; OnBoard(nf, nr);
           nf += kRaySteps[d][0], nr += kRaySteps[d][1]) {
        const int to = SquareOf(nf, nr);
        t.rays[d][sq] |= SquareBit(to);
        t.between[sq][to] = between;
        t.direction[sq][to] = static_cast<std::int8_t>(kRayStep[d]);
        between |= SquareBit(to);
      }
    }
    t.bishop_rays[sq] = t.rays[kRayPlus7][sq] | t.rays[kRayPlus9][sq] | t.rays[kRayMinus7][sq] | t.rays[kRayMinus9][sq];
    t.rook_rays[sq] = (Bitboard{0x0101010101010101} << f) | (Bitboard{0xFF} << (8 * r));
  }
  return t;
}

struct PawnMasks {
  Bitboard passed[2][64], attack_span[2][64], adjacent[64], ep_neighbours[64], shelter[4][8];
  Bitboard race[4][64];
};
constexpr PawnMasks BuildPawnMasks() {
  PawnMasks t{};
  auto file_mask = [](int f) { return Bitboard{0x0101010101010101} << f; };
  auto rank_mask = [](int r) { return Bitboard{0xFF} << (8 * r); };
  for (int sq = 0; sq < 64; ++sq) {
    const int f = File(sq), r = Rank(sq);
    Bitboard adjacent = 0;
    if (f > 0) adjacent |= file_mask(f - 1);
    if (f < 7) adjacent |= file_mask(f + 1);
    const Bitboard files = file_mask(f) | adjacent;
    t.adjacent[sq] = adjacent;
    Bitboard above = 0, below = 0;
    for (int rr = r + 1; rr < 8; ++rr) above |= rank_mask(rr);
    for (int rr = r - 1; rr >= 0; --rr) below |= rank_mask(rr);
    t.passed[kWhite][sq] = files & above;
    t.passed[kBlack][sq] = files & below;
    t.attack_span[kWhite][sq] = r == 7 ? 0 : adjacent & below;
    t.attack_span[kBlack][sq] = r == 0 ? 0 : adjacent & above;
    if (r == 3 || r == 4) {
      if (f > 0) t.ep_neighbours[sq] |= SquareBit(sq - 1);
      if (f < 7) t.ep_neighbours[sq] |= SquareBit(sq + 1);
    }
  }
  for (int f = 0; f < 8; ++f) {
    Bitboard toward_h = 0, toward_a = 0;
    for (int df = 1; df <= 2; ++df) {
      if (f + df < 8) toward_h |= file_mask(f + df);
      if (f - df >= 0) toward_a |= file_mask(f - df);
    }
    t.shelter[0][f] = toward_h & (rank_mask(1) | rank_mask(2));
    t.shelter[1][f] = toward_h & (rank_mask(5) | rank_mask(6));
    t.shelter[2][f] = toward_a & (rank_mask(1) | rank_mask(2));
    t.shelter[3][f] = toward_a & (rank_mask(5) | rank_mask(6));
  }
  // Squares from which a king catches the pawn: within king distance (moves to promote + e) of the
  // promotion square; a pawn on its start rank promotes in 5 moves with its double step.
  for (int sq = 0; sq < 64; ++sq) {
    const int f = File(sq), r = Rank(sq);
    if (r < 1 || r > 6) continue;
    const int white_moves = r == 1 ? 5 : 7 - r;
    const int black_moves = r == 6 ? 5 : r;
    const int white_queen = SquareOf(f, 7), black_queen = SquareOf(f, 0);
    for (int to = 0; to < 64; ++to) {
      const int dw = Distance(to, white_queen), db = Distance(to, black_queen);
      if (db <= black_moves) t.race[0][sq] |= SquareBit(to);
      if (db <= black_moves + 1) t.race[1][sq] |= SquareBit(to);
      if (dw <= white_moves + 1) t.race[2][sq] |= SquareBit(to);
      if (dw <= white_moves) t.race[3][sq] |= SquareBit(to);
    }
  }
  return t;
}

// The three tables of 65,536 entries, built at compile time in tables.cpp only (every file that reads
// this header would build them again), each on its own to stay within the compilers' step limits.
struct BitScan16 {
  std::uint8_t lsb[65536], msb[65536];
};
struct OutsidePassers {
  std::uint8_t table[256][256];
};

}  // namespace tables_detail

extern const tables_detail::BitScan16 kBitScan16;
extern const tables_detail::OutsidePassers kOutsidePassers;

// ---- Masks ----
inline constexpr tables_detail::Masks kMasks = tables_detail::BuildMasks();
inline constexpr const auto& SetMask = kMasks.set;      // entry 64 (no square) is 0
inline constexpr const auto& ClearMask = kMasks.clear;  // complement of SetMask; entry 64 is 0
inline constexpr const auto& RankMask = kMasks.rank;
inline constexpr const auto& FileMask = kMasks.file;
inline constexpr const auto& DuoMask = kMasks.duo;              // squares beside it on its rank, ranks 2-7 only
inline constexpr const auto& ConnectedMask = kMasks.connected;  // adjacent files, a rank below to one above, ranks 2-7
inline constexpr const auto& LSB16 = kBitScan16.lsb;  // lowest set bit of a 16-bit value, 16 for 0
inline constexpr const auto& MSB16 = kBitScan16.msb;  // highest set bit, 64 for 0
inline constexpr const auto& LSB8 = kMasks.lsb8;    // 8 for 0
inline constexpr const auto& MSB8 = kMasks.msb8;    // 8 for 0
inline constexpr const auto& PopCount8 = kMasks.popcount8;
// A transposition-table data word without its score (bits 0-16) and bound type (bits 59-60).
inline constexpr std::uint64_t TransRefClearMask = 0xE7FFFFFFFFFE0000ull;

// Single masks of the evaluation.
inline constexpr Bitboard FilesEtoHMask = 0xF0F0F0F0F0F0F0F0ull;  // files e-h
inline constexpr Bitboard FilesAtoDMask = 0x0F0F0F0F0F0F0F0Full;  // files a-d
inline constexpr Bitboard FilesFtoHMask = 0xE0E0E0E0E0E0E0E0ull;  // files f-h
inline constexpr Bitboard FilesAtoCMask = 0x0707070707070707ull;  // files a-c
// Corner patterns (a1 = 0, b1 = 1, g1 = 6, h1 = 7, a2 = 8, h2 = 15, a7 = 48, h7 = 55, a8 = 56, b8 = 57,
// g8 = 62, h8 = 63).
inline constexpr Bitboard CornerH7Mask = SquareBit(55);
inline constexpr Bitboard CornerH7H8Mask = SquareBit(55) | SquareBit(63);
inline constexpr Bitboard CornerH7G8H8Mask = SquareBit(55) | SquareBit(62) | SquareBit(63);
inline constexpr Bitboard CornerH2Mask = SquareBit(15);
inline constexpr Bitboard CornerH2H1Mask = SquareBit(15) | SquareBit(7);
inline constexpr Bitboard CornerH2G1H1Mask = SquareBit(15) | SquareBit(6) | SquareBit(7);
inline constexpr Bitboard CornerA7Mask = SquareBit(48);
inline constexpr Bitboard CornerA7A8Mask = SquareBit(48) | SquareBit(56);
inline constexpr Bitboard CornerA7A8B8Mask = SquareBit(48) | SquareBit(56) | SquareBit(57);
inline constexpr Bitboard CornerA2Mask = SquareBit(8);
inline constexpr Bitboard CornerA2A1Mask = SquareBit(8) | SquareBit(0);
inline constexpr Bitboard CornerA2A1B1Mask = SquareBit(8) | SquareBit(0) | SquareBit(1);

// ---- Attack tables ----
inline constexpr tables_detail::Attacks kAttacks = tables_detail::BuildAttacks();
// [colour][square]: white (1) attacks diagonally one rank up, black (0) one rank down. Entry 64 of the
// knight and king tables is 0 so that a missing king (square 64) reads an empty set.
inline constexpr const auto& PawnAttacks = kAttacks.pawn;
inline constexpr const auto& KnightAttacks = kAttacks.knight;
inline constexpr const auto& KingAttacks = kAttacks.king;
inline constexpr const auto& DirectionalRays = kAttacks.rays;  // the ray from the square, the square excluded
// Entry 64 of the two ray tables is 0 as well, so an attack test of square 64 finds nothing.
inline constexpr const auto& BishopRays = kAttacks.bishop_rays;  // the four diagonal rays, the square excluded
inline constexpr const auto& RookRays = kAttacks.rook_rays;      // its file and rank, the square included
inline constexpr const auto& SquaresBetween = kAttacks.between;  // strictly between two squares on a line, else 0
inline constexpr const auto& LineDirection = kAttacks.direction;  // step from `from` along a line to `to`, else 0

// ---- Magic slider tables (InitializeMagicTables) ----
struct MagicSquare {
  Bitboard mask;         // occupancy squares that matter: the rays without their edge squares
  Bitboard magic;        // multiplier
  std::uint32_t offset;  // start of the square's block in the attack and mobility tables
  std::uint32_t shift;   // 64 - index bits
};

inline constexpr int kBishopTableSize = 5248;
inline constexpr int kRookTableSize = 102400;

inline MagicSquare BishopMagics[64];
inline MagicSquare RookMagics[64];
inline Bitboard BishopAttackTable[kBishopTableSize];
inline Bitboard RookAttackTable[kRookTableSize];
// Mobility value beside each attack set (read by the evaluation with the same index).
inline std::int16_t BishopMobility[kBishopTableSize];
inline std::int16_t RookMobility[kRookTableSize];

inline constexpr Bitboard MobilityRings[4] = {0xFF818181818181FFull, 0x007E424242427E00ull,
                                              0x00003C24243C0000ull, 0x0000001818000000ull};
inline constexpr Bitboard MobilityFilePairs[4] = {0x8181818181818181ull, 0x4242424242424242ull,
                                                  0x2424242424242424ull, 0x1818181818181818ull};

// Index of an occupancy in a slider's flat tables (attack set and mobility).
inline std::uint32_t SliderIndex(const MagicSquare& m, Bitboard occupied) {
#if defined(TOLVAK_USE_PEXT)
  return m.offset + static_cast<std::uint32_t>(_pext_u64(occupied, m.mask));
#else
  return m.offset + static_cast<std::uint32_t>(((occupied & m.mask) * m.magic) >> m.shift);
#endif
}
inline std::uint32_t BishopIndex(int square, Bitboard occupied) {
  return SliderIndex(BishopMagics[square], occupied);
}
inline std::uint32_t RookIndex(int square, Bitboard occupied) { return SliderIndex(RookMagics[square], occupied); }

inline Bitboard BishopAttacks(int square, Bitboard occupied) {
  return BishopAttackTable[BishopIndex(square, occupied)];
}
inline Bitboard RookAttacks(int square, Bitboard occupied) { return RookAttackTable[RookIndex(square, occupied)]; }
inline Bitboard QueenAttacks(int square, Bitboard occupied) {
  return BishopAttacks(square, occupied) | RookAttacks(square, occupied);
}
inline int BishopMobilityOf(int square, Bitboard occupied) {
  return BishopMobility[BishopIndex(square, occupied)];
}
inline int RookMobilityOf(int square, Bitboard occupied) { return RookMobility[RookIndex(square, occupied)]; }

// ---- Pawn and evaluation masks ----
inline constexpr tables_detail::PawnMasks kPawnMasks = tables_detail::BuildPawnMasks();
inline constexpr const auto& PassedPawnMask = kPawnMasks.passed;         // ahead on its own and the adjacent files
inline constexpr const auto& PawnAttackSpan = kPawnMasks.attack_span;    // adjacent-file squares it could be attacked from
inline constexpr const auto& AdjacentFilesMask = kPawnMasks.adjacent;    // the whole files beside the square's file
inline constexpr const auto& EnPassantNeighbours = kPawnMasks.ep_neighbours;  // beside it on its rank, ranks 4-5
inline constexpr const auto& ShelterMasks = kPawnMasks.shelter;  // [row][file]: ranks 2-3 / 6-7, toward h / toward a
inline constexpr const auto& PawnRaceSquares = kPawnMasks.race;  // rows: black e=0, black e=1, white e=1, white e=0
// [passed-pawn files][enemy pawn files]: 1 an outside passer on one wing, 2 on both.
inline constexpr const auto& OutsidePasserTable = kOutsidePassers.table;

inline constexpr Bitboard Rank3Mask = 0x0000000000FF0000ull;         // rank 3, for white double pushes
inline constexpr Bitboard Rank6Mask = 0x0000FF0000000000ull;         // rank 6, for black double pushes
inline constexpr Bitboard NotAFileMask = 0xFEFEFEFEFEFEFEFEull;      // every file but a
inline constexpr Bitboard NotHFileMask = 0x7F7F7F7F7F7F7F7Full;      // every file but h
inline constexpr Bitboard FilesBtoGMask = 0x7E7E7E7E7E7E7E7Eull;     // files b-g
inline constexpr Bitboard InnerSquaresMask = 0x007E7E7E7E7E7E00ull;  // b2-g7
inline constexpr Bitboard FilesAandHMask = 0x8181818181818181ull;    // files a and h
inline constexpr Bitboard DarkSquaresMask = 0xAA55AA55AA55AA55ull;   // a1 is dark

// ---- Builder ----
// Start-up calls this once, before anything slides: the magic slider tables with their mobility values.
void InitializeMagicTables();
// The start-up tables (the magic slider tables; the rest are constants).
void InitializeTables();

}  // namespace tolvak
