// A temporary tablebase directory with generated three-man tables, registration from it, a block cache,
// and positions put into a search block from squares.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/search_block.h"
#include "tests/board/board_test_support.h"

namespace tolvak::tbtest {

class TbFilesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new directory under the test's own; returns its path.
  std::string NewDir(const std::string& name);
  // Generated three-man table side written to dir: form "plain", "wide" (16-bit entries), "emd",
  // "us_emd", "us_us", "noedot" (the compressed names).
  std::string WriteTable(const std::string& dir, const std::string& table, int side, const std::string& form);
  void WriteAll(const std::string& dir, const std::vector<std::string>& tables, const std::string& form);
  // A sparse file of length bytes with some bytes set.
  void WriteSparse(const std::string& path, std::uint64_t length,
                   const std::vector<std::pair<std::uint64_t, std::uint8_t>>& bytes);
  // Registers the path list and lays a cache out; returns TbInitialize's result.
  int Enable(const std::string& path_list, std::int32_t cache_bytes = 1 << 21);

  // Puts the men into the block: white king, black king, then (square, board code) pairs; wtm to move.
  void Place(int wk, int bk, const std::vector<std::pair<int, int>>& men, int wtm, int ep = 0);
  int Probe(int wtm, int* score, int ply = 1);

  std::string root_;
  testing::BlockPtr block_;
  std::vector<unsigned char> area_;
  int saved_draw_[2] = {0, 0};
};

int Sq(const char* name);

}  // namespace tolvak::tbtest
