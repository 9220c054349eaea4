// "analyze": an endless analysis of the game position. Between searches the user (or a front end in
// analysis mode) enters moves, takes them back with "back [n]" and gives commands, until "exit".
#pragma once

#include "board/search_block.h"

namespace tolvak {

void AnalyzeMode();

int CommandAnalyze(SearchBlock* block);

}  // namespace tolvak
