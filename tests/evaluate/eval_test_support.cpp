/*
 * Builds evaluation positions from FEN on tables set up once per process, turns their scores to
 * White's point of view and captures printed text.
 */
#include "eval_test_support.h"

#include <gtest/gtest.h>

#include "evaluate/evaluate.h"
#include "search/transref.h"

namespace tolvak::testing {

void EnsureEvaluationReady() {
  EnsureTables();
  static bool ready = false;
  if (!ready) {
    AllocateHashTables();
    BuildKingSafetyTable();
    ready = true;
  }
}

EvalPosition LoadEval(const std::string& fen) {
  EnsureEvaluationReady();
  EvalPosition e{NewBlock(), 0};
  e.wtm = LoadFen(e.block.get(), fen);
  for (auto& key : e.block->knight_mobility_key) key = ~Bitboard{0};
  return e;
}

int WhiteScore(SearchBlock* block, int wtm, int ply) {
  int s = EvaluatePosition(block, ply, wtm, -99999, 99999);
  return wtm ? s : -s;
}

std::string StdoutOf(const std::function<void()>& run) {
  // Text still buffered from earlier must leave before the capture starts, or it would count as
  // output of the run.
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  run();
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace tolvak::testing
