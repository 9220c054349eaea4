// Commands of the endgame tablebases.
#pragma once

#include "board/search_block.h"

namespace tolvak {

// "cache [size[K|M]]": a new block cache of that many bytes; no size turns the cache off.
int CommandCache(SearchBlock* block);

// "egtb [n]": the first time (and while no tables were found) registers the tables on the tablebase path;
// afterwards shows the tablebase line of the game position, or with n sets the piece limit (at most 5).
int CommandEgtb(SearchBlock* block);

}  // namespace tolvak
