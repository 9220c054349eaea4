// Handlers of the search's limit, settings, time and output commands.
#pragma once

#include "board/search_block.h"

namespace tolvak {

// "90", "1:30", "1:02:03" -> seconds; other characters are reported and skipped; "" gives 0.
int ParseTimeText(const char* text);

int CommandAdaptive(SearchBlock* block);
int CommandDepth(SearchBlock* block);  // "depth" and "sd"
int CommandNoise(SearchBlock* block);
int CommandOperator(SearchBlock* block);
int CommandPost(SearchBlock* block);
int CommandNopost(SearchBlock* block);
int CommandSearch(SearchBlock* block);
int CommandSkill(SearchBlock* block);
int CommandSn(SearchBlock* block);
int CommandSt(SearchBlock* block);
int CommandSurplus(SearchBlock* block);
int CommandSwindle(SearchBlock* block);
int CommandTimebook(SearchBlock* block);
int CommandTrace(SearchBlock* block);
int CommandUsage(SearchBlock* block);

}  // namespace tolvak
