// "test": runs a file of test positions, searching each one and judging the first move of the line
// against its solutions. Two formats: "title"/"solution"/"end" files whose other lines are commands, and
// EPD lines with "bm" or "am".
#pragma once

#include "board/search_block.h"

namespace tolvak {

// The title format; hands a file whose first line lacks "title" to RunEPDTestSuite.
void RunTestSuite(const char* path);
void RunEPDTestSuite(const char* path);

// 1 when the first move of the line is a right answer for the current solutions.
int TestAnswerIsRight(Move move);

int CommandTest(SearchBlock* block);

}  // namespace tolvak
