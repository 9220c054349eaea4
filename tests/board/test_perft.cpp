// Perft over the shared suites through the real generators, MakeMove and UnmakeMove. At every node the
// incremental position must equal a fresh RebuildBitboards of it, and every unmake must give back the
// position byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board_test_support.h"

namespace tolvak {
namespace {

using testing::LoadFen;
using testing::NewBlock;

// Deepest published count taken per position. Release builds check up to about two million leaves; the
// sanitizer and debug builds, ten times slower and more, a tenth of that.
#ifdef NDEBUG
constexpr std::uint64_t kLeafCap = 2'000'000;
#else
constexpr std::uint64_t kLeafCap = 200'000;
#endif

using testing::PerftCase;

std::vector<PerftCase> LoadSuite(const std::string& file, const std::string& tag) {
  return testing::LoadPerftSuite(file, tag, kLeafCap);
}

std::vector<PerftCase> AllCases() {
  auto cases = LoadSuite("perftsuite.epd", "perftsuite");
  auto more = LoadSuite("perft.epd", "perft");
  cases.insert(cases.end(), more.begin(), more.end());
  return cases;
}

class CheckedPerft {
 public:
  explicit CheckedPerft(SearchBlock* block) : block_(block), scratch_(NewBlock()) {}

  // The perft walk: captures first; a capture of a king means the last move left its king in check, so
  // nothing below counts; the attack test runs at the leaves.
  std::uint64_t Count(int ply, int depth, int wtm) {
    Move list[kMaxMovesPerPosition];
    Move* end = GenerateCaptures(block_, ply, wtm, list);
    for (Move* m = list; m < end; ++m)
      if (Captured(*m) == kKing) return 0;
    end = GenerateNonCaptures(block_, ply, wtm, end);
    std::uint64_t leaves = 0;
    for (Move* m = list; m < end; ++m) {
      Position before;
      std::memcpy(&before, &block_->pos, sizeof(before));
      int rep_before[2] = {block_->rep_index[0], block_->rep_index[1]};
      MakeMove(block_, ply, *m, wtm);
      ExpectConsistent(ply + 1, *m);
      if (depth > 1)
        leaves += Count(ply + 1, depth - 1, wtm ^ 1);
      else if (!Attacks(block_->pos, block_->pos.king_square[wtm], wtm ^ 1))
        ++leaves;
      UnmakeMove(block_, ply, *m, wtm);
      if (std::memcmp(&before, &block_->pos, sizeof(before)) != 0 || rep_before[0] != block_->rep_index[0] ||
          rep_before[1] != block_->rep_index[1]) {
        ADD_FAILURE() << "unmake of " << testing::MoveText(*m) << " at ply " << ply << " changed the position";
        failed_ = true;
      }
      if (failed_) return leaves;
    }
    return leaves;
  }

 private:
  void ExpectConsistent(int ply, Move m) {
    std::memcpy(&scratch_->pos, &block_->pos, sizeof(Position));
    PositionState state = block_->position_state[ply];
    // A side that castled inside the search holds -ply: no rights left.
    for (auto& castle : state.castle)
      if (castle < 0) castle = 0;
    scratch_->position_state[0] = state;
    RebuildBitboards(scratch_.get());
    if (std::memcmp(&scratch_->pos, &block_->pos, sizeof(Position)) != 0) {
      const Position& a = block_->pos;
      const Position& b = scratch_->pos;
      ADD_FAILURE() << "after " << testing::MoveText(m) << " at ply " << ply - 1
                    << ": incremental state differs from a rebuild (hash " << (a.hash_key == b.hash_key)
                    << ", pawn hash " << (a.pawn_hash_key == b.pawn_hash_key) << ", material " << a.material
                    << " vs " << b.material << ")";
      failed_ = true;
    }
  }

  SearchBlock* block_;
  testing::BlockPtr scratch_;
  bool failed_ = false;
};

class PerftSuite : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PerftSuite, CountsMatchAndEveryNodeIsConsistent) {
  const PerftCase& c = GetParam();
  ASSERT_FALSE(c.fen.empty()) << "shared test data missing: " << testing::SharedDataPath("perft/")
                              << " (set TOLVAK_SHARED_DATA to the shared data directory)";
  auto block = NewBlock();
  int wtm = LoadFen(block.get(), c.fen);
  CheckedPerft perft(block.get());
  EXPECT_EQ(perft.Count(1, c.depth, wtm), c.expected) << c.fen << " depth " << c.depth;
}

INSTANTIATE_TEST_SUITE_P(Shared, PerftSuite, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<PerftCase>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace tolvak
