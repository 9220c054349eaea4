// "edit": the console's and the front end's board editor. Every line up to "." or "end" edits the board
// of the current position; then castling rights are derived from the placement and the result becomes
// the game's starting position.
#pragma once

#include "board/search_block.h"

namespace tolvak {

// The modal editing loop over the root block's board, with the finish (rights, rebuild, check).
void EditBoard();

int CommandEdit(SearchBlock* block);

}  // namespace tolvak
