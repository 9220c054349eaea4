#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../evaluate/eval_test_support.h"
#include "board/game_state.h"
#include "main/interpreter.h"
#include "search/search_state.h"
#include "platform/memory.h"
#include "search/transref.h"
#include "main/startup.h"

namespace tolvak {
namespace {

using testing::LoadEval;
using testing::StdoutOf;

class TransRefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureEvaluationReady();
    pos_ = LoadEval("r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq -");
    SearchBlocks[0] = pos_.block.get();
    ClearHashTables();
  }
  void TearDown() override {
    SearchBlocks[0] = nullptr;
    AlignedBlockSource = nullptr;
    ResetProgramSettings();
  }
  int Run(const std::string& line, std::string* out = nullptr) {
    int result = 0;
    std::string text = StdoutOf([&] { result = RunCommandLine(line.c_str()); });
    if (out) *out = text;
    return result;
  }
  SearchBlock* block() { return pos_.block.get(); }

  testing::EvalPosition pos_;
};

TEST(TransRefEntry, DataWordLayout) {
  std::uint64_t data = TransRefPack(5, kBoundUpper, 0x1ABCDE, 17, -250);
  EXPECT_EQ(data & 0x1FFFF, static_cast<std::uint64_t>(65536 - 250));
  EXPECT_EQ((data >> 17) & 0x7FFF, 17u);
  EXPECT_EQ((data >> 32) & 0x7FFFFFF, 0x1ABCDEu);
  EXPECT_EQ((data >> 59) & 3, 2u);
  EXPECT_EQ(data >> 61, 5u);
  EXPECT_EQ(TransRefScore(data), -250);
  EXPECT_EQ(TransRefDraft(data), 17);
  EXPECT_EQ(TransRefMove(data), 0x1ABCDEu);
  EXPECT_EQ(TransRefBound(data), kBoundUpper);
  EXPECT_EQ(TransRefEntryAge(data), 5);
  EXPECT_EQ(TransRefScore(TransRefPack(0, 0, 0, 0, 0)), 0);
}

TEST_F(TransRefTest, DefaultSizesAndMasks) {
  EXPECT_EQ(TransRefEntries, 65536u);
  EXPECT_EQ(TransRefMask, 16383u);
  EXPECT_EQ(PawnHashEntries, 16384u);
  EXPECT_EQ(PawnHashMask, 16383u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(TransRefTable) % 64, 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(PawnHashTable) % 32, 0u);
}

TEST_F(TransRefTest, ProbeAndStoreRoundTripsEveryBound) {
  const Move move = MoveWord(12, 28, kPawn);
  struct Case {
    int bound, value, alpha, beta, depth, expected;
    int alpha_after;
  } cases[] = {
      {kBoundExact, 37, -100, 100, 6, kProbeExact, 37},
      {kBoundLower, 150, -100, 100, 6, kProbeLowerCut, -100},
      {kBoundLower, 50, -100, 100, 6, kProbeNone, -100},     // not above beta
      {kBoundUpper, -150, -100, 100, 6, kProbeUpperCut, -100},
      {kBoundUpper, 50, -100, 100, 6, kProbeAvoidNull, -100},  // no cut, but a null move would fail low
      {kBoundUpper, 150, -100, 100, 6, kProbeNone, -100},    // not below beta: null move allowed
      {kBoundExact, 37, -100, 100, 7, kProbeAvoidNull, -100},  // too shallow: only the null-move veto
      {kBoundNone, 0, -100, 100, 6, kProbeNone, -100},       // move only
  };
  for (const Case& c : cases) {
    ClearHashTables();
    TransRefStore(block(), 3, 6, 1, c.bound, c.value, move);
    int alpha = c.alpha;
    block()->hash_move[3] = 0;
    EXPECT_EQ(TransRefProbe(block(), 3, c.depth, 1, &alpha, c.beta), c.expected) << c.bound << " " << c.value;
    EXPECT_EQ(alpha, c.alpha_after);
    EXPECT_EQ(block()->hash_move[3], move);
  }
  // The veto needs depth - NullMoveReduction - 1 <= draft: draft 6 stops it up to depth 10.
  ClearHashTables();
  TransRefStore(block(), 3, 6, 1, kBoundUpper, 50, move);
  int alpha = -100;
  EXPECT_EQ(TransRefProbe(block(), 3, 10, 1, &alpha, 100), kProbeAvoidNull);
  EXPECT_EQ(TransRefProbe(block(), 3, 11, 1, &alpha, 100), kProbeNone);
  // Tablebase values.
  TransRefStore(block(), 3, kTablebaseDraft, 1, kBoundExact, 0, 0);
  EXPECT_EQ(TransRefProbe(block(), 3, 40, 1, &alpha, 100), kProbeTablebase);
  EXPECT_EQ(alpha, 0);
}

TEST_F(TransRefTest, SideToMoveIsPartOfTheKey) {
  TransRefStore(block(), 1, 4, 1, kBoundExact, 10, MoveWord(1, 18, kKnight));
  int alpha = -50;
  EXPECT_EQ(TransRefProbe(block(), 1, 4, 0, &alpha, 50), kProbeNone);
  EXPECT_EQ(block()->hash_move[1], 0u);
  EXPECT_EQ(TransRefProbe(block(), 1, 4, 1, &alpha, 50), kProbeExact);
}

TEST_F(TransRefTest, MateScoresAreRelativeToTheNode) {
  // Mate in 3 from a node at ply 5 (the mating move is 5 plies away): 32768 - 5 at the root's scale.
  const int mate_at_5 = MATE - (5 + 5);
  TransRefStore(block(), 5, 8, 1, kBoundExact, mate_at_5, 0);
  int alpha = -MATE;
  EXPECT_EQ(TransRefProbe(block(), 9, 8, 1, &alpha, MATE), kProbeExact);
  EXPECT_EQ(alpha, mate_at_5 - 4);  // the same distance from the node, four plies deeper
  ClearHashTables();
  TransRefStore(block(), 5, 8, 1, kBoundExact, -mate_at_5, 0);
  EXPECT_EQ(TransRefProbe(block(), 2, 8, 1, &alpha, MATE), kProbeExact);
  EXPECT_EQ(alpha, -mate_at_5 - 3);
  // Ordinary scores do not move.
  TransRefStore(block(), 5, 8, 1, kBoundExact, kMateBound, 0);
  EXPECT_EQ(TransRefProbe(block(), 9, 8, 1, &alpha, MATE), kProbeExact);
  EXPECT_EQ(alpha, kMateBound);
}

TEST_F(TransRefTest, ReplacementPrefersOlderEntriesThenShallowOnes) {
  TransRefEntry* bucket = TransRefBucket(TransRefKey(block(), 1));
  auto fill = [&](int i, int age, int draft) {
    std::uint64_t data = TransRefPack(age, kBoundLower, 0, draft, 0);
    bucket[i].data = data;
    bucket[i].check = data ^ (0x1000 + i);  // keys of other positions
  };
  auto stored_at = [&]() {
    for (int i = 0; i < 4; ++i)
      if ((bucket[i].data ^ bucket[i].check) == TransRefKey(block(), 1)) return i;
    return -1;
  };
  struct Case {
    int ages[4], drafts[4];
    int expected;
  } cases[] = {
      {{2, 2, 2, 2}, {9, 3, 5, 3}, 1},  // all current: the smallest draft, first on ties
      {{2, 1, 2, 1}, {1, 7, 1, 6}, 3},  // an older entry beats a shallower current one
      {{1, 1, 2, 2}, {4, 4, 0, 0}, 0},  // ties among older entries: the first
  };
  for (const Case& c : cases) {
    TransRefAge = 2;
    for (int i = 0; i < 4; ++i) fill(i, c.ages[i], c.drafts[i]);
    TransRefStore(block(), 1, 5, 1, kBoundExact, 11, 0);
    EXPECT_EQ(stored_at(), c.expected);
  }
  // A store for a position already in the bucket overwrites its own entry.
  TransRefStore(block(), 1, 1, 1, kBoundUpper, -5, 0);
  EXPECT_EQ(stored_at(), 0);
  EXPECT_EQ(TransRefBound(bucket[0].data), kBoundUpper);
  TransRefAge = 0;
}

TEST_F(TransRefTest, HitRefreshesTheAge) {
  TransRefStore(block(), 1, 5, 1, kBoundExact, 11, 0);
  TransRefAge = 3;
  int alpha = 0;
  TransRefProbe(block(), 1, 5, 1, &alpha, 100);
  TransRefEntry* bucket = TransRefBucket(TransRefKey(block(), 1));
  EXPECT_EQ(TransRefEntryAge(bucket[0].data), 3);
  EXPECT_EQ(bucket[0].data ^ bucket[0].check, TransRefKey(block(), 1));
  TransRefAge = 0;
}

TEST_F(TransRefTest, ClearHashScoresKeepsMovesDraftsAndAges) {
  const Move move = MoveWord(6, 21, kKnight);
  TransRefAge = 4;
  TransRefStore(block(), 1, 9, 1, kBoundLower, 400, move);
  ClearHashScores();
  int alpha = -10;
  EXPECT_EQ(TransRefProbe(block(), 1, 3, 1, &alpha, 10), kProbeNone);
  EXPECT_EQ(block()->hash_move[1], move);
  TransRefEntry* bucket = TransRefBucket(TransRefKey(block(), 1));
  EXPECT_EQ(TransRefDraft(bucket[0].data), 9);
  EXPECT_EQ(TransRefEntryAge(bucket[0].data), 4);
  EXPECT_EQ(TransRefBound(bucket[0].data), kBoundNone);
  EXPECT_EQ(TransRefScore(bucket[0].data), 0);
  ClearHashTables();
  EXPECT_EQ(TransRefAge, 0);
  EXPECT_EQ(TransRefProbe(block(), 1, 3, 1, &alpha, 10), kProbeNone);
  EXPECT_EQ(block()->hash_move[1], 0u);
}

TEST(MemorySize, ParseAndFormat) {
  EXPECT_EQ(ParseMemorySize("1m"), 1048576);
  EXPECT_EQ(ParseMemorySize("64K"), 65536);
  EXPECT_EQ(ParseMemorySize("100000"), 100000);
  EXPECT_EQ(ParseMemorySize("2km"), 2LL * 1024 * 1048576);
  EXPECT_EQ(ParseMemorySize("4096M"), 4294967296LL);
  // Products beyond 64 bits stay at the limit rather than wrapping to a small or negative size.
  EXPECT_EQ(ParseMemorySize("9000000000000M"), INT64_MAX);
  // A number beyond 64 bits is refused (below every minimum), not read as the limit.
  EXPECT_EQ(ParseMemorySize("99999999999999999999k"), -1);
  EXPECT_EQ(ParseMemorySize("-9000000000000M"), INT64_MIN);
  EXPECT_STREQ(FormatMemorySize(1000), " 1000");
  EXPECT_STREQ(FormatMemorySize(65536), "  64K");
  EXPECT_STREQ(FormatMemorySize(1048576), "   1M");
  EXPECT_STREQ(FormatMemorySize(1048576 + 1024), "1025K");
  EXPECT_STREQ(FormatMemorySize(4294967296LL), "4096M");
  std::int64_t h, p;
  struct Case {
    std::int64_t megabytes, hash, pawn;
  } cases[] = {{48, 33554432, 16777216}, {33, 33554432, 1048576}, {32, 33554432, 0}, {4096, 4294967296LL, 0},
               {6144, 4294967296LL, 2147483648LL}};
  for (const Case& c : cases) {
    SplitMemorySize(c.megabytes, &h, &p);
    EXPECT_EQ(h, c.hash) << c.megabytes;
    EXPECT_EQ(p, c.pawn) << c.megabytes;
  }
}

TEST_F(TransRefTest, HashCommandSizes) {
  std::string out;
  EXPECT_EQ(Run("hash 1m", &out), kDone);
  EXPECT_EQ(out, "Warning--  xboard 'memory' option disabled\nhash table memory =    1M bytes.\n");
  EXPECT_EQ(TransRefEntries, 65536u);
  EXPECT_EQ(TransRefMask, 16383u);
  EXPECT_EQ(XboardMemoryAllowed, 0);
  Run("hash 100000", &out);
  EXPECT_EQ(TransRefEntries, 4096u);
  EXPECT_EQ(TransRefMask, 1023u);
  Run("hash 65535", &out);
  EXPECT_EQ(out, "Warning--  xboard 'memory' option disabled\nERROR.  Minimum hash table size is 64K bytes.\n");
  EXPECT_EQ(TransRefEntries, 4096u);
  Run("hash", &out);
  EXPECT_EQ(out, "hash table memory =   64K bytes.\n");
  Run("hashp 64k", &out);
  EXPECT_EQ(out, "Warning--  xboard 'memory' option disabled\npawn hash table memory =   64K bytes.\n");
  EXPECT_EQ(PawnHashEntries, 2048u);
  EXPECT_EQ(PawnHashMask, 2047u);
  Run("hashp 16383", &out);
  EXPECT_EQ(out, "Warning--  xboard 'memory' option disabled\nERROR.  Minimum pawn hash table size is 16K bytes.\n");
  Run("hash 1m");
  Run("hashp 512k");
  Thinking = 1;
  EXPECT_EQ(Run("hash 2m", &out), kRefused);
  EXPECT_EQ(out, "");
  EXPECT_EQ(Run("hashp 2m"), kRefused);
  EXPECT_EQ(TransRefEntries, 65536u);
}

TEST_F(TransRefTest, MemoryRunsHashAndHashp) {
  std::string out;
  EXPECT_EQ(Run("memory 3", &out), kDone);
  EXPECT_EQ(TransRefEntries, 2u * 1048576 / 16);
  EXPECT_EQ(PawnHashEntries, 1048576u / 32);
  EXPECT_NE(out.find("hash table memory =    2M bytes.\n"), std::string::npos);
  EXPECT_NE(out.find("pawn hash table memory =    1M bytes.\n"), std::string::npos);
  Run("memory", &out);
  EXPECT_EQ(out, "usage:  memory <size>\n");
  Run("hash 1m");
  Run("hashp 512k");
}

// Regression: sizes whose digits do not fit 64 bits were read as the limit; they are refused and the
// tables stay as they are.
TEST_F(TransRefTest, SizesBeyondSixtyFourBitsAreRefused) {
  Run("hash 1m");
  Run("hashp 512k");
  std::string out;
  Run("hash 99999999999999999999", &out);
  EXPECT_NE(out.find("ERROR.  Minimum hash table size is 64K bytes.\n"), std::string::npos);
  EXPECT_EQ(TransRefEntries, 65536u);
  Run("hashp 18446744073709551617", &out);
  EXPECT_NE(out.find("ERROR.  Minimum pawn hash table size is 16K bytes.\n"), std::string::npos);
  EXPECT_EQ(PawnHashEntries, 16384u);
  Run("memory 99999999999999999999", &out);
  EXPECT_EQ(out, "usage:  memory <size>\n");
  EXPECT_EQ(TransRefEntries, 65536u);
}

// Regression: the tables bypassed AlignedMalloc/AlignedRemalloc while their failure messages named them.
TEST_F(TransRefTest, TablesLiveInRecordedAlignedBlocks) {
  auto recorded = [](const void* p) {
    for (int i = 0; i < AlignedBlockCount; ++i)
      if (AlignedBlocks[i].aligned == p) return true;
    return false;
  };
  Run("hash 2m");
  Run("hashp 1m");
  EXPECT_TRUE(recorded(TransRefTable));
  EXPECT_TRUE(recorded(PawnHashTable));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(TransRefTable) % 64, 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(PawnHashTable) % 32, 0u);
  const int count = AlignedBlockCount;
  Run("hash 1m");
  Run("hashp 512k");
  // A resize replaces the record in place.
  EXPECT_EQ(AlignedBlockCount, count);
  EXPECT_TRUE(recorded(TransRefTable));
  EXPECT_TRUE(recorded(PawnHashTable));
}

// Regression: a resize zeroed the new table twice (in the allocation and again in the clear), which took
// seconds for gigabytes. The allocator's zeroed block is the only clearing: a word it leaves in the
// table survives the resize.
TEST_F(TransRefTest, ResizeWritesTheNewTableOnce) {
  constexpr std::uint64_t kMark = 0x5A5A5A5A5A5A5A5Aull;
  AlignedBlockSource = [](std::size_t bytes) -> void* {
    void* raw = std::calloc(1, bytes);
    auto first = (reinterpret_cast<std::uintptr_t>(raw) + 63) & ~std::uintptr_t{63};
    reinterpret_cast<TransRefEntry*>(first)->check = kMark;
    return raw;
  };
  Run("hash 1m");
  AlignedBlockSource = nullptr;
  EXPECT_EQ(TransRefEntries, 65536u);
  EXPECT_EQ(TransRefTable[0].check, kMark);
  for (std::uint64_t i = 1; i < TransRefEntries; ++i) ASSERT_EQ(TransRefTable[i].data | TransRefTable[i].check, 0u);
  ClearHashTables();
}

// Large sizes: the arithmetic is done in 64 bits.
TEST_F(TransRefTest, SizesOfFourGigabytesAndMore) {
  static std::vector<std::size_t> requests;
  requests.clear();
  // The allocator asks for the size plus room to align it (63 bytes more for the trans/ref table, 31
  // for the pawn hash table).
  AlignedBlockSource = [](std::size_t bytes) -> void* {
    requests.push_back(bytes);
    return nullptr;
  };
  Run("hash 4096M");
  Run("memory 6144");
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0], 4294967296ull + 63);
  EXPECT_EQ(requests[1], 4294967296ull + 63);
  EXPECT_EQ(requests[2], 2147483648ull + 31);
  // Sizes whose products pass 64 bits ask for the largest usable table (2^32 buckets).
  requests.clear();
  Run("hash 9000000000000M");
  Run("memory 9000000000000");
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0], (1ull << 38) + 63);
  EXPECT_EQ(requests[1], (1ull << 38) + 63);
  EXPECT_EQ(requests[2], (1ull << 38) + 31);
}

// A failed allocation keeps the table the search and the evaluation are using.
TEST_F(TransRefTest, FailedAllocationKeepsThePreviousTable) {
  Run("hash 1m");
  Run("hashp 512k");
  TransRefEntry* table = TransRefTable;
  PawnHashSlot* pawn_table = PawnHashTable;
  AlignedBlockSource = [](std::size_t) -> void* { return nullptr; };
  std::string out;
  Run("hash 8m", &out);
  EXPECT_NE(out.find("AlignedRemalloc() failed, not enough memory.\n"), std::string::npos);
  EXPECT_NE(out.find("hash table memory =    1M bytes.\n"), std::string::npos);
  EXPECT_EQ(TransRefTable, table);
  EXPECT_EQ(TransRefEntries, 65536u);
  EXPECT_EQ(TransRefMask, 16383u);
  Run("hashp 8m", &out);
  EXPECT_NE(out.find("AlignedRemalloc() failed, not enough memory.\n"), std::string::npos);
  EXPECT_EQ(PawnHashTable, pawn_table);
  EXPECT_EQ(PawnHashMask, 16383u);
  // Still usable.
  TransRefStore(block(), 1, 3, 1, kBoundExact, 5, 0);
  int alpha = 0;
  EXPECT_EQ(TransRefProbe(block(), 1, 3, 1, &alpha, 10), kProbeExact);
}

// Start-up without memory for the tables still leaves tables of the minimum sizes to probe.
TEST_F(TransRefTest, FailedStartUpAllocationLeavesMinimumTables) {
  TransRefEntry* table = TransRefTable;
  PawnHashSlot* pawn_table = PawnHashTable;
  const std::uint64_t entries = TransRefEntries, pawn_entries = PawnHashEntries;
  AlignedBlockSource = [](std::size_t) -> void* { return nullptr; };
  std::string out = StdoutOf([] { AllocateHashTables(); });
  EXPECT_EQ(out,
            "AlignedMalloc() failed, not enough memory (primary trans/ref table).\n"
            "AlignedMalloc() failed, not enough memory (pawn hash table).\n");
  EXPECT_NE(TransRefTable, nullptr);
  EXPECT_EQ(TransRefEntries, 4096u);
  EXPECT_EQ(TransRefMask, 1023u);
  EXPECT_NE(PawnHashTable, nullptr);
  EXPECT_EQ(PawnHashEntries, 512u);
  EXPECT_EQ(PawnHashMask, 511u);
  TransRefStore(block(), 1, 3, 1, kBoundExact, 5, 0);
  int alpha = 0;
  EXPECT_EQ(TransRefProbe(block(), 1, 3, 1, &alpha, 10), kProbeExact);
  EXPECT_EQ(alpha, 5);
  TransRefTable = table;
  TransRefEntries = entries;
  TransRefMask = entries / 4 - 1;
  PawnHashTable = pawn_table;
  PawnHashEntries = pawn_entries;
  PawnHashMask = pawn_entries - 1;
}

TEST_F(TransRefTest, MemoryDuringASearchIsRefused) {
  Thinking = 1;
  EXPECT_EQ(Run("memory 8"), kRefused);
  EXPECT_EQ(TransRefEntries, 65536u);
  Thinking = 0;
}

TEST_F(TransRefTest, TrojanCheckClearsOnceOnAndOnceOff) {
  // Black king g8 with h6 pawn; White: knight g5, pawn h4, queen and rook.
  auto on = LoadEval("6k1/5pp1/7p/6N1/7P/8/5PP1/3QR1K1 w - -");
  auto off = LoadEval("6k1/5pp1/7p/8/7P/5N2/5PP1/3QR1K1 w - -");
  TrojanPrevious = 0;
  TransRefStore(block(), 1, 5, 1, kBoundExact, 77, MoveWord(1, 18, kKnight));
  std::string out = StdoutOf([&] { TrojanCheckAndHashClear(on.block.get()); });
  EXPECT_EQ(out, "              trojan check enabled\n              clearing hash tables\n");
  EXPECT_EQ(TrojanCheck, 1);
  int alpha = 0;
  EXPECT_EQ(TransRefProbe(block(), 1, 5, 1, &alpha, 100), kProbeNone);
  EXPECT_NE(block()->hash_move[1], 0u);
  out = StdoutOf([&] { TrojanCheckAndHashClear(on.block.get()); });
  EXPECT_EQ(out, "");
  out = StdoutOf([&] { TrojanCheckAndHashClear(off.block.get()); });
  EXPECT_EQ(out, "              clearing hash tables\n");
  EXPECT_EQ(TrojanCheck, 0);
  // Near the fifty-move limit with time to think the scores are cleared before the search.
  TimeLimit = 101;
  off.block->position_state[0].rule_50_moves = 81;
  out = StdoutOf([&] { TrojanCheckAndHashClear(off.block.get()); });
  EXPECT_EQ(out, "              clearing hash tables (50 moves fix)\n");
  TimeLimit = 100;
  out = StdoutOf([&] { TrojanCheckAndHashClear(off.block.get()); });
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace tolvak
