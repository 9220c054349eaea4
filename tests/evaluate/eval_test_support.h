// Helpers of the evaluation tests: a block set up from FEN the way position set-up leaves it (knight
// mobility cache empty), with the start-up tables and both hash tables ready.
#pragma once

#include <functional>
#include <string>

#include "../board/board_test_support.h"

namespace tolvak::testing {

struct EvalPosition {
  BlockPtr block;
  int wtm;
};

// Tables, hash tables and the king-safety table, built once per process.
void EnsureEvaluationReady();
EvalPosition LoadEval(const std::string& fen);
// Full evaluation (no lazy exit) of ply 0 for the side to move, from White's point of view.
int WhiteScore(SearchBlock* block, int wtm, int ply = 0);

// Everything the function writes to standard output.
std::string StdoutOf(const std::function<void()>& run);

}  // namespace tolvak::testing
