// Positions for the generator tests: the perft suites' positions and the legal positions one move on.
#pragma once

#include <string>
#include <vector>

#include "board/search_block.h"

namespace tolvak::testing {

// The FEN part of every line of both perft suites.
std::vector<std::string> PerftFens();

// Calls visit(block, wtm) for each suite position and each of its legal children (ply 1 in the block;
// a child is visited at ply 2 after its move is made at ply 1). With grandchildren, one level more.
template <class Visit>
void ForEachPosition(SearchBlock* block, bool grandchildren, Visit visit);

}  // namespace tolvak::testing

#include "board_positions_impl.h"
