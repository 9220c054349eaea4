// Helpers of the board tests: the tables built once per test process, a heap search block, a small FEN
// loader (only what the tests need: placement, side, castling, en passant) and move text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/search_block.h"

namespace tolvak::testing {

// Builds the start-up tables the first time it is called.
void EnsureTables();

struct BlockDeleter {
  void operator()(SearchBlock* block) const;
};
using BlockPtr = std::unique_ptr<SearchBlock, BlockDeleter>;
// A zeroed search block with the tables built.
BlockPtr NewBlock();

// Sets up the FEN's position at ply 0 of the block (and copies that state to ply 1); returns the side
// to move (1 white). Half-move and move numbers are ignored.
int LoadFen(SearchBlock* block, const std::string& fen);

// Coordinate text such as "e2e4" or "e7e8q".
std::string MoveText(Move move);
std::vector<std::string> MoveTexts(const Move* begin, const Move* end);

// Legal moves (captures and non-captures made at `ply`, king not left attacked), as sorted coordinate text.
std::vector<std::string> LegalMoveTexts(SearchBlock* block, int ply, int wtm);

// Path of a file under the shared test data ($TOLVAK_SHARED_DATA when set, else the directory the build
// found).
std::string SharedDataPath(const std::string& relative);

}  // namespace tolvak::testing
