// The book commands: "book" (its options and the "<book> create ..." line), "bookw", "bk", "show book"
// and "learn".
#pragma once

#include "board/search_block.h"

namespace tolvak {

int CommandBook(SearchBlock* block);  // also the "create" row
int CommandBookWeights(SearchBlock* block);
int CommandBk(SearchBlock* block);
int CommandShow(SearchBlock* block);
int CommandLearn(SearchBlock* block);

}  // namespace tolvak
