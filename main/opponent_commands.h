// Whom the program plays and how: "computer", "name" with the six opponent lists of "list", "rating"
// and "mode".
#pragma once

#include "board/search_block.h"

namespace tolvak {

int CommandComputer(SearchBlock* block);
int CommandName(SearchBlock* block);
int CommandList(SearchBlock* block);
int CommandRating(SearchBlock* block);
int CommandMode(SearchBlock* block);

// Empties the six lists of "list" and the special players' books and personalities, as at start-up.
void ResetOpponentLists();

}  // namespace tolvak
