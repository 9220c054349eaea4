/*
 * Turns the typed keyword into a depth offset, runs IterativeDeepening over a table of positions
 * on the first search block, and adds up nodes and time for the report. The search settings are
 * globals, so RunBenchmark saves them, overwrites them for the run and restores them before
 * StartNewGame. Hash tables and LastPV.pathd are reset for each position, so neither carries over
 * from the one before.
 */
#include "main/benchmark.h"

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/game_state.h"
#include "board/output.h"
#include "board/setup.h"
#include "book/book_file.h"
#include "main/game_commands.h"
#include "main/input.h"
#include "main/interpreter.h"
#include "search/search.h"
#include "search/search_state.h"
#include "search/transref.h"

namespace tolvak {

namespace {

struct BenchmarkVariant {
  const char* keyword;
  int offset;
};

constexpr BenchmarkVariant kVariants[] = {
    {"bench", 0}, {"bench1", -1}, {"bench-1", -1}, {"bench2", -2}, {"bench-2", -2}, {"bench+1", 1}, {"bench+2", 2},
};

}  // namespace

int BenchmarkRate(std::uint64_t nodes, std::uint32_t elapsed) {
  const double rate = static_cast<double>(nodes) / ((elapsed ? elapsed : 1) / 100.0);
  // 500000 nodes in 250 centiseconds give 500000 / 2.5 = 200000. The cap is tested before the cast
  // because a larger value would not fit an int.
  return rate >= INT_MAX ? INT_MAX : static_cast<int>(std::lround(rate));
}

void RunBenchmark(int offset) {
  SearchBlock* root = SearchBlocks[0];
  const int saved_time_limit = SearchTimeLimit;
  const int saved_depth_limit = SearchDepthLimit;
  const int saved_display = DisplayOptions;
  std::FILE* const saved_book = BookFile;
  std::FILE* const saved_start_book = ActiveStartBook;
  SearchTimeLimit = 90000;
  DisplayOptions = kDisplayTime;
  BookFile = nullptr;
  ActiveStartBook = nullptr;

  if (offset != 0)
    Print(kDisplayAlways, "Running benchmark %d. . .\n", offset);
  else
    Print(kDisplayAlways, "Running benchmark. . .\n");
  Say(".");
  std::uint64_t total_nodes = 0;
  std::uint32_t elapsed = 0;
  for (int i = 0; i < 6; ++i) {
    const BenchmarkPosition& position = kBenchmarkPositions[i];
    const char* fields[3] = {position.placement, position.side, position.castling};
    // Without castling rights only two fields are passed, so the null pointer is not counted as
    // one.
    SetPositionFromFEN(root, position.castling ? 3 : 2, fields, 0);
    SearchDepthLimit = position.depth + offset;
    ClearHashTables();
    LastPV.pathd = 0;
    root->position_state[1] = root->position_state[0];
    Thinking = 1;
    IterativeDeepening(WhiteToMove, 1, 0);
    Thinking = 0;
    total_nodes += root->nodes_searched;
    elapsed += SearchEndTime - SearchBeginTime;
    Say(i < 5 ? "." : "\n");
  }
  Print(kDisplayAlways, "Total nodes: %" PRIu64 "\n", total_nodes);
  Print(kDisplayAlways, "Raw nodes per second: %d\n", BenchmarkRate(total_nodes, elapsed));
  Print(kDisplayAlways, "Total elapsed time: %.2f\n", elapsed / 100.0);

  TestExitCount = 99;
  // Input from another stream ends with the benchmark: it is closed, its pending text is dropped,
  // and the pointer is cleared so the closed handle is not read again.
  if (!InputIsStandard()) {
    std::fclose(InputStream);
    ClearPendingInput();
  }
  InputStream = nullptr;
  DisplayOptions = saved_display;
  SearchTimeLimit = saved_time_limit;
  SearchDepthLimit = saved_depth_limit;
  BookFile = saved_book;
  ActiveStartBook = saved_start_book;
  StartNewGame(0);
}

// Refuses during a search, because the run overwrites the root block and the global limits. With
// "bench-2" a position of depth 19 is searched to 17.
int CommandBench(SearchBlock*) {
  if (Thinking || Pondering) return kRefused;
  int offset = 0;
  for (const BenchmarkVariant& variant : kVariants)
    if (std::strcmp(CommandKeyword, variant.keyword) == 0) offset = variant.offset;
  RunBenchmark(offset);
  return kDone;
}

}  // namespace tolvak
