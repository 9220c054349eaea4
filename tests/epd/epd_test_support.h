// Helpers of the kit's tests: data paths, positions set from text, moves named by squares.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "epd/kit.h"
#include "epd/kit_record.h"
#include "epd/kit_san.h"

namespace tolvak::epdtest {

inline std::string SharedDataPath(const std::string& name) {
  const char* env = std::getenv("TOLVAK_SHARED_DATA");
  return std::string(env != nullptr && *env != '\0' ? env : TOLVAK_SHARED_DATA) + "/" + name;
}

inline std::string TestDataPath(const std::string& name) { return std::string(TOLVAK_TEST_DATA) + "/" + name; }

// The lines of a file; a missing file fails the calling test.
inline std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing test data: " << path;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing test data: " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first four fields of a FEN or EPD line.
inline std::string FourFields(const std::string& line) {
  std::istringstream in(line);
  std::string field, out;
  for (int i = 0; i < 4 && in >> field; ++i) {
    if (i) out += ' ';
    out += field;
  }
  return out;
}

// Every kit test starts from a freshly started kit at the initial position.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override { EPDInit(); }
};

// Makes the four fields of text the kit position (halfmove 0, fullmove 1) with its legal moves; false
// when the text does not decode.
inline bool SetKitPosition(const std::string& text) {
  EPDRecord* record = EPDDecode(FourFields(text).c_str());
  if (record == nullptr) return false;
  EPDClearPlayStacks();
  EPDRealize(record);
  EPDReleaseRecord(record);
  EPDGenerateMoves();
  return true;
}

inline std::string SquareName(int square) {
  return std::string(1, static_cast<char>('a' + (square & 7))) + static_cast<char>('1' + (square >> 3));
}

inline int SquareOf(const std::string& name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// "e2e4", with a promotion letter "e7e8q"; castling as the king's two squares.
inline std::string Coordinates(const EPDMove& move) {
  std::string text = SquareName(move.from) + SquareName(move.to);
  if (move.special >= kEPDSpecialPromoteKnight && move.special <= kEPDSpecialPromoteQueen)
    text += "nbrq"[move.special - kEPDSpecialPromoteKnight];
  return text;
}

inline std::string San(const EPDMove& move) {
  char text[kEPDSANSize];
  EPDSANEncode(&move, text);
  return text;
}

// The current list as blank-separated coordinate texts, in list order.
inline std::string ListCoordinates() {
  std::string out;
  for (int i = 0; i < EPDCurrentList.count; ++i) {
    if (i) out += ' ';
    out += Coordinates(EPDCurrentList.base[i]);
  }
  return out;
}

// The entry of the current list with these coordinates, or null.
inline EPDMove* FindByCoordinates(const std::string& text) {
  for (int i = 0; i < EPDCurrentList.count; ++i)
    if (Coordinates(EPDCurrentList.base[i]) == text) return EPDCurrentList.base + i;
  return nullptr;
}

// Plays the move of the current list with these coordinates as a game move: the kit keeps no history.
inline bool PlayGameMove(const std::string& text) {
  EPDMove* move = FindByCoordinates(text);
  if (move == nullptr) return false;
  EPDCurrentList.current = move;
  EPDExecute(move);
  EPDClearPlayStacks();
  EPDGenerateMoves();
  return true;
}

}  // namespace tolvak::epdtest
