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

}  // namespace tolvak
