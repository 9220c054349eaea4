// The static evaluation. Every term adds its value times the colour sign to the block's middlegame and
// endgame sums, which stay in White's point of view; EvaluatePosition blends them by the material left
// and returns the score for the side to move.
#pragma once

#include <array>
#include <cstdint>

#include "board/search_block.h"

namespace tolvak {

inline constexpr int ColourSign[2] = {-1, 1};

namespace evaluate_detail {
constexpr std::array<std::array<int, 64>, 2> MakeRelativeSquare() {
  std::array<std::array<int, 64>, 2> t{};
  for (int s = 0; s < 64; ++s) {
    t[kWhite][s] = s;
    t[kBlack][s] = s ^ 56;
  }
  return t;
}
constexpr std::array<std::uint8_t, 64> MakeSquareColor() {
  std::array<std::uint8_t, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = ((File(s) + Rank(s)) & 1) == 0 ? 1 : 0;
  return t;
}
}  // namespace evaluate_detail

// A square seen from a colour's side: White as is, Black mirrored top to bottom.
inline constexpr auto RelativeSquare = evaluate_detail::MakeRelativeSquare();
// 1 for a dark square (a1 is dark).
inline constexpr auto SquareColor = evaluate_detail::MakeSquareColor();
inline constexpr int RelativeRank[2][8] = {{7, 6, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 6, 7}};

// [shelter count][tropism]; rebuilt from two personality vectors.
inline int KingSafetyTable[16][16];

// Busy work of the reduced-strength delay; nothing reads the words.
inline std::uint64_t SkillDelayWords[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// Score of the position at `ply` for the side to move (wtm 1: White). The window allows the lazy exits.
int EvaluatePosition(SearchBlock* block, int ply, int wtm, int alpha, int beta);

// The terms, each adding to score_mg / score_eg (the pawn structure to pawn_score).
void EvaluateMaterial(SearchBlock* block, int wtm);
void EvaluateMate(SearchBlock* block, int winner);
int SideCanStillWin(SearchBlock* block, int side, int other);
int SideCanWinRookPawns(SearchBlock* block, int side, int wtm, int other);
void EvaluatePawns(SearchBlock* block, int c);
void EvaluatePassedPawns(SearchBlock* block, int c);
void EvaluatePassedPawnRaces(SearchBlock* block, int wtm);
int SquareParityTest(int flag, int a, int b);
void EvaluateKnights(SearchBlock* block, int c);
void EvaluateBishops(SearchBlock* block, int c);
void EvaluateRooks(SearchBlock* block, int c);
void EvaluateQueens(SearchBlock* block, int c);
void EvaluateKings(SearchBlock* block, int ply, int c);
void EvaluateDevelopment(SearchBlock* block, int ply, int c);
// Leaves the current pawn structure's entry in pawn_score (through the pawn hash) and adds its scores.
void EvaluatePawnStructure(SearchBlock* block);

void BuildKingSafetyTable();
// The opposite-coloured bishops scaling of a blended score.
int OppositeBishopScale(const Position& p, int score);

}  // namespace tolvak
