// The position record and the words everything else is built from: squares a1 = 0 .. h8 = 63, colour
// 0 = black and 1 = white, piece kinds 0 none .. 6 king, board codes +kind white / -kind black.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace tolvak {

using Bitboard = std::uint64_t;
using Move = std::uint32_t;

enum Colour : int { kBlack = 0, kWhite = 1 };
enum PieceKind : int { kNone = 0, kPawn = 1, kKnight = 2, kBishop = 3, kRook = 4, kQueen = 5, kKing = 6 };

inline constexpr int File(int square) { return square & 7; }
inline constexpr int Rank(int square) { return square >> 3; }
inline constexpr int SquareOf(int file, int rank) { return rank * 8 + file; }
inline constexpr Bitboard SquareBit(int square) { return Bitboard{1} << square; }

// Move word: bits 0-5 from, 6-11 to, 12-14 moving kind, 15-17 captured kind, 18-20 promotion kind.
inline constexpr int From(Move m) { return static_cast<int>(m & 63); }
inline constexpr int To(Move m) { return static_cast<int>((m >> 6) & 63); }
inline constexpr int Piece(Move m) { return static_cast<int>((m >> 12) & 7); }
inline constexpr int Captured(Move m) { return static_cast<int>((m >> 15) & 7); }
inline constexpr int Promote(Move m) { return static_cast<int>((m >> 18) & 7); }
inline constexpr Move MoveWord(int from, int to, int piece, int captured = 0, int promote = 0) {
  return static_cast<Move>(from | (to << 6) | (piece << 12) | (captured << 15) | (promote << 18));
}
inline constexpr Move kMoveMask = 0x1FFFFF;

// Board code of each colour's kinds: black row 0, -1 .. -6; white row 0, 1 .. 6.
inline constexpr int PieceCodes[2][7] = {{0, -1, -2, -3, -4, -5, -6}, {0, 1, 2, 3, 4, 5, 6}};
// Pawn-unit value of a kind; knight to queen enter piece_count[c][0].
inline constexpr int MaterialUnits[7] = {0, 1, 3, 3, 5, 9, 99};

// Centipawn value of a man by [kind][colour], negative for black. The pawn to queen rows are
// personality terms: the personality table writes them, everyone else reads.
inline int PieceValues[7][2] = {{0, 0}, {-100, 100}, {-325, 325}, {-325, 325}, {-500, 500}, {-1050, 1050},
                                {-40000, 40000}};

// Board state that changes from ply to ply, four packed bytes.
struct PositionState {
  std::uint8_t enpassant;      // target square of an en passant capture, 0 = none
  std::int8_t castle[2];       // [colour]: 1 = O-O allowed, 2 = O-O-O allowed; -ply = castled in the search
  std::uint8_t rule_50_moves;  // half-moves since the last capture or pawn move
};
static_assert(sizeof(PositionState) == 4);
static_assert(offsetof(PositionState, enpassant) == 0 && offsetof(PositionState, castle) == 1 &&
              offsetof(PositionState, rule_50_moves) == 3);

struct Position {
  Bitboard piece_boards[2][7];  // [colour][0] all men, [colour][kind] men of that kind
  std::uint64_t hash_key;
  std::uint64_t pawn_hash_key;
  std::int32_t material;        // centipawns, white positive
  std::int32_t king_square[2];  // 64 when the colour has no king
  std::int8_t board[64];
  std::uint8_t piece_count[2][7];  // [c][0] = non-pawn material in pawn units
  std::uint8_t majors[2];          // rooks + 2 x queens
  std::uint8_t minors[2];          // knights + bishops
  std::uint8_t TotalAllPieces;     // every man of both colours, kings and pawns included
};

// Plies 0 (the game) to 66; 65 and 66 are scratch plies of the legality test and of move text.
inline constexpr int kPlyArraySize = 67;
inline constexpr int kMaxSearchPly = 64;
inline constexpr int kRepListSize = 128;
// Enough for the legal or pseudo-legal moves of any position that set-up accepts (the record is 218 legal;
// positions with many queens reach 224 and more).
inline constexpr int kMaxMovesPerPosition = 512;

inline int PopCount(Bitboard b) { return std::popcount(b); }
// Lowest and highest square of a set; 64 for an empty set.
inline int LeastSignificantBit(Bitboard b) { return b ? std::countr_zero(b) : 64; }
inline int MostSignificantBit(Bitboard b) { return b ? 63 - std::countl_zero(b) : 64; }

}  // namespace tolvak
