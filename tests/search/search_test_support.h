// Helpers of the search tests: a root block set up from FEN with every search-wide setting at its
// default, and a bounded search of it through the driver.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "../evaluate/eval_test_support.h"
#include "search/search.h"

namespace tolvak::testing {

// A fresh search from block: forgets the last search (ClearSearchState), clears the hash tables and the
// block's killers, makes block the root block and gives both sides generous clocks.
void UseAsSearchRoot(SearchBlock* block);

struct SearchRun {
  int value = 0;
  std::uint64_t nodes = 0;
  std::vector<std::string> pv;  // coordinate text of root pv[0]
  std::string output;           // standard output of the search
};

// The root search block of a test, set up from FEN.
class SearchPosition {
 public:
  explicit SearchPosition(const std::string& fen);
  ~SearchPosition();
  SearchBlock* block() const { return eval_.block.get(); }
  int wtm() const { return eval_.wtm; }
  // IterativeDeepening with the depth limit (and node limit when non-zero) from a cleared table.
  SearchRun Search(int depth, std::int64_t nodes = 0, bool reset = true);

 private:
  EvalPosition eval_;
};

// Replays coordinate moves from the block's game position (ply 0 state copied to ply 1): each must be legal
// for the side to move; returns the index of the first that is not, or -1.
int FirstIllegalMove(SearchBlock* block, int wtm, const std::vector<std::string>& moves);

// The mate table of tests/data/oracle_mates.txt (tools/oracle/mate_fixture.py): FEN, distance in moves
// (negative: the side to move is mated) and the first moves an outside engine confirms.
struct MateCase {
  std::string fen;
  int distance;
  std::set<std::string> first_moves;
};
std::vector<MateCase> LoadMates();

}  // namespace tolvak::testing
