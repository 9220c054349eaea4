// The tablebase line: from the root position, the move whose table value is best for the side to move,
// again and again, in standard algebraic notation with move numbers, wrapped into lines.
#pragma once

#include <string>

#include "board/search_block.h"

namespace tolvak {

// Prints the line of the root block's position (ply 0, side wtm) to standard output; nothing when the
// position is not in the tables or White may still castle. The root is left exactly as it was. Must not
// run while a search uses the block.
void ShowTablebaseLine(SearchBlock* block, int wtm);

// The text ShowTablebaseLine prints (its lines, each ended by "\n"); empty when it prints nothing.
std::string TablebaseLineText(SearchBlock* block, int wtm);

// Cuts text into lines as the display does: while the rest is longer than line_length, at the first blank
// from column 64 of the rest (the first blank there lies in columns 64 to 79 whenever the line allows).
std::string WrapTablebaseLine(const std::string& text, int line_length);

}  // namespace tolvak
