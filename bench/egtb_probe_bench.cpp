// The tablebase probe over generated three-man tables (the tests' solver writes them into a temporary
// directory): probes per second of random kqk/krk/kpk positions, through a cache that holds every block
// (cached) or one entry only (every probe a block read), for plain and for compressed files.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/game_state.h"
#include "egtb/block_cache.h"
#include "egtb/enumerations.h"
#include "egtb/probe.h"
#include "egtb/registration.h"
#include "tests/egtb/compressed_test_encoder.h"
#include "tests/egtb/tb_retrograde.h"

namespace tolvak {
namespace {

// Solves and writes the six files, three tables for two sides, only on the first call for each
// format; later calls return the remembered directory. The reference stays valid because dirs is
// static.
std::string TableDir(bool compressed) {
  static std::string dirs[2];
  std::string& dir = dirs[compressed];
  if (!dir.empty()) return dir;
  // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer to a
  // literal.
  char pattern[] = "/tmp/tolvak-probe-bench-XXXXXX";
  dir = mkdtemp(pattern);
  for (const char* table : {"kqk", "krk", "kpk"})
    for (int side = 0; side < 2; ++side) {
      std::string error;
      std::vector<std::uint8_t> bytes = tbtest::PlainThreeManTable(table, side, &error);
      std::string name = dir + "/" + table + (side ? ".nbb" : ".nbw");
      if (compressed) test::WriteFile(name + ".emd", test::EncodePlain(bytes).bytes);
      else test::WriteFile(name, bytes);
    }
  return dir;
}

struct ProbePosition {
  Position pos;
  PositionState state;
  int wtm;
};

// Builds the positions ahead of the timed loop, from a fixed seed so that every run probes the
// same ones. The third man is always White's, while the side to move varies.
std::vector<ProbePosition> Positions(SearchBlock* block) {
  std::vector<ProbePosition> out;
  std::mt19937 rng(7);
  const int kinds[3] = {kQueen, kRook, kPawn};
  while (out.size() < 4096) {
    const int kind = kinds[rng() % 3], wk = rng() % 64, bk = rng() % 64, man = rng() % 64, wtm = rng() % 2;
    // Placements the solver marks illegal are drawn again, so the list still reaches 4096 entries.
    if (tbtest::Solver().Value(kind, wk, bk, man, wtm) == tbtest::kSolverIllegal) continue;
    std::memset(&block->pos, 0, sizeof block->pos);
    block->pos.board[wk] = kKing;
    block->pos.board[bk] = -kKing;
    block->pos.board[man] = static_cast<std::int8_t>(kind);
    block->position_state[0] = block->position_state[1] = PositionState{};
    RebuildBitboards(block);
    out.push_back({block->pos, block->position_state[1], wtm});
  }
  return out;
}

void BM_TbProbe(benchmark::State& state) {
  const bool compressed = state.range(0) != 0;
  const bool cached = state.range(1) != 0;
  TbInitEnumerations();
  TbInitialize(TableDir(compressed).c_str());
  // 4 << 20 is 4,194,304 bytes for the cached case; otherwise the area has room for exactly one
  // entry.
  std::vector<unsigned char> area(cached ? 4 << 20 : kTbCacheEntryBytes);
  TbCacheInitialize(area.data(), static_cast<std::int32_t>(area.size()));
  SearchBlock* block = static_cast<SearchBlock*>(std::calloc(1, sizeof(SearchBlock)));
  const std::vector<ProbePosition> positions = Positions(block);
  std::size_t i = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    const ProbePosition& p = positions[i++ & 4095];
    // Only the position and the state at ply 1 are put back, as the probe is called at ply 1.
    block->pos = p.pos;
    block->position_state[1] = p.state;
    int score;
    found += TablebaseProbe(block, 1, p.wtm, &score);
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
  // The cache works inside area, so it is shut down before that vector goes out of scope.
  TbCacheInitialize(nullptr, 0);
  TbInitialize(nullptr);
  std::free(block);
}
BENCHMARK(BM_TbProbe)->ArgNames({"compressed", "cached"})->Args({0, 1})->Args({0, 0})->Args({1, 1})->Args({1, 0});

}  // namespace
}  // namespace tolvak
