// Micro-benchmarks of the board hot paths: generators, make/unmake, the attack test, and perft.
//   cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTOLVAK_BENCH=ON && cmake --build build -j 6
//   ./build/bench/tolvak_bench
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "board/attacks.h"
#include "board/board.h"
#include "board/make_move.h"
#include "board/tables.h"
#include "main/perft.h"

namespace tolvak {
namespace {

// BM_Perft picks its position by index into this array, and the generator benchmarks pass its
// length as the literal 4, so adding, removing or reordering entries means changing those calls
// too.
const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
};
// Side to move in check, for the evasion generator.
const char* const kInCheck[] = {
    "r3k2r/p1pp1pb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBqPP/R3K2R w KQkq -",
    "rnb1kbnr/pppp1ppp/8/4p3/5PPq/8/PPPPP2P/RNBQKBNR w KQkq -",
};

// One block serves every benchmark here. The static initialiser runs once, on the first call, so
// the tables are ready before any position is loaded, and the block lives until the process ends.
// std::aligned_alloc wants a size that is a multiple of the alignment, hence the rounding: 100
// bytes would become 128.
SearchBlock* Block() {
  static SearchBlock* block = [] {
    InitializeTables();
    void* memory = std::aligned_alloc(64, (sizeof(SearchBlock) + 63) / 64 * 64);
    std::memset(memory, 0, sizeof(SearchBlock));
    return static_cast<SearchBlock*>(memory);
  }();
  return block;
}

// Placement, side, castling and en passant fields only.
int Load(SearchBlock* block, const char* fen) {
  std::istringstream in(fen);
  std::string placement, side, castling, ep;
  in >> placement >> side >> castling >> ep;
  std::memset(block->pos.board, 0, sizeof block->pos.board);
  // A FEN placement starts at a8, which is square 56 when a1 is 0.
  int square = 56;
  for (char c : placement) {
    if (c == '/') {
      // At a slash, square is one past the h-file of the finished rank. Subtracting 1 first keeps
      // the division on that rank: after rank 8, square is 64, 63 / 8 is 7, and (7 - 1) * 8 gives
      // 48, which is a7.
      square = ((square - 1) / 8 - 1) * 8;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      square += c - '0';
    } else {
      // The position in " pnbrqk" is the piece code, pawn 1 to king 6; the leading blank keeps 0
      // for an empty square. White men are stored positive and black negative, so 'n' becomes -2.
      int kind = static_cast<int>(std::strchr(" pnbrqk", std::tolower(static_cast<unsigned char>(c))) - " pnbrqk");
      block->pos.board[square++] = static_cast<std::int8_t>(std::isupper(static_cast<unsigned char>(c)) ? kind : -kind);
    }
  }
  PositionState state{};
  for (char c : castling) {
    // Index 1 is White and 0 is Black; bit 1 is the king's side and bit 2 the queen's side. A "-"
    // matches none of the tests and leaves both at 0.
    if (c == 'K') state.castle[1] |= 1;
    if (c == 'Q') state.castle[1] |= 2;
    if (c == 'k') state.castle[0] |= 1;
    if (c == 'q') state.castle[0] |= 2;
  }
  // "-" has length 1 and leaves the square at 0; "e3" gives 4 + 8 * 2 = 20.
  if (ep.size() == 2) state.enpassant = static_cast<std::uint8_t>((ep[0] - 'a') + 8 * (ep[1] - '1'));
  // The benchmarks work at ply 1, so that state has to be filled as well as the root's.
  block->position_state[0] = block->position_state[1] = state;
  RebuildBitboards(block);
  return side == "b" ? 0 : 1;
}

template <Move* (*Generator)(SearchBlock*, int, int, Move*)>
void BM_Generate(benchmark::State& state, const char* const* positions, int count) {
  SearchBlock* block = Block();
  std::int64_t moves = 0;
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      // Loading is kept off the clock, and the 1000 repetitions spread the cost of pausing and
      // resuming the timer over many calls.
      state.PauseTiming();
      int wtm = Load(block, positions[i]);
      state.ResumeTiming();
      for (int r = 0; r < 1000; ++r) {
        Move* end = Generator(block, 1, wtm, block->move_list);
        benchmark::DoNotOptimize(end);
        moves += end - block->move_list;
      }
    }
  }
  state.counters["moves/s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}

void BM_GenerateCaptures(benchmark::State& s) { BM_Generate<GenerateCaptures>(s, kPositions, 4); }
void BM_GenerateNonCaptures(benchmark::State& s) { BM_Generate<GenerateNonCaptures>(s, kPositions, 4); }
void BM_GenerateQuietChecks(benchmark::State& s) { BM_Generate<GenerateQuietChecks>(s, kPositions, 4); }
void BM_GenerateEvasions(benchmark::State& s) { BM_Generate<GenerateEvasions>(s, kInCheck, 2); }
BENCHMARK(BM_GenerateCaptures);
BENCHMARK(BM_GenerateNonCaptures);
BENCHMARK(BM_GenerateQuietChecks);
BENCHMARK(BM_GenerateEvasions);

// Every generated move of each position made and unmade.
void BM_MakeUnmake(benchmark::State& state) {
  SearchBlock* block = Block();
  std::int64_t moves = 0;
  for (auto _ : state) {
    for (const char* fen : kPositions) {
      state.PauseTiming();
      int wtm = Load(block, fen);
      // The inner call runs first and returns the end of the captures, where the other moves are
      // then appended, so one pass from move_list to end covers both kinds.
      Move* end = GenerateNonCaptures(block, 1, wtm, GenerateCaptures(block, 1, wtm, block->move_list));
      state.ResumeTiming();
      for (int r = 0; r < 1000; ++r) {
        for (Move* m = block->move_list; m < end; ++m) {
          // MakeMove leaves its new state at ply 2, and UnmakeMove must bring the position back
          // exactly, because the next move in the list was generated for the same position.
          MakeMove(block, 1, *m, wtm);
          UnmakeMove(block, 1, *m, wtm);
        }
        benchmark::ClobberMemory();
        moves += end - block->move_list;
      }
    }
  }
  state.counters["moves/s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MakeUnmake);

// Every square for both sides.
void BM_SquareAttacked(benchmark::State& state) {
  SearchBlock* block = Block();
  std::int64_t tests = 0;
  for (auto _ : state) {
    for (const char* fen : kPositions) {
      state.PauseTiming();
      Load(block, fen);
      state.ResumeTiming();
      int hits = 0;
      for (int r = 0; r < 100; ++r)
        for (int side = 0; side < 2; ++side)
          for (int square = 0; square < 64; ++square) hits += SquareAttacked(block, square, side);
      // Using the sum keeps the compiler from discarding the attack tests.
      benchmark::DoNotOptimize(hits);
      // 100 rounds of 2 sides and 64 squares, 12,800 tests for each position.
      tests += 100 * 128;
    }
  }
  state.counters["tests/s"] = benchmark::Counter(static_cast<double>(tests), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SquareAttacked);

void BM_Perft(benchmark::State& state) {
  SearchBlock* block = Block();
  std::uint64_t leaves = 0;
  for (auto _ : state) {
    // Loading is inside the timed region here, once for each whole perft run.
    int wtm = Load(block, kPositions[state.range(0)]);
    block->move_list_end[1] = block->move_list;
    // The count is a global, so it is cleared before each run and added to leaves afterwards.
    PerftLeafCount = 0;
    PerftCount(block, 1, static_cast<int>(state.range(1)), wtm);
    leaves += PerftLeafCount;
  }
  state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsRate);
}
// The first argument is the index into kPositions, the second the depth: the start position to
// depth 5 and the second position to depth 4.
BENCHMARK(BM_Perft)->Args({0, 5})->Args({1, 4})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvak
