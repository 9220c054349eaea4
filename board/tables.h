// Attack sets, masks, bit-scan tables and the magic slider tables. All of them are program-wide arrays,
// zero until start-up fills them (InitializeTables, or the four builders in their order), and read-only
// afterwards: search threads read them without locks.
#pragma once

#include <cstdint>

#include "board/position.h"

#if defined(TOLVAK_USE_PEXT)
#include <immintrin.h>
#endif

namespace tolvak {

// ---- Masks (InitializeMasks) ----
inline Bitboard SetMask[65];    // entry 64 (no square) is 0
inline Bitboard ClearMask[65];  // complement of SetMask; entry 64 is 0
inline Bitboard RankMask[8];
inline Bitboard FileMask[8];
inline Bitboard DuoMask[64];        // squares beside it on its rank, ranks 2-7 only
inline Bitboard ConnectedMask[64];  // adjacent files, one rank below to one above, ranks 2-7 only
inline std::uint8_t LSB16[65536];   // lowest set bit of a 16-bit value, 16 for 0
inline std::uint8_t MSB16[65536];   // highest set bit, 64 for 0
inline std::uint8_t LSB8[256];      // 8 for 0
inline std::uint8_t MSB8[256];      // 8 for 0
inline std::uint8_t PopCount8[256];
// A transposition-table data word without its score (bits 0-16) and bound type (bits 59-60).
inline std::uint64_t TransRefClearMask;

// Single masks of the evaluation.
inline Bitboard FilesEtoHMask;  // files e-h
inline Bitboard FilesAtoDMask;  // files a-d
inline Bitboard FilesFtoHMask;  // files f-h
inline Bitboard FilesAtoCMask;  // files a-c
// Corner patterns.
inline Bitboard CornerH7Mask;      // {h7}
inline Bitboard CornerH7H8Mask;    // {h7, h8}
inline Bitboard CornerH7G8H8Mask;  // {h7, g8, h8}
inline Bitboard CornerH2Mask;      // {h2}
inline Bitboard CornerH2H1Mask;    // {h2, h1}
inline Bitboard CornerH2G1H1Mask;  // {h2, g1, h1}
inline Bitboard CornerA7Mask;      // {a7}
inline Bitboard CornerA7A8Mask;    // {a7, a8}
inline Bitboard CornerA7A8B8Mask;  // {a7, a8, b8}
inline Bitboard CornerA2Mask;      // {a2}
inline Bitboard CornerA2A1Mask;    // {a2, a1}
inline Bitboard CornerA2A1B1Mask;  // {a2, a1, b1}

// ---- Attack tables (InitializeAttackTables) ----
// [colour][square]: white (1) attacks diagonally one rank up, black (0) one rank down. Entry 64 of the
// knight and king tables is 0 so that a missing king (square 64) reads an empty set.
inline Bitboard PawnAttacks[2][65];
inline Bitboard KnightAttacks[65];
inline Bitboard KingAttacks[65];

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
inline Bitboard DirectionalRays[8][64];  // the ray from the square, the square excluded
// Entry 64 of the two ray tables is 0 as well, so an attack test of square 64 finds nothing.
inline Bitboard BishopRays[65];  // the four diagonal rays, the square excluded
inline Bitboard RookRays[65];    // its file and rank, the square included
inline Bitboard SquaresBetween[64][64];  // strictly between two squares on a common line, else 0
inline std::int8_t LineDirection[64][64];  // step from `from` along a common line to `to`, else 0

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

// ---- Pawn and evaluation masks (InitializePawnMasks) ----
inline Bitboard PassedPawnMask[2][64];      // squares ahead on its own and the adjacent files
inline Bitboard PawnAttackSpan[2][64];      // adjacent-file squares from which a pawn could later attack it
inline Bitboard AdjacentFilesMask[64];      // the whole files beside the square's file
inline Bitboard EnPassantNeighbours[64];    // squares beside it on its rank, ranks 4 and 5 only
inline Bitboard ShelterMasks[4][8];         // [row][file], rows as built in InitializePawnMasks
inline Bitboard PawnRaceSquares[4][64];     // rows: black e=0, black e=1, white e=1, white e=0
inline std::uint8_t OutsidePasserTable[256][256];

inline Bitboard Rank3Mask;         // rank 3, for white double pushes
inline Bitboard Rank6Mask;         // rank 6, for black double pushes
inline Bitboard NotAFileMask;      // every file but a
inline Bitboard NotHFileMask;      // every file but h
inline Bitboard FilesBtoGMask;     // files b-g
inline Bitboard InnerSquaresMask;  // b2-g7
inline Bitboard FilesAandHMask;    // files a and h
inline Bitboard DarkSquaresMask;   // a1 is dark

// ---- Builders ----
// Start-up calls these once, in this order (each needs tables of the ones before it).
void InitializeMasks();
void InitializeMagicTables();
void InitializeAttackTables();
void InitializePawnMasks();
// The four in their order.
void InitializeTables();

}  // namespace tolvak
