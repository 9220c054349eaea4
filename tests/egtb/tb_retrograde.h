// A small retrograde solver of the five three-man tables (king and one man against the bare king:
// kqk, krk, kbk, knk, kpk) with its own move rules, independent of the engine's generator; and a writer
// of plain table files from its values through the catalogue's index functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvak::tbtest {

// Table values: 0 draw, 32767 - n a win of the side to move in n moves, n - 32766 a loss in n moves.
inline constexpr int kSolverIllegal = 32767;

class ThreeManSolver {
 public:
  // Solves all five tables (well under a second in a release build).
  void Solve();
  // kind 1 pawn .. 5 queen of the strong side (white), on square man; wtm 1 when white is to move.
  // kSolverIllegal for a position that cannot occur.
  int Value(int kind, int white_king, int black_king, int man, int wtm) const;
  // The same for the strong side black (colours exchanged): the man and black_king belong to black.
  int ValueBlackStrong(int kind, int white_king, int black_king, int man, int wtm) const;
  // Largest number of moves of a win in the table.
  int LongestWin(int kind) const;
  // The solved values kept in a file and read back (false when the file is missing or not whole).
  bool Load(const char* path);
  void Save(const char* path) const;

 private:
  std::vector<std::int16_t> values_;  // [kind 1..5][wtm][wk][bk][man], ply counts: +odd win, -even-1 loss
  bool solved_ = false;
};

// The process-wide solver, solved on first use, or read from the file TOLVAK_TB_SOLVER_VALUES names when
// an earlier process of the same build wrote it there.
const ThreeManSolver& Solver();

// Plain file bytes of a three-man table side (8-bit entries), every unused entry 127 (unknown). Fails
// (returns empty and sets *error) when two positions of one entry have different values.
std::vector<std::uint8_t> PlainThreeManTable(const std::string& name, int side, std::string* error);
// The table value as the signed byte of a plain 8-bit file.
int ValueToByte(int value);
// The same values as 16-bit entries, low byte first.
std::vector<std::uint8_t> Widen(const std::vector<std::uint8_t>& bytes);

// Row of a table name in the catalogue.
int RowByName(const std::string& name);

}  // namespace tolvak::tbtest
