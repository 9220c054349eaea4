/*
 * Gives the board tests their positions, expected counts and readable move lists. Suite files are
 * found through SharedDataPath and cut at the first semicolon into a FEN and its depth counts. A
 * test takes a block from NewBlock, which builds the global tables first, and fills it with
 * LoadFen, which sets the board array and state before deriving the bitboards. Generated moves are
 * turned into coordinate text for comparison. A listener registered at program start resets the
 * program settings before every case.
 */
#include "board_test_support.h"
#include "board_positions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "board/attacks.h"
#include "board/tables.h"
#include "main/startup.h"

namespace tolvak::testing {

namespace {

// Every case starts from the program's start-up settings, whatever ran before it in this process.
class StartupSettingsForEveryCase : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { ResetProgramSettings(); }
};

// The initializer runs during static initialization, before the tests start. GoogleTest takes
// ownership of the appended listener, so it is not deleted here.
const bool kListenerAdded = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new StartupSettingsForEveryCase);
  return true;
}();

}  // namespace

namespace {

// The "Dn count" pairs after the first ';' of a suite line.
std::vector<std::pair<int, std::uint64_t>> DepthCounts(const std::string& rest) {
  std::vector<std::pair<int, std::uint64_t>> counts;
  std::string text = rest;
  // Turning semicolons into spaces lets the stream split the words: ";D1 20 ;D2 400" gives (1, 20)
  // and (2, 400).
  for (char& c : text)
    if (c == ';') c = ' ';
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    if (word.size() < 2 || word[0] != 'D') continue;
    std::uint64_t count = 0;
    // A failed read of the count also leaves the stream failed, which ends the loop with the pairs
    // found so far.
    if (in >> count) counts.push_back({std::stoi(word.substr(1)), count});
  }
  return counts;
}

}  // namespace

// GoogleTest finds this overload through the argument's namespace and uses it to describe a case
// in its output.
void PrintTo(const PerftCase& c, std::ostream* os) { *os << c.fen << " depth " << c.depth; }

std::vector<PerftCase> LoadPerftSuite(const std::string& file, const std::string& tag, std::uint64_t cap) {
  std::vector<PerftCase> cases;
  std::ifstream in(SharedDataPath("perft/" + file));
  // A missing file becomes one case that fails and names it, rather than no case at all.
  if (!in) return {{tag + "_data_missing", "", 0, 0}};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Skipped lines are counted too, so the number in a case's name is the line number in the
    // file.
    ++number;
    auto semicolon = line.find(';');
    if (semicolon == std::string::npos) continue;
    PerftCase c{tag + "_line" + std::to_string(number), line.substr(0, semicolon), 0, 0};
    auto counts = DepthCounts(line.substr(semicolon));
    for (auto [depth, count] : counts) {
      // With counts 20, 400 and 8902 and a cap of 1000, depth 2 with 400 is kept.
      if (count <= cap && depth > c.depth) {
        c.depth = depth;
        c.expected = count;
      }
    }
    // A position whose smallest published count is above the cap still gets its shallowest one, when
    // that is not far above.
    if (c.depth == 0 && !counts.empty() && counts.front().second <= 10 * cap) {
      // With a cap of 10 the count 20 is still taken, being within 100. With a cap of 1 the limit
      // is 10 and the line is dropped.
      c.depth = counts.front().first;
      c.expected = counts.front().second;
    }
    if (c.depth > 0) cases.push_back(c);
  }
  return cases;
}

void EnsureTables() {
  static bool built = false;
  if (!built) {
    InitializeTables();
    built = true;
  }
}

// The block comes from aligned_alloc, so it must go back through free and not delete.
void BlockDeleter::operator()(SearchBlock* block) const { std::free(block); }

BlockPtr NewBlock() {
  EnsureTables();
  // The size is rounded up to a multiple of the 64-byte alignment: 130 bytes would become 192.
  void* memory = std::aligned_alloc(64, (sizeof(SearchBlock) + 63) / 64 * 64);
  std::memset(memory, 0, sizeof(SearchBlock));
  return BlockPtr(static_cast<SearchBlock*>(memory));
}

int LoadFen(SearchBlock* block, const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side = "w", castling = "-", ep = "-";
  in >> placement >> side >> castling >> ep;
  std::memset(&block->pos, 0, sizeof(block->pos));
  // Square 56 is a8, where FEN placement begins; a1 is 0.
  int square = 56;
  for (char c : placement) {
    if (c == '/') {
      // After a full rank, square is already one past its end, hence the - 1: from 64 this gives
      // 48, the start of rank 7.
      square = ((square - 1) / 8 - 1) * 8;  // start of the next rank down
      continue;
    }
    if (c >= '1' && c <= '8') {
      square += c - '0';
      continue;
    }
    const char* letters = " pnbrqk";
    const char* at = std::strchr(letters, std::tolower(static_cast<unsigned char>(c)));
    if (!at || c == ' ') throw std::runtime_error("bad FEN: " + fen);
    // The leading space in letters makes the index equal the piece kind, with pawn at 1. Black
    // pieces are stored negated.
    int kind = static_cast<int>(at - letters);
    block->pos.board[square++] = static_cast<std::int8_t>(std::isupper(static_cast<unsigned char>(c)) ? kind : -kind);
  }
  PositionState state{};
  for (char c : castling) {
    // Bit 1 is the king-side right and bit 2 the queen-side right, so 3 means both.
    if (c == 'K') state.castle[kWhite] |= 1;
    if (c == 'Q') state.castle[kWhite] |= 2;
    if (c == 'k') state.castle[kBlack] |= 1;
    if (c == 'q') state.castle[kBlack] |= 2;
  }
  // "e3" becomes 4 + 8 * 2 = 20.
  if (ep != "-" && ep.size() == 2) state.enpassant = static_cast<std::uint8_t>((ep[0] - 'a') + 8 * (ep[1] - '1'));
  block->position_state[0] = state;
  block->position_state[1] = state;
  // Must follow the placement loop, because it works from the finished board array.
  RebuildBitboards(block);
  // Any side field other than "b" counts as white, as does a missing one.
  return side == "b" ? 0 : 1;
}

std::string MoveText(Move move) {
  std::string text;
  text += static_cast<char>('a' + File(From(move)));
  text += static_cast<char>('1' + Rank(From(move)));
  text += static_cast<char>('a' + File(To(move)));
  text += static_cast<char>('1' + Rank(To(move)));
  if (Promote(move)) text += " pnbrqk"[Promote(move)];
  return text;
}

std::vector<std::string> MoveTexts(const Move* begin, const Move* end) {
  std::vector<std::string> texts;
  for (const Move* m = begin; m < end; ++m) texts.push_back(MoveText(*m));
  return texts;
}

std::vector<std::string> LegalMoveTexts(SearchBlock* block, int ply, int wtm) {
  Move list[kMaxMovesPerPosition];
  Move* end = GenerateCaptures(block, ply, wtm, list);
  end = GenerateNonCaptures(block, ply, wtm, end);
  std::vector<std::string> legal;
  for (Move* m = list; m < end; ++m) {
    MakeMove(block, ply, *m, wtm);
    if (!Attacks(block->pos, block->pos.king_square[wtm], wtm ^ 1)) legal.push_back(MoveText(*m));
    UnmakeMove(block, ply, *m, wtm);
  }
  // Sorting makes the result independent of the order in which moves are generated.
  std::sort(legal.begin(), legal.end());
  return legal;
}

std::vector<std::string> PerftFens() {
  std::vector<std::string> fens;
  for (const char* file : {"perft/perftsuite.epd", "perft/perft.epd"}) {
    // ADD_FAILURE does not stop the function, so the other file's positions are still returned.
    std::ifstream in(SharedDataPath(file));
    // Without the data the tests over these positions would check nothing and pass.
    if (!in) ADD_FAILURE() << "shared test data missing: " << SharedDataPath(file)
                           << " (set TOLVAK_SHARED_DATA to the shared data directory)";
    std::string line;
    while (std::getline(in, line)) {
      auto semicolon = line.find(';');
      if (semicolon != std::string::npos) fens.push_back(line.substr(0, semicolon));
    }
  }
  return fens;
}

std::string SharedDataPath(const std::string& relative) {
  // The environment variable, when set, names another copy (or, to see the tests fail, none).
  const char* directory = std::getenv("TOLVAK_SHARED_DATA");
  // An empty variable counts as unset and falls back to the compiled-in directory.
  return std::string(directory && *directory ? directory : TOLVAK_SHARED_DATA) + "/" + relative;
}

}  // namespace tolvak::testing
