// Commands that set the parallel search up: "smpmt" (also "mt" and the protocol's "cores"), "smpgroup",
// "smpsn", "smproot" and "smpnice".
#pragma once

#include "board/search_block.h"

namespace tolvak {

int CommandSmpMt(SearchBlock* block);
int CommandSmpGroup(SearchBlock* block);
int CommandSmpSn(SearchBlock* block);
int CommandSmpRoot(SearchBlock* block);
int CommandSmpNice(SearchBlock* block);

}  // namespace tolvak
