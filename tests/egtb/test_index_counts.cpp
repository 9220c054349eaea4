// Entry counts: 1 + the largest index of a legal position must be the side's entry count, so that the last
// legal position is the last entry of its file and no legal position reads past it. The largest index lies
// at the last king pair (the en passant region, where there is one, lies after all ordinary entries), which
// the scan walks through with the test's own legality checker.
//
// The default run scans a sample of sides; all 880 run with TOLVAK_SLOW_TESTS=1, e.g.
//   TOLVAK_SLOW_TESTS=1 ./build/tests/tolvak_unit_tests --gtest_filter='TbEntryCounts.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "egtb/enumerations.h"
#include "tb_test_support.h"

namespace tolvak::tbtest {
namespace {

struct SideRef {
  const char* table;
  int side;
};

// Sides with a short file, an en passant region, a like triple, a flipped frame or a forwarding function.
const SideRef kSample[] = {
    {"kpk", 0},    {"kpk", 1},    {"krk", 0},    {"kqk", 0},    {"kpkp", 0},   {"kpkp", 1},
    {"krkp", 0},   {"krkp", 1},   {"kbnk", 0},   {"kqqk", 0},   {"kppkp", 0},  {"kppkp", 1},
    {"kqpkp", 0},  {"krpkp", 1},  {"kqrkq", 0},  {"krrrk", 0},  {"kqqqk", 0},  {"kqrrk", 1},
    {"kppkpp", 0}, {"kppkpp", 1}, {"kpppkp", 0}, {"kpppkp", 1}, {"kpppkr", 1}, {"kpppkq", 0},
};

void ExpectCount(int id, int side) {
  EXPECT_EQ(LargestLegalIndexPlusOne(id, side), EntriesOf(id, side))
      << TablebaseDescriptors[id].name << (side ? " black" : " white") << " to move";
}

TEST(TbEntryCounts, SampleOfSides) {
  TbInitEnumerations();
  for (const SideRef& s : kSample) ExpectCount(RowOf(s.table), s.side);
}

TEST(TbEntryCounts, AllSidesSlow) {
  if (!SlowTests()) GTEST_SKIP() << "set TOLVAK_SLOW_TESTS=1 to scan all 880 sides";
  TbInitEnumerations();
  std::vector<std::uint64_t> found(2 * (kTbTableCount + 1));
  std::atomic<int> next{2};
  std::vector<std::thread> workers;
  const unsigned n = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned t = 0; t < n; ++t)
    workers.emplace_back([&] {
      // the heaviest rows last in the numbering: take them first
      for (int job; (job = next.fetch_add(1)) < 2 * (kTbTableCount + 1);) {
        const int id = kTbTableCount - job / 2 + 1, side = job % 2;
        found[2 * id + side] = LargestLegalIndexPlusOne(id, side);
      }
    });
  for (auto& w : workers) w.join();
  for (int id = 1; id <= kTbTableCount; ++id)
    for (int side = 0; side < 2; ++side)
      EXPECT_EQ(found[2 * id + side], EntriesOf(id, side))
          << TablebaseDescriptors[id].name << (side ? " black" : " white") << " to move";
}

}  // namespace
}  // namespace tolvak::tbtest
