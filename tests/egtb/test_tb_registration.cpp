// Registration on the tablebase path: every file-name form, first directory wins part by part, split
// sides with a missing part, one side only, nothing found and then found, the piece-count result.
#include <gtest/gtest.h>

#include <string>

#include "egtb/block_cache.h"
#include "egtb/catalogue.h"
#include "egtb/compressed.h"
#include "egtb/registration.h"
#include "tests/egtb/compressed_test_encoder.h"
#include "tests/egtb/tb_files_fixture.h"
#include "tests/egtb/tb_retrograde.h"

namespace tolvak::tbtest {
namespace {

class TbRegistrationTest : public TbFilesTest {
 protected:
  static std::string PathOf(const std::string& table, int side, int part = 0) {
    const char* p = TbTableSides[RowByName(table)][side].path[part].load();
    return p ? p : "";
  }
};

TEST_F(TbRegistrationTest, EveryFileNameForm) {
  const std::string dir = NewDir("forms");
  struct Case {
    const char* table;
    int side;
    const char* form;
    const char* name;
  };
  const Case cases[] = {
      {"kqk", 0, "plain", "kqk.nbw"},      {"kqk", 1, "emd", "kqk.nbb.emd"},  {"krk", 0, "us_emd", "krk_nbw.emd"},
      {"krk", 1, "us_us", "krk_nbb_emd"},  {"kpk", 0, "noedot", "kpknbw.emd"}, {"kpk", 1, "plain", "kpk.nbb"},
  };
  for (const Case& c : cases) WriteTable(dir, c.table, c.side, c.form);
  EXPECT_EQ(Enable(dir), 3);
  for (const Case& c : cases) EXPECT_EQ(PathOf(c.table, c.side), dir + "/" + c.name) << c.name;
  EXPECT_EQ(TbCompressedFilesFound > 0, true);
  // Compressed parts: the decode pool and the descriptors count in the memory used.
  EXPECT_GE(TablebaseMemoryUsed, 1024 * kDecodeBlockBytes + 4 * CompDescriptorBytes(1));
  // A trailing "/" is a separator already.
  TbInitialize(nullptr);
  EXPECT_EQ(Enable(dir + "/"), 3);
  EXPECT_EQ(PathOf("kqk", 0), dir + "/kqk.nbw");
}

TEST_F(TbRegistrationTest, ShortNamesAreForUnsplitTablesAndTheLastOnlyUpToFiveMen) {
  // A six-man unsplit row: <table>_nbw.emd is found, <table>nbw.emd is not.
  const std::string dir = NewDir("six");
  const int id = RowByName("krnknn");
  ASSERT_FALSE(TablebaseDescriptors[id].flags & kTbFlagSplit);
  EXPECT_EQ(TbRegisterFile(dir.c_str(), id, 0, 0), 0);
  std::vector<std::uint8_t> tiny(8192, 0);
  test::WriteFile(dir + "/krnknnnbw.emd", test::EncodePlain(tiny).bytes);
  TbInitMaterialTree();
  EXPECT_EQ(TbRegisterFile(dir.c_str(), id, 0, 0), 0);
}

TEST_F(TbRegistrationTest, FirstDirectoryWinsPartByPart) {
  const std::string first = NewDir("first"), second = NewDir("second");
  WriteTable(first, "kqk", 0, "emd");
  WriteTable(second, "kqk", 0, "plain");
  WriteTable(second, "kqk", 1, "plain");
  EXPECT_EQ(Enable(first + ";" + second), 3);
  EXPECT_EQ(PathOf("kqk", 0), first + "/kqk.nbw.emd");
  EXPECT_EQ(PathOf("kqk", 1), second + "/kqk.nbb");
  // "," separates as well, and an empty element is the current directory.
  TbInitialize(nullptr);
  EXPECT_EQ(Enable(second + "," + first), 3);
  EXPECT_EQ(PathOf("kqk", 0), second + "/kqk.nbw");
}

TEST_F(TbRegistrationTest, SplitSideWithAMissingPart) {
  // An 8-bit split side: its plain parts hold 2^31 bytes and are not length-checked.
  const int id = RowByName("krbkbn");
  ASSERT_TRUE(TablebaseDescriptors[id].flags & kTbFlagSplit);
  ASSERT_FALSE(TablebaseDescriptors[id].flags & kTbFlag16Bit);
  const int parts = TbPartCount(id, 1);
  ASSERT_GE(parts, 3);
  const std::string dir = NewDir("split");
  WriteSparse(dir + "/krbkbn.0.nbb", 16, {});
  WriteSparse(dir + "/krbkbn.1.nbb", 16, {});
  WriteSparse(dir + "/krbkbn.3.nbb", 16, {});
  EXPECT_EQ(Enable(dir), 6);
  EXPECT_EQ(PathOf("krbkbn", 1, 0), dir + "/krbkbn.0.nbb");
  EXPECT_EQ(PathOf("krbkbn", 1, 1), dir + "/krbkbn.1.nbb");
  EXPECT_EQ(PathOf("krbkbn", 1, 2), "");
  EXPECT_EQ(PathOf("krbkbn", 1, 3), "");  // not looked for after the missing part
  EXPECT_EQ(PathOf("krbkbn", 0, 0), "");
  EXPECT_TRUE(TbTableSides[id][1].split);
}

// A damaged part past the first gives the whole side up (a probe must never find a part missing in the
// middle), and registration goes on with the other tables.
TEST_F(TbRegistrationTest, ADamagedLaterPartGivesTheSideUp) {
  const int id = RowByName("krbkbn");
  const std::string dir = NewDir("damaged");
  WriteSparse(dir + "/krbkbn.0.nbb", 16, {});
  test::WriteFile(dir + "/krbkbn.1.nbb.emd", test::Bytes(100, 'x'));
  WriteTable(dir, "kqk", 0, "plain");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Enable(dir), 3);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "*** Unable to read " + dir + "/krbkbn.1.nbb.emd - read error\n");
  EXPECT_EQ(PathOf("krbkbn", 1, 0), "");
  EXPECT_EQ(TbTableSides[id][1].buckets, nullptr);
  EXPECT_EQ(PathOf("kqk", 0), dir + "/kqk.nbw");
}

TEST_F(TbRegistrationTest, OneSideOnly) {
  const std::string dir = NewDir("one");
  WriteTable(dir, "kqk", 1, "plain");
  EXPECT_EQ(Enable(dir), 3);
  EXPECT_EQ(PathOf("kqk", 0), "");
  EXPECT_EQ(PathOf("kqk", 1), dir + "/kqk.nbb");
  int score;
  Place(Sq("a1"), Sq("e5"), {{Sq("d1"), kQueen}}, 1);
  EXPECT_FALSE(Probe(1, &score));
  Place(Sq("a1"), Sq("e5"), {{Sq("d1"), kQueen}}, 0);
  EXPECT_TRUE(Probe(0, &score));
}

TEST_F(TbRegistrationTest, PieceCountByTheLargestTable) {
  const std::string dir = NewDir("count");
  EXPECT_EQ(Enable(dir), 0);  // nothing there
  TbInitialize(nullptr);
  WriteTable(dir, "knk", 0, "plain");
  EXPECT_EQ(Enable(dir), 3);
  TbInitialize(nullptr);
  const int kqkr = RowByName("kqkr");
  WriteSparse(dir + "/kqkr.nbb", TablebaseDescriptors[kqkr].entries[1], {});
  EXPECT_EQ(Enable(dir), 4);
  TbInitialize(nullptr);
  WriteSparse(dir + "/kppkp.nbw", TablebaseDescriptors[36].entries[0], {});
  EXPECT_EQ(Enable(dir), 5);
  TbInitialize(nullptr);
  WriteSparse(dir + "/krnknn.nbb", 64, {});  // 16-bit plain: not length-checked
  EXPECT_EQ(Enable(dir), 6);
  TbInitialize(nullptr);
  EXPECT_EQ(Enable(NewDir("empty") + ";" + root_ + "/none"), 0);
}

}  // namespace
}  // namespace tolvak::tbtest
