// The evaluation symmetry test: every position of a file evaluated in its four mirrored forms.
#pragma once

#include "board/search_block.h"

namespace tolvak {

// Reports each position whose four scores differ; ends with standard input as the command source.
void EvalSymmetryTest(const char* filename);

// "evtest <filename>".
int CommandEvtest(SearchBlock* block);

}  // namespace tolvak
