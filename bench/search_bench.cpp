// Search benchmark: the six benchmark positions at a reduced fixed depth, one thread, each from a cleared
// hash table. The total node count is the search's signature; the speed is the figure to improve.
//   tolvak_search_bench [depth offset, default -5] [threads, default 1] [hash=<size>] [hashp=<size>]
//                       [smpgroup=<n>] [smpsn=<n>]
// hash= and hashp= size the tables as "hash" and "hashp" do ("256M"); the defaults are the program's.
// With a thread count the parallel search runs too (bench/smp_bench.py compares the counts).
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "board/board.h"
#include "board/command_number.h"
#include "board/game_state.h"
#include "board/output.h"
#include "board/setup.h"
#include "board/tables.h"
#include "evaluate/evaluate.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "search/parallel.h"
#include "search/search.h"
#include "search/transref.h"

using namespace tolvak;

namespace {

struct BenchPosition {
  const char* placement;
  const char* side;
  const char* castling;  // null when the table gives none
  int depth;
};

constexpr BenchPosition kPositions[6] = {
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5", "w", nullptr, 19},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R", "w", "KQkq", 19},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8", "w", nullptr, 22},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1", "b", nullptr, 19},
    {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1", "b", nullptr, 20},
    {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1", "b", "kq", 19},
};

}  // namespace

int main(int argc, char** argv) {
  const int offset = argc > 1 ? std::atoi(argv[1]) : -5;
  const int threads = argc > 2 ? std::atoi(argv[2]) : 0;
  void* memory = nullptr;
  AlignedMalloc(&memory, 2048, sizeof(SearchBlock));
  if (!memory) return 1;
  SearchBlock* root = new (memory) SearchBlock();
  root->used = 1;
  root->split_ply = 1;
  SearchBlocks[0] = root;
  InitializeTables();
  AllocateHashTables();
  BuildKingSafetyTable();
  root->move_list_end[1] = root->move_list_end[2] = root->move_list;
  if (threads > 1) {
    AllocThreadBlocks(0);
    SmpMaxThreads = threads;
  }
  for (int i = 3; i < argc; ++i) {
    const char* word = argv[i];
    const char* eq = std::strchr(word, '=');
    const std::string key(word, eq ? static_cast<std::size_t>(eq - word) : std::strlen(word));
    const char* value = eq ? eq + 1 : "";
    std::int64_t n = 0;
    bool ok = false;
    if (key == "hash") ok = ResizeTransRefTable(ParseMemorySize(value));
    if (key == "hashp") ok = ResizePawnHashTable(ParseMemorySize(value));
    if ((key == "smpgroup" || key == "smpsn") && (ok = ParseWholeNumber(value, 0, INT32_MAX, &n)))
      (key == "smpgroup" ? SmpGroupSize : SmpMinSplitNodes) = static_cast<int>(n);
    if (!ok) {
      std::fprintf(stderr, "unknown or unusable setting: %s\n", word);
      return 2;
    }
  }

  DisplayOptions = kDisplayTime;
  SearchTimeLimit = 90000;
  std::uint64_t total = 0;
  std::uint32_t elapsed_ms = 0;
  for (const BenchPosition& b : kPositions) {
    const char* fields[3] = {b.placement, b.side, b.castling};
    SetPositionFromFEN(root, b.castling ? 3 : 2, fields, 0);
    SearchDepthLimit = b.depth + offset;
    ClearHashTables();
    LastPV.pathd = 0;
    LastPV.pathl = 0;
    root->position_state[1] = root->position_state[0];
    Thinking = 1;
    const std::uint32_t start = TickMilliseconds();
    IterativeDeepening(WhiteToMove, 1, 0);
    const std::uint32_t ms = TickMilliseconds() - start;
    elapsed_ms += ms;
    Thinking = 0;
    std::printf("position %d: depth %d  nodes %" PRIu64 "\n", static_cast<int>(&b - kPositions) + 1,
                SearchDepthLimit, static_cast<std::uint64_t>(root->nodes_searched));
    total += root->nodes_searched;
    if (threads) std::printf("position %d: time %u ms\n", static_cast<int>(&b - kPositions) + 1, ms);
  }
  const double seconds = elapsed_ms / 1000.0;
  std::printf("Total nodes: %" PRIu64 "\n", total);
  std::printf("Nodes per second: %.0f\n", seconds > 0 ? total / seconds : 0.0);
  std::printf("Total elapsed time: %.2f\n", seconds);
  return 0;
}
