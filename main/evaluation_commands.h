// Commands of the evaluation: "score" (the evaluation of the game position, term by term) and
// "personality" (list, set, load and save the evaluation's weights).
#pragma once

#include "board/search_block.h"

namespace tolvak {

int CommandScore(SearchBlock* block);
int CommandPersonality(SearchBlock* block);

}  // namespace tolvak
