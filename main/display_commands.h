// Commands that show state or set output options: "display", "info", "help", "history", "batch",
// "linelength", and the chess-server settings "kibitz", "whisper" and "channel". None is refused while
// a search runs.
#pragma once

#include "board/search_block.h"

namespace tolvak {

// The display words in the order they are tried: each category's word, then its "no" form. Returns the
// index of the first word that the given word equals or abbreviates (even index: set the bit, odd: clear
// it; bit = 1 << index / 2), or -1.
int FindDisplayWord(const char* word);

int CommandDisplay(SearchBlock* block);
int CommandInfo(SearchBlock* block);
int CommandHelp(SearchBlock* block);
int CommandHistory(SearchBlock* block);
int CommandBatch(SearchBlock* block);
int CommandLinelength(SearchBlock* block);
int CommandKibitz(SearchBlock* block);
int CommandWhisper(SearchBlock* block);
int CommandChannel(SearchBlock* block);

}  // namespace tolvak
