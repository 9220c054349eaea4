#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "egtb/block_cache.h"
#include "egtb/catalogue.h"
#include "egtb/index_functions.h"
#include "tb_table_entry_counts.h"
#include "tb_test_support.h"

namespace tolvak::tbtest {
namespace {

TEST(TbCatalogue, RowsStandInTheirFixedOrder) {
  struct Row {
    int id;
    const char* name;
  };
  // The first and last row of every class, and rows whose number other code relies on.
  const Row kRows[] = {{0, "kk"},       {1, "kpk"},      {5, "kqk"},      {6, "kpkp"},     {20, "kqkq"},
                       {21, "kppk"},    {35, "kqqk"},    {36, "kppkp"},   {110, "kqqkq"},  {111, "kpppk"},
                       {145, "kqqqk"},  {146, "knnknn"}, {180, "kbnkbn"}, {200, "kqrkqb"}, {201, "kppkpp"},
                       {265, "kqqkqp"}, {266, "knnnkn"}, {329, "kqqqkq"}, {330, "krbnkn"}, {345, "kqrbkq"},
                       {346, "kpppkp"}, {380, "kqqqkp"}, {381, "kpppkn"}, {440, "kqqpkq"}};
  for (const Row& r : kRows) EXPECT_STREQ(TablebaseDescriptors[r.id].name, r.name) << r.id;
  int symmetric = 0, wide = 0, split = 0;
  for (int id = 0; id <= kTbTableCount; ++id) {
    const TablebaseDescriptor& row = TablebaseDescriptors[id];
    EXPECT_EQ(row.id, id);
    if (id == 0) continue;
    symmetric += (row.flags & kTbFlagSymmetric) != 0;
    wide += (row.flags & kTbFlag16Bit) != 0;
    split += (row.flags & kTbFlagSplit) != 0;
    // names are unique and spell kings and men only
    EXPECT_EQ(std::strspn(row.name, "kqrbnp"), std::strlen(row.name)) << id;
    for (int other = 1; other < id; ++other) ASSERT_STRNE(row.name, TablebaseDescriptors[other].name) << id;
  }
  EXPECT_EQ(symmetric, 19);
  EXPECT_EQ(wide, 64);
  EXPECT_EQ(split, 153);
  EXPECT_EQ(TablebaseDescriptors[6].flags & kTbFlagSymmetric, 0);  // kpkp has two files
  EXPECT_EQ(TablebaseDescriptors[180].flags, kTbFlagSymmetric);     // kbnkbn: one file above 4 GiB, not split
  EXPECT_EQ(TablebaseDescriptors[245].flags, kTbFlagSymmetric | kTbFlag16Bit | kTbFlagSplit);  // kqpkqp
}

TEST(TbCatalogue, IndexFunctionsAreTheNamedOnes) {
  EXPECT_EQ(TbIndexFunction(1, 0), &TbIndexKpkWtm);
  EXPECT_EQ(TbIndexFunction(1, 1), &TbIndexKpkBtm);
  EXPECT_EQ(TbIndexFunction(36, 1), &TbIndexKppkpBtm);
  EXPECT_EQ(TbIndexFunction(345, 0), &TbIndexKqrbkqWtm);
  EXPECT_EQ(TbIndexFunction(440, 1), &TbIndexKqqpkqBtm);
  EXPECT_EQ(TbIndexFunction(0, 0), nullptr);
  for (int id = 1; id <= kTbTableCount; ++id)
    for (int side = 0; side < 2; ++side) EXPECT_NE(TbIndexFunction(id, side), nullptr) << id;
}

// Entry counts against hand-checked ones: the stored counts of the member tables of rows
// 1-200, the tables of the 3+1 classes, and the telling rows of the catalogue.
TEST(TbCatalogue, EntryCountsMatchTheHandCheckedOnes) {
  EXPECT_EQ(std::size(kStatedCounts), 603u);
  for (const StatedCount& c : kStatedCounts)
    EXPECT_EQ(TablebaseDescriptors[c.row].entries[c.side], c.entries)
        << TablebaseDescriptors[c.row].name << " side " << c.side;
  int short_small = 0, short_six = 0;
  for (int id = 1; id <= kTbTableCount; ++id)
    for (int side = 0; side < 2; ++side) {
      const std::uint64_t entries = EntriesOf(id, side), range = RangeOf(id, side);
      EXPECT_LE(entries, range) << id;
      EXPECT_GT(entries, range / 2) << id;
      const bool symmetric_copy = side == 1 && id >= 201 && (TablebaseDescriptors[id].flags & kTbFlagSymmetric);
      if (entries < range && !symmetric_copy) (id <= 200 ? short_small : short_six)++;
    }
  EXPECT_EQ(short_small, 69);
  EXPECT_EQ(short_six, 26 + 48 + 33);
  // 42 sides of rows 180-200 and most six-man sides pass 2^32
  int above = 0;
  for (int id = 180; id <= 200; ++id)
    for (int side = 0; side < 2; ++side) above += RangeOf(id, side) > 0xFFFFFFFFull;
  EXPECT_EQ(above, 42);
  // A split side has at most 17 parts (krbknp, side 0, has 17).
  int most = 0;
  for (int id = 1; id <= kTbTableCount; ++id)
    if (TablebaseDescriptors[id].flags & kTbFlagSplit)
      for (int side = 0; side < 2; ++side) {
        const int shift = TablebaseDescriptors[id].flags & kTbFlag16Bit ? 30 : 31;
        const int parts = static_cast<int>(EntriesOf(id, side) >> shift) + 1;
        most = std::max(most, parts);
      }
  EXPECT_EQ(most, 17);
  EXPECT_EQ((EntriesOf(RowOf("krbknp"), 0) >> 30) + 1, 17u);  // 16-bit: parts of 2^30 entries
}

class TbMaterialTree : public ::testing::Test {
 protected:
  void SetUp() override {
    TbInitMaterialTree();
    for (int id = 1; id <= kTbTableCount; ++id) ASSERT_EQ(TbRegisterMaterial(id), 1) << id;
  }
  static int Lookup(const char* white, const char* black) {
    std::int32_t counts[10];
    TbCountPieces(counts, white);
    TbCountPieces(counts + 5, black);
    return TbLookupMaterial(counts);
  }
};

TEST_F(TbMaterialTree, CountsAndLookups) {
  std::int32_t counts[5];
  const char* rest = TbCountPieces(counts, "qrbknp");
  EXPECT_EQ(*rest, 'k');
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[4], 1);
  EXPECT_EQ(counts[3], 1);
  EXPECT_EQ(counts[2], 1);
  EXPECT_EQ(*TbCountPieces(counts, rest + 1), 0);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], 1);

  const int kqrkq = RowOf("kqrkq");
  EXPECT_EQ(Lookup("qr", "q"), kqrkq);
  EXPECT_EQ(Lookup("q", "qr"), -kqrkq);
  EXPECT_EQ(Lookup("n", "n"), RowOf("knkn"));  // symmetric: one leaf, +id
  EXPECT_EQ(Lookup("p", "p"), -RowOf("kpkp"));  // both walks reach one leaf: the exchanged one stays
  EXPECT_EQ(Lookup("", ""), 0);
  EXPECT_EQ(Lookup("qqqqq", ""), 0);  // five men of one colour
  EXPECT_EQ(Lookup("qqq", "qq"), 0);  // five men in all
  EXPECT_EQ(Lookup("pppp", ""), 0);   // no table of four men against none
  EXPECT_EQ(Lookup("p", "bnq"), -RowOf("kqbnkp"));
  EXPECT_EQ(Lookup("rp", "bn"), RowOf("krpkbn"));
  for (int id = 1; id <= kTbTableCount; ++id) {
    std::int32_t c[10];
    const char* second = TbCountPieces(c, TablebaseDescriptors[id].name + 1);
    TbCountPieces(c + 5, second + 1);
    EXPECT_EQ(std::abs(TbLookupMaterial(c)), id) << TablebaseDescriptors[id].name;
  }
}

TEST(TbCatalogueAvailability, AnyRegisteredPartCounts) {
  const int id = RowOf("krnkbn");  // 16-bit split, 6 parts per side
  EXPECT_EQ(TbTableAvailable(id, 0), 0);
  ASSERT_EQ(TbRegisterPart(id, 0, 2, "krnkbn.2.nbw", nullptr), 1);
  EXPECT_EQ(TbTableAvailable(id, 0), 1);
  EXPECT_EQ(TbTableAvailable(id, 1), 0);
  TbForgetTableSide(id, 0);
  EXPECT_EQ(TbTableAvailable(id, 0), 0);
  const int symmetric = RowOf("kqpkqp");
  ASSERT_EQ(TbRegisterPart(symmetric, 0, 11, "kqpkqp.b.nbw", nullptr), 1);  // the last of its 12 parts
  EXPECT_EQ(TbTableAvailable(symmetric, 1), 1);                            // side 1 answers for side 0
  TbForgetTableSide(symmetric, 0);
  EXPECT_EQ(TbTableAvailable(symmetric, 1), 0);
  EXPECT_EQ(TbTableAvailable(0, 0), 0);
}

}  // namespace
}  // namespace tolvak::tbtest
