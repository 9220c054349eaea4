// Book learning: one value per game, from the trend of the first searches after the book was left or
// from the game's end, folded into the learn fields of the main-book moves the program chose.
#pragma once

#include <cstdint>

namespace tolvak {

struct PlayedBookPosition {
  long cluster_offset;
  std::uint64_t key;
  int move_count;
};

inline constexpr int kPlayedBookSlots = 64;
inline PlayedBookPosition PlayedBookPositions[kPlayedBookSlots];
inline int BookPositionCount = 0;
inline int BookLearningEnabled = 1;
inline int LearnScores[10];
inline int LearnDepths[10];
inline int OwnRating = 2500;
inline int OpponentRating = 2500;

inline constexpr float LearnFactorPositive[11] = {0.25f, 0.2f, 0.15f, 0.1f, 0.05f, 0.025f,
                                                  0.012f, 0.006f, 0.003f, 0.001f, 0.0f};
inline constexpr float LearnFactorNegative[11] = {0.00625f, 0.0125f, 0.025f, 0.05f, 0.075f, 0.1f,
                                                  0.15f, 0.2f, 0.25f, 0.3f, 0.35f};

int BookLearnValue(int value, int depth, int rating_difference);
// The trend rule over n stored searches: the learn score and its depth (given_depth counts too).
void LearnTrend(const int* scores, const int* depths, int n, int given_depth, int* learn, int* depth);
// After each own move out of book; sets LearnValue (in the game state) at the 11th.
void LearnBook(int value, int depth, int moves_out_of_book, int* learn_value);
// Appends the last probe's position (after every own move while fewer than 63 are held).
void RecordPlayedBookPosition(long cluster_offset, std::uint64_t key, int move_count);
// Folds learn_value (centipawns) into the main book once per game.
void UpdateBookLearning(int learn_value);
// Zeroes every learn field of the main book.
void ClearBookLearning();

}  // namespace tolvak
