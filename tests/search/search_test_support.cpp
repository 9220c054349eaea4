/*
 * Prepares a position as the root of a search, runs the driver on it and offers checks for the
 * moves that come back. The search finds the block through the global SearchBlocks[0], so a
 * SearchPosition must outlive its searches, and a second one alive at the same time would take its
 * place.
 */
#include "search_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "evaluate/personality.h"
#include "main/startup.h"
#include "search/transref.h"

namespace tolvak::testing {

void UseAsSearchRoot(SearchBlock* block) {
  ClearSearchState();
  SearchBlocks[0] = block;
  block->used = 1;
  block->thread_id = 0;
  block->split_ply = 1;
  // Plies 1 and 2 both start at the beginning of the move list, which makes it empty.
  block->move_list_end[1] = block->move_list_end[2] = block->move_list;
  std::memset(block->killers, 0, sizeof block->killers);
  ClearHashTables();
  // Generous clocks so that a test's search is bounded by its limits only.
  RemainingTime[0] = RemainingTime[1] = 180000;
  // No input polling and no exit from inside a test's search.
  SearchInputPending = nullptr;
  SearchProcessInput = nullptr;
  SearchExitProgram = nullptr;
}

SearchPosition::SearchPosition(const std::string& fen) : eval_(LoadEval(fen)) {
  UseAsSearchRoot(eval_.block.get());
  WhiteToMove = eval_.wtm;
}

// eval_ is destroyed after this body, so the global pointer to its block goes first.
SearchPosition::~SearchPosition() {
  SearchBlocks[0] = nullptr;
  SearchDepthLimit = 0;
  SearchNodeLimit = 0;
}

SearchRun SearchPosition::Search(int depth, std::int64_t nodes, bool reset) {
  // Without the reset, settings made after the caller's own UseAsSearchRoot, such as a time limit,
  // stay in force.
  if (reset) UseAsSearchRoot(block());
  SearchDepthLimit = depth;
  SearchNodeLimit = nodes;
  SearchRun run;
  run.output = StdoutOf([&] { run.value = IterativeDeepening(wtm(), 1, 0); });
  run.nodes = block()->nodes_searched;
  const PrincipalVariation& pv = block()->pv[0];
  // Moves are stored from index 1, so a pathl of 0 gives an empty pv.
  for (int i = 1; i <= pv.pathl; ++i) run.pv.push_back(MoveText(pv.path[i]));
  return run;
}

int FirstIllegalMove(SearchBlock* block, int wtm, const std::vector<std::string>& moves) {
  block->position_state[1] = block->position_state[0];
  std::vector<Move> made;
  int side = wtm;
  int bad = -1;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const int ply = static_cast<int>(i) + 1;
    Move move = CoordinateToMove(block, moves[i].c_str(), ply, side, 1, 0);
    if (!move) {
      bad = static_cast<int>(i);
      break;
    }
    MakeMove(block, ply, move, side);
    made.push_back(move);
    side ^= 1;
  }
  // Undoes the moves last first, flipping side before each so that it is the side that made the
  // move. After two moves from wtm 1, side is 1 again; the flip to 0 matches the second move.
  for (int i = static_cast<int>(made.size()) - 1; i >= 0; --i) {
    side ^= 1;
    UnmakeMove(block, i + 1, made[static_cast<std::size_t>(i)], side);
  }
  return bad;
}

std::vector<MateCase> LoadMates() {
  std::ifstream in(std::string(TOLVAK_TEST_DATA) + "/oracle_mates.txt");
  std::vector<MateCase> cases;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    // A line "F|-3|a1a2 b1b2" gives fen "F", distance -3 and two first moves. A file that cannot
    // be opened gives an empty list, so callers check the size.
    auto a = line.find('|'), b = line.find('|', a + 1);
    std::istringstream words(line.substr(b + 1));
    MateCase c{line.substr(0, a), std::stoi(line.substr(a + 1, b - a - 1)), {}};
    for (std::string w; words >> w;) c.first_moves.insert(w);
    cases.push_back(c);
  }
  return cases;
}

}  // namespace tolvak::testing
