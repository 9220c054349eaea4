// Evaluations per second over the 3000 positions of the symmetry fixture, with the pawn hash warm (every
// structure already in the table) and cold (every probe a miss, so the pawn terms are recomputed).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/game_state.h"
#include "board/setup.h"
#include "board/tables.h"
#include "evaluate/evaluate.h"
#include "evaluate/pawn_hash.h"
#include "search/transref.h"

namespace tolvak {
namespace {

struct Snapshot {
  Position pos;
  PositionState state;
  int wtm;
};

// Returns a zeroed block that the caller releases with std::free. The size is rounded up to a
// multiple of 64, as std::aligned_alloc requires.
SearchBlock* NewBlock() {
  void* memory = std::aligned_alloc(64, (sizeof(SearchBlock) + 63) / 64 * 64);
  std::memset(memory, 0, sizeof(SearchBlock));
  return static_cast<SearchBlock*>(memory);
}

// Prepares the tables and reads the positions once, on first use; both benchmarks then share the
// same list.
const std::vector<Snapshot>& Fixture() {
  static std::vector<Snapshot> positions = [] {
    InitializeTables();
    AllocateHashTables();
    BuildKingSafetyTable();
    SearchBlock* block = NewBlock();
    SearchBlocks[0] = block;  // set-up clears the root block's repetition lists
    std::vector<Snapshot> out;
    std::ifstream in(std::string(TOLVAK_TEST_DATA) + "/eval_symmetry.epd");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string f[4];
      words >> f[0] >> f[1] >> f[2] >> f[3];
      const char* fields[4] = {f[0].c_str(), f[1].c_str(), f[2].c_str(), f[3].c_str()};
      // Set-up leaves the side to move in the global WhiteToMove, so the snapshot must be taken
      // before the next line is read.
      SetPositionFromFEN(block, 4, fields, 0);
      out.push_back({block->pos, block->position_state[0], WhiteToMove});
    }
    // Cleared before the block is freed, so that the global does not keep a dangling pointer.
    SearchBlocks[0] = nullptr;
    std::free(block);
    return out;
  }();
  return positions;
}

void Evaluate(benchmark::State& state, bool warm) {
  const auto& positions = Fixture();
  SearchBlock* block = NewBlock();
  for (auto& key : block->knight_mobility_key) key = ~Bitboard{0};
  auto load = [block](const Snapshot& s) {
    block->pos = s.pos;
    block->position_state[0] = block->position_state[1] = s.state;
  };
  // Both benchmarks start from empty tables, and this untimed pass then enters every pawn
  // structure.
  ClearHashTables();
  for (const Snapshot& s : positions) {
    load(s);
    EvaluatePosition(block, 0, s.wtm, -99999, 99999);
  }
  std::int64_t sum = 0;
  for (auto _ : state) {
    for (const Snapshot& s : positions) {
      load(s);
      if (!warm) {
        // A pawn score could come from the block's own last result or from the shared table, so
        // both are spoiled. Flipping one bit of word[0] makes the entry fail to match; the
        // evaluation then stores it afresh, ready to be spoiled again next time round.
        block->pawn_score.key = 0;
        PawnHashTable[s.pos.pawn_hash_key & PawnHashMask].word[0] ^= 1;
      }
      sum += EvaluatePosition(block, 0, s.wtm, -99999, 99999);
    }
  }
  benchmark::DoNotOptimize(sum);
  // One iteration evaluates the whole list, so the rate counts single evaluations.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(positions.size()));
  std::free(block);
}

void BM_EvaluatePawnHashWarm(benchmark::State& state) { Evaluate(state, true); }
void BM_EvaluatePawnHashCold(benchmark::State& state) { Evaluate(state, false); }

BENCHMARK(BM_EvaluatePawnHashWarm);
BENCHMARK(BM_EvaluatePawnHashCold);

}  // namespace
}  // namespace tolvak
