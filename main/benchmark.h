// The benchmark: six fixed positions searched to fixed depths (shifted by the variant's offset), with
// the total node count, the speed and the time. The settings it changes are put back afterwards and a
// new game begins.
#pragma once

#include <cstdint>

#include "board/search_block.h"

namespace tolvak {

struct BenchmarkPosition {
  const char* placement;
  const char* side;
  const char* castling;  // null when there is none
  int depth;
};

inline constexpr BenchmarkPosition kBenchmarkPositions[6] = {
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5", "w", nullptr, 19},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R", "w", "KQkq", 19},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8", "w", nullptr, 22},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1", "b", nullptr, 19},
    {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1", "b", nullptr, 20},
    {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1", "b", "kq", 19},
};

void RunBenchmark(int offset);

// Nodes per second of a run of elapsed centiseconds, rounded; a run inside one clock tick counts as one
// centisecond (it has no rate of its own).
int BenchmarkRate(std::uint64_t nodes, std::uint32_t elapsed);

// "bench", "bench1", "bench-1", "bench2", "bench-2", "bench+1", "bench+2".
int CommandBench(SearchBlock* block);

}  // namespace tolvak
