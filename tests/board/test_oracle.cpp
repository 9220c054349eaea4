// Our legal move sets against an independent generator (chess.js), over positions from random playouts
// (tests/data/oracle_legal_moves.txt, written by tools/oracle/legal_moves.mjs).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board_test_support.h"

namespace tolvak {
namespace {

TEST(Oracle, LegalMovesEqualTheIndependentLibrary) {
  std::ifstream in(std::string(TOLVAK_TEST_DATA) + "/oracle_legal_moves.txt");
  ASSERT_TRUE(in) << "missing fixture";
  auto block = testing::NewBlock();
  std::string line;
  int positions = 0;
  while (std::getline(in, line)) {
    auto bar = line.find('|');
    ASSERT_NE(bar, std::string::npos) << line;
    std::string fen = line.substr(0, bar);
    std::vector<std::string> expected;
    std::istringstream moves(line.substr(bar + 1));
    for (std::string m; moves >> m;) expected.push_back(m);
    int wtm = testing::LoadFen(block.get(), fen);
    ASSERT_EQ(testing::LegalMoveTexts(block.get(), 1, wtm), expected) << fen;
    ++positions;
  }
  EXPECT_GE(positions, 2000);
}

}  // namespace
}  // namespace tolvak
