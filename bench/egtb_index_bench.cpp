// Throughput of the tablebase index functions over random placements, called through the catalogue's
// function pointers as the probe calls them. Reports indices per second.
//   cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTOLVAK_BENCH=ON && cmake --build build -j 8
//   ./build/bench/tolvak_bench --benchmark_filter=TbIndex
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "egtb/catalogue.h"
#include "egtb/enumerations.h"

namespace tolvak {
namespace {

struct Case {
  TbManList white, black;
};

// Rows are numbered from 1, which leaves 0 free to mean that no table has this name.
int RowOf(const char* name) {
  for (int id = 1; id <= kTbTableCount; ++id)
    if (std::strcmp(TablebaseDescriptors[id].name, name) == 0) return id;
  return 0;
}

// Men on distinct squares, pawns on ranks 2-7, kings apart: enough of a position for timing.
std::vector<Case> Placements(int id, std::size_t n) {
  const char* name = TablebaseDescriptors[id].name;
  // The fixed seed gives the same placements in every run, so timings can be compared.
  std::mt19937 rng(12345);
  std::vector<Case> cases;
  while (cases.size() < n) {
    Case c{};
    std::uint64_t used = 0;
    // Draws squares until one is free and marks it in used. Pawns draw from 8 + 0..47, that is
    // squares 8 to 55, a2 to h7.
    auto take = [&](bool pawn) {
      for (;;) {
        const int s = pawn ? 8 + static_cast<int>(rng() % 48) : static_cast<int>(rng() % 64);
        if (!(used >> s & 1)) {
          used |= std::uint64_t{1} << s;
          return s;
        }
      }
    };
    // The next free slot for each colour and kind. Each kind owns three consecutive slots, pawns
    // from 0, knights from 3, up to queens from 12, so the two bishops of "kbbnk" go to slots 6
    // and 7 and its knight to 3.
    int colour = -1, next[2][6] = {{0, 0, 3, 6, 9, 12}, {0, 0, 3, 6, 9, 12}};
    for (const char* p = name; *p; ++p) {
      // Each 'k' in the name starts the next side: the first opens White's men, the second
      // Black's.
      if (*p == 'k') {
        ++colour;
        (colour == 0 ? c.white : c.black).square[kTbSlotKing] = take(false);
        continue;
      }
      const int kind = *p == 'p' ? 1 : *p == 'n' ? 2 : *p == 'b' ? 3 : *p == 'r' ? 4 : 5;
      (colour == 0 ? c.white : c.black).square[next[colour][kind]++] = take(kind == 1);
    }
    const int wk = c.white.square[kTbSlotKing], bk = c.black.square[kTbSlotKing];
    const int df = (wk & 7) - (bk & 7), dr = (wk >> 3) - (bk >> 3);
    // Kings at most one file and one rank apart are thrown away with the whole placement, and the
    // loop draws a new one. Squares 0 and 9 differ by -1 in both and are refused.
    if (df >= -1 && df <= 1 && dr >= -1 && dr <= 1) continue;
    cases.push_back(c);
  }
  return cases;
}

void TbIndexThroughput(benchmark::State& state, const char* table, int side) {
  TbInitEnumerations();
  const int id = RowOf(table);
  const std::vector<Case> cases = Placements(id, 4096);
  const TbIndexFn fn = TbIndexFunction(id, side);
  std::uint64_t sum = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index without a division; it works because exactly 4096 placements, a
    // power of two, were requested.
    const Case& c = cases[i++ & 4095];
    sum += fn(c.white, c.black, kTbNoEnPassant, 0);
  }
  benchmark::DoNotOptimize(sum);
  state.counters["indices/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The last argument is the side passed to TbIndexFunction, 0 for the wtm cases and 1 for the btm
// ones.
BENCHMARK_CAPTURE(TbIndexThroughput, kpk_wtm, "kpk", 0);
BENCHMARK_CAPTURE(TbIndexThroughput, krk_btm, "krk", 1);
BENCHMARK_CAPTURE(TbIndexThroughput, krpkr_btm, "krpkr", 1);
BENCHMARK_CAPTURE(TbIndexThroughput, kbbnk_btm, "kbbnk", 1);
BENCHMARK_CAPTURE(TbIndexThroughput, kppkp_wtm, "kppkp", 0);
BENCHMARK_CAPTURE(TbIndexThroughput, kqrkrn_wtm, "kqrkrn", 0);
BENCHMARK_CAPTURE(TbIndexThroughput, kppkpp_wtm, "kppkpp", 0);
BENCHMARK_CAPTURE(TbIndexThroughput, kppkpp_btm, "kppkpp", 1);
BENCHMARK_CAPTURE(TbIndexThroughput, kqrbkq_btm, "kqrbkq", 1);
BENCHMARK_CAPTURE(TbIndexThroughput, kbnpkb_btm, "kbnpkb", 1);
BENCHMARK_CAPTURE(TbIndexThroughput, kpppkp_btm, "kpppkp", 1);

}  // namespace
}  // namespace tolvak
