// Commands that set the parallel search up: "smpmt" (also "mt" and the protocol's "cores"), "smpgroup",
// "smpsn", "smproot" and "smpnice".
#pragma once

#include "board/search_block.h"

namespace tolvak {

// A search with helper threads runs: settings that the helpers read as they search (evaluation and
// search weights, the move notation) are then refused, so that no thread reads one while it changes.
bool HelpersSearching();

int CommandSmpMt(SearchBlock* block);
int CommandSmpGroup(SearchBlock* block);
int CommandSmpSn(SearchBlock* block);
int CommandSmpRoot(SearchBlock* block);
int CommandSmpNice(SearchBlock* block);

}  // namespace tolvak
