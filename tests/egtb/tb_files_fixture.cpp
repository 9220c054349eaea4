/*
 * Gives each test a directory of its own under /tmp, fills it with generated tables, and probes
 * positions through the engine's own registration and lookup. A test normally writes its tables,
 * passes their directory to Enable, and then calls Place and Probe. Registration, cache and draw
 * scores are global state, so TearDown resets them before it deletes the directory.
 */
#include "tests/egtb/tb_files_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "board/game_state.h"
#include "egtb/block_cache.h"
#include "egtb/enumerations.h"
#include "egtb/probe.h"
#include "egtb/registration.h"
#include "tests/egtb/compressed_test_encoder.h"
#include "tests/egtb/tb_retrograde.h"

namespace tolvak::tbtest {

// Squares count from a1 = 0 along the ranks, so "e4" is 3 * 8 + 4 = 28.
int Sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

void TbFilesTest::SetUp() {
  char pattern[] = "/tmp/tolvak-tbfiles-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  root_ = pattern;
  block_ = testing::NewBlock();
  saved_draw_[0] = DrawScore[0];
  saved_draw_[1] = DrawScore[1];
  TbCacheStats.Clear();
  TbInitEnumerations();  // the index functions are called before any registration
}

void TbFilesTest::TearDown() {
  TbReleaseCache();
  TbInitialize(nullptr);
  TbFreeDecodePool();
  TablebaseMemoryUsed = 0;
  TablebasesEnabled = 0;
  DrawScore[0] = saved_draw_[0];
  DrawScore[1] = saved_draw_[1];
  const std::string command = "rm -rf '" + root_ + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

std::string TbFilesTest::NewDir(const std::string& name) {
  const std::string dir = root_ + "/" + name;
  mkdir(dir.c_str(), 0755);
  return dir;
}

// Side 0 is white to move. The compressed forms hold the same 8-bit entries and differ only in the
// file name.
std::string TbFilesTest::WriteTable(const std::string& dir, const std::string& table, int side,
                                    const std::string& form) {
  std::string error;
  std::vector<std::uint8_t> bytes = PlainThreeManTable(table, side, &error);
  EXPECT_FALSE(bytes.empty()) << error;
  const std::string suffix = side ? "nbb" : "nbw";
  std::string name = table + "." + suffix;
  if (form == "wide") bytes = Widen(bytes);
  if (form == "plain" || form == "wide") {
    test::WriteFile(dir + "/" + name, bytes);
    return dir + "/" + name;
  }
  if (form == "emd") name += ".emd";
  if (form == "us_emd") name = table + "_" + suffix + ".emd";
  if (form == "us_us") name = table + "_" + suffix + "_emd";
  if (form == "noedot") name = table + suffix + ".emd";
  test::WriteFile(dir + "/" + name, test::EncodePlain(bytes).bytes);
  return dir + "/" + name;
}

void TbFilesTest::WriteAll(const std::string& dir, const std::vector<std::string>& tables, const std::string& form) {
  for (const std::string& table : tables)
    for (int side = 0; side < 2; ++side) WriteTable(dir, table, side, form);
}

// ftruncate sets the length without writing data, so a huge table can take up little disk space.
void TbFilesTest::WriteSparse(const std::string& path, std::uint64_t length,
                              const std::vector<std::pair<std::uint64_t, std::uint8_t>>& bytes) {
  const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(length)), 0);
  for (const auto& [at, value] : bytes) ASSERT_EQ(pwrite(fd, &value, 1, static_cast<off_t>(at)), 1);
  close(fd);
}

int TbFilesTest::Enable(const std::string& path_list, std::int32_t cache_bytes) {
  const int found = TbInitialize(path_list.c_str());
  // The cache is laid out in area_, a member so that the memory outlives this call. At least one
  // byte is kept, which gives data() a real address even when cache_bytes is 0.
  area_.assign(static_cast<std::size_t>(cache_bytes > 0 ? cache_bytes : 1), 0);
  TbCacheInitialize(area_.data(), cache_bytes);
  TablebasesEnabled = found != 0;
  return found;
}

// Clearing pos drops the men of an earlier call. Codes are signed, white positive and black
// negative, as with the two kings, and the bitboards are rebuilt only after the last man stands on
// the board.
void TbFilesTest::Place(int wk, int bk, const std::vector<std::pair<int, int>>& men, int wtm, int ep) {
  SearchBlock* b = block_.get();
  std::memset(&b->pos, 0, sizeof b->pos);
  b->pos.board[wk] = kKing;
  b->pos.board[bk] = -kKing;
  for (const auto& [square, code] : men) b->pos.board[square] = static_cast<std::int8_t>(code);
  PositionState state{};
  state.enpassant = static_cast<std::uint8_t>(ep);
  b->position_state[0] = b->position_state[1] = state;
  RebuildBitboards(b);
  WhiteToMove = wtm;
}

int TbFilesTest::Probe(int wtm, int* score, int ply) { return TablebaseProbe(block_.get(), ply, wtm, score); }

}  // namespace tolvak::tbtest
