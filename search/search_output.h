// What the search shows: principal-variation lines, score text, the server and protocol thinking lines,
// and the tree snapshot of the "." command.
#pragma once

#include <cstdint>

#include "board/search_block.h"
#include "search/search_state.h"

namespace tolvak {

// kind 5: a completed iteration, 6: a new best move. value from the root side's point of view; the root
// position must be on the board. A line ending in a hash hit is extended from the table (pv changes).
void ShowPrincipalVariation(SearchBlock* block, int kind, int wtm, std::uint32_t elapsed, int value,
                            PrincipalVariation* pv);
// Seven-character score text (eight for the window bounds), static buffer.
const char* ScoreText(int value, int white_view);
// kind 1 mate announcement, 2 summary after a move, 3/4 informational, 5 end of iteration, 6 new best
// move. value from the root side's point of view (kind 1: moves to mate).
void KibitzReport(int kind, int wtm, int depth, std::uint32_t time, int value, std::uint64_t nodes,
                  std::uint64_t egtb_hits, const char* text);
void PrintSearchTreeProgress(SearchBlock* block, int start_ply, int indent, int last_ply);

}  // namespace tolvak
