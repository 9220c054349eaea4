// Helpers of the board tests: the tables built once per test process, a heap search block, a small FEN
// loader (only what the tests need: placement, side, castling, en passant) and move text.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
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

// One position of the shared perft suites (../shared/data/perft) with one published count.
struct PerftCase {
  std::string name;
  std::string fen;
  int depth;
  std::uint64_t expected;
};
// The lines of a suite file ("FEN ;D1 n ;D2 n ..."), each with its deepest count not above cap (or its
// shallowest when every count is above the cap but that one is within ten times it); lines without one
// are left out. A missing file gives one case named <tag>_data_missing, which fails.
void PrintTo(const PerftCase& c, std::ostream* os);
std::vector<PerftCase> LoadPerftSuite(const std::string& file, const std::string& tag, std::uint64_t cap);

}  // namespace tolvak::testing
