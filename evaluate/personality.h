// The tunable weights of the evaluation, and the personality table that names them by number. A table
// row points at the live variable, so a value set through the "personality" command is seen by the very
// next read. Black's half of a square table is White's half mirrored top to bottom.
// Every term below is written only on the main thread, by "personality" (set and load) and "skill", and
// read by every search thread; none is a per-game value, so a new game keeps them.
// ResetEvaluationSettings puts them back to the values written here.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "board/position.h"
#include "board/search_block.h"
#include "board/mobility_defaults.h"

namespace tolvak {

namespace personality_detail {

// A grid as written for White: rank 8 first, files a to h.
using WhiteGrid = std::array<int, 64>;

constexpr int WhiteValue(const WhiteGrid& grid, int square) { return grid[(7 - Rank(square)) * 8 + File(square)]; }

// [colour][square] with Black's value on s equal to White's on s ^ 56.
constexpr std::array<std::array<int, 64>, 2> ColourTable(const WhiteGrid& grid) {
  std::array<std::array<int, 64>, 2> t{};
  for (int s = 0; s < 64; ++s) {
    t[kWhite][s] = WhiteValue(grid, s);
    t[kBlack][s] = WhiteValue(grid, s ^ 56);
  }
  return t;
}

inline constexpr WhiteGrid kPawnGrid = {
    0,  0,  0,  0,   0,   0,  0,  0,   //
    66, 66, 66, 66,  66,  66, 66, 66,  //
    10, 10, 10, 30,  30,  10, 10, 10,  //
    6,  6,  6,  16,  16,  6,  6,  6,   //
    3,  3,  3,  13,  13,  3,  3,  3,   //
    1,  1,  1,  10,  10,  1,  1,  1,   //
    0,  0,  0,  -12, -12, 0,  0,  0,   //
    0,  0,  0,  0,   0,   0,  0,  0};
inline constexpr WhiteGrid kKnightGrid = {
    -29, -19, -19, -9,  -9,  -19, -19, -29,  //
    1,   12,  18,  22,  22,  18,  12,  1,    //
    1,   14,  23,  27,  27,  23,  14,  1,    //
    1,   14,  23,  28,  28,  23,  14,  1,    //
    1,   12,  21,  24,  24,  21,  12,  1,    //
    1,   2,   19,  17,  17,  19,  2,   1,    //
    1,   2,   2,   2,   2,   2,   2,   1,    //
    -19, -19, -19, -19, -19, -19, -19, -19};
inline constexpr WhiteGrid kBishopGrid = {
    0,   0,   2,  4,  4,  2,  0,   0,    //
    0,   8,   6,  8,  8,  6,  8,   0,    //
    2,   6,   12, 10, 10, 12, 6,   2,    //
    4,   8,   10, 16, 16, 10, 8,   4,    //
    4,   8,   10, 16, 16, 10, 8,   4,    //
    2,   6,   12, 10, 10, 12, 6,   2,    //
    0,   8,   6,  8,  8,  6,  8,   0,    //
    -10, -10, -8, -6, -6, -8, -10, -10};
inline constexpr WhiteGrid kQueenGrid = {
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 4, 4, 4, 4, 0, 0,  //
    0, 4, 4, 6, 6, 4, 4, 0,  //
    0, 4, 6, 8, 8, 6, 4, 0,  //
    0, 4, 6, 8, 8, 6, 4, 0,  //
    0, 4, 4, 6, 6, 4, 4, 0,  //
    0, 0, 4, 4, 4, 4, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr WhiteGrid kKnightOutpostGrid = {
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 1, 4, 4, 4, 4, 1, 0,  //
    0, 2, 6, 8, 8, 6, 2, 0,  //
    0, 1, 4, 4, 4, 4, 1, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr WhiteGrid kKingGrid = {
    -40, -40, -40, -40, -40, -40, -40, -40,  //
    -40, -10, -10, -10, -10, -10, -10, -40,  //
    -40, -10, 60,  60,  60,  60,  -10, -40,  //
    -40, -10, 60,  60,  60,  60,  -10, -40,  //
    -40, -10, 40,  40,  40,  40,  -10, -40,  //
    -40, -10, 20,  20,  20,  20,  -10, -40,  //
    -40, -10, -10, -10, -10, -10, -10, -40,  //
    -40, -40, -40, -40, -40, -40, -40, -40};
inline constexpr WhiteGrid kKingKsideGrid = {
    -60, -40, -20, -20, -20, -20, -20, -20,  //
    -60, -40, -20, 20,  40,  40,  40,  40,   //
    -60, -40, -20, 20,  60,  60,  60,  40,   //
    -60, -40, -20, 20,  60,  60,  60,  40,   //
    -60, -40, -20, 20,  40,  40,  40,  40,   //
    -60, -40, -20, 20,  20,  20,  20,  20,   //
    -60, -40, -20, 0,   0,   0,   0,   0,    //
    -60, -40, -20, -20, -20, -20, -20, -20};
inline constexpr WhiteGrid kKingQsideGrid = {
    -20, -20, -20, -20, -20, -20, -40, -60,  //
    40,  40,  40,  40,  20,  -20, -40, -60,  //
    40,  60,  60,  60,  20,  -20, -40, -60,  //
    40,  60,  60,  60,  20,  -20, -40, -60,  //
    40,  40,  40,  40,  20,  -20, -40, -60,  //
    20,  20,  20,  20,  20,  -20, -40, -60,  //
    0,   0,   0,   0,   0,   -20, -40, -60,  //
    -20, -20, -20, -20, -20, -20, -40, -60};

// [phase][colour][square], both phases equal.
struct PhaseTable {
  int v[2][2][64];
};
constexpr PhaseTable MakePhaseTable(const WhiteGrid& grid) {
  PhaseTable t{};
  auto c = ColourTable(grid);
  for (int phase = 0; phase < 2; ++phase)
    for (int colour = 0; colour < 2; ++colour)
      for (int s = 0; s < 64; ++s) t.v[phase][colour][s] = c[colour][s];
  return t;
}
struct ColourSquareTable {
  int v[2][64];
};
constexpr ColourSquareTable MakeColourTable(const WhiteGrid& grid) {
  ColourSquareTable t{};
  auto c = ColourTable(grid);
  for (int colour = 0; colour < 2; ++colour)
    for (int s = 0; s < 64; ++s) t.v[colour][s] = c[colour][s];
  return t;
}

}  // namespace personality_detail

// Pieces and material (the piece values themselves are PieceValues in board/position.h).
inline int BadTradeBonus = 90;   // listed and saved, read by no term
inline int WtmBonus[2] = {5, 8};  // side to move: middlegame, endgame
inline int SkillLevel = 100;      // percent of full strength, 1..100; "skill" changes it once

// Pawns.
inline personality_detail::PhaseTable PawnSquareTableStore = personality_detail::MakePhaseTable(personality_detail::kPawnGrid);
inline auto& PawnSquareTable = PawnSquareTableStore.v;
inline int ConnectedPassedPawn[2] = {1, 3};  // read by no term
// [phase][colour][rank]; read by no term (the passed-pawn term has its own constants).
inline int PassedPawnValue[2][2][8] = {{{0, 200, 120, 80, 20, 0, 0, 0}, {0, 0, 0, 20, 80, 120, 200, 0}},
                                       {{0, 234, 145, 95, 24, 2, 2, 0}, {0, 2, 2, 24, 95, 145, 234, 0}}};
inline int PassedPawnBlockade[2][2][8] = {{{0, 100, 60, 40, 10, 0, 0, 0}, {0, 0, 0, 10, 40, 60, 100, 0}},
                                          {{0, 100, 60, 40, 10, 0, 0, 0}, {0, 0, 0, 10, 40, 60, 100, 0}}};
inline int PawnDuo[2] = {4, 8};
inline int PawnIsolated[2] = {18, 21};
inline int PawnWeak[2] = {8, 18};
inline int PawnCanPromote = 525;
inline int OutsidePassedPawn[2] = {20, 60};
inline int HiddenPassedPawn[2] = {0, 40};
inline int PawnDoubled[2] = {5, 6};

// Knights.
inline personality_detail::PhaseTable KnightSquareTableStore = personality_detail::MakePhaseTable(personality_detail::kKnightGrid);
inline auto& KnightSquareTable = KnightSquareTableStore.v;
inline personality_detail::ColourSquareTable KnightOutpostStore = personality_detail::MakeColourTable(personality_detail::kKnightOutpostGrid);
inline auto& KnightOutpost = KnightOutpostStore.v;
inline int KnightKingTropism[8] = {0, 3, 3, 2, 1, 0, 0, 0};
inline int KnightMobilityWeights[4] = {1, 2, 3, 4};

// Bishops.
inline int BishopPair[2] = {30, 30};  // read by no term (the material term has its own constants)
inline personality_detail::PhaseTable BishopSquareTableStore = personality_detail::MakePhaseTable(personality_detail::kBishopGrid);
inline auto& BishopSquareTable = BishopSquareTableStore.v;
inline int BishopKingTropism[8] = {0, 2, 2, 1, 0, 0, 0, 0};
inline int BishopWithWingPawns[2] = {18, 36};
inline int BishopTrapped = 174;

// Rooks.
inline int RookOpenFile[2] = {35, 20};
inline int RookKingTropism[8] = {0, 4, 3, 2, 1, 1, 1, 1};
inline int RookHalfOpenFile[2] = {10, 10};
inline int RookOn7th[2] = {25, 35};
inline int RookBehindPassedPawn[2] = {10, 36};  // read by no term (the passed-pawn term has its own)
inline int RookTrapped = 60;

// Queens.
inline personality_detail::PhaseTable QueenSquareTableStore = personality_detail::MakePhaseTable(personality_detail::kQueenGrid);
inline auto& QueenSquareTable = QueenSquareTableStore.v;
inline int QueenKingTropism[8] = {0, 6, 5, 4, 3, 2, 2, 2};

// Kings.
inline personality_detail::ColourSquareTable KingSquareTableStore = personality_detail::MakeColourTable(personality_detail::kKingGrid);
inline auto& KingSquareTable = KingSquareTableStore.v;
inline personality_detail::ColourSquareTable KingSquareTableKsideStore = personality_detail::MakeColourTable(personality_detail::kKingKsideGrid);
inline auto& KingSquareTableKside = KingSquareTableKsideStore.v;
inline personality_detail::ColourSquareTable KingSquareTableQsideStore = personality_detail::MakeColourTable(personality_detail::kKingQsideGrid);
inline auto& KingSquareTableQside = KingSquareTableQsideStore.v;
inline int KingSafetyPawnShield[16] = {0, 7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 77, 84, 91, 98, 105};
inline int KingSafetyTropismVector[16] = {0, 1, 2, 3, 4, 5, 11, 20, 32, 47, 65, 86, 110, 137, 167, 200};
inline int KingSafeOpenFile[8] = {6, 5, 4, 4, 4, 4, 5, 6};
inline int KingSafeHalfOpenFile[8] = {4, 4, 3, 3, 3, 3, 4, 4};
inline int KingKingTropism = 10;  // endgame mating drive
inline int KingSafetyTrojanHorse = 600;

// Development.
inline int DevelopmentThematic = 12;
inline int DevelopmentLosingCastle = 20;
inline int DevelopmentNotCastled = 20;

// One row of the personality table.
struct PersonalityTerm {
  char name[38];  // padded with blanks to 37 characters; empty for an empty row
  int type;       // layout of the values, 0 (heading) .. 9
  int count;      // number of values; 0 for a single value
  int* value;     // first value; null for a heading or an empty row
};

inline constexpr int kPersonalityRows = 256;
inline constexpr int kPersonalityNameWidth = 37;

// The 256 rows; rows without a name are empty.
extern PersonalityTerm (&PersonalityTerms)[kPersonalityRows];
// Most value words a set can carry (the longest rows hold 256).
inline constexpr int kPersonalityValueWords = 510;

// Writes the table in the listing layout.
void PersonalityList(std::FILE* out);
// Writes a personality file (header, one line per valued row, "exit").
void PersonalityWrite(std::FILE* out);
// Sets term n from words[0 .. word_count-1] (the words after the term number) with the command's
// messages; returns 1 when the term changed.
int PersonalitySet(int n, const char* const* words, int word_count);
// Puts every personality term (and so the search weights it names) and the root facts of
// evaluate/search_terms.h back to their start-up values. Start-up and the test fixtures call it, before
// they set up a position (a position's material is counted with the piece values of its set-up).
void ResetEvaluationSettings();

}  // namespace tolvak
