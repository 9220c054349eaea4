// Commands that set up, mirror or save the game position, and the choice of move text.
#pragma once

#include "board/search_block.h"

namespace tolvak {

int CommandSetboard(SearchBlock* block);  // "setboard <fen>"
int CommandFlip(SearchBlock* block);      // "flip": colours exchanged
int CommandFlop(SearchBlock* block);      // "flop": mirrored left to right
int CommandOutput(SearchBlock* block);    // "output long|short"
int CommandSavepos(SearchBlock* block);   // "savepos [file|*]"

// A line that is a FEN record without the word "setboard" (the interpreter's bare position line).
int SetUpFromBareFenLine(SearchBlock* block);

}  // namespace tolvak
