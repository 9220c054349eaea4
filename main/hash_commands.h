// Commands that size the hash tables: "hash", "hashp" and the protocol's "memory".
#pragma once

#include "board/search_block.h"

namespace tolvak {

int CommandHash(SearchBlock* block);
int CommandHashp(SearchBlock* block);
int CommandMemory(SearchBlock* block);

}  // namespace tolvak
