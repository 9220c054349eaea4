// Input that arrives while the program searches, ponders or analyses: answered at once, turned into a
// ponder hit, refused, or left in CommandLine for the main loop after the search has been stopped.
#pragma once

#include "board/search_block.h"

namespace tolvak {

// Takes the waiting lines one by one; ply is the search's current ply (for the "." tree display).
void ProcessInputWhileThinking(SearchBlock* block, int ply);

// Points the search's upward calls (input test, input handling, program exit) at the main room.
void InstallSearchHooks();

}  // namespace tolvak
