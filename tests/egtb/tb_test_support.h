// Helpers of the tablebase index tests: placements in a table's own colours, a small legality checker of
// its own (kept apart from the engine's move generator), and the index functions without their range guard.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "egtb/catalogue.h"
#include "egtb/index_scheme.h"

namespace tolvak::tbtest {

// Men of a placement in the table's colours: [0] white (first list), [1] black; [colour][kind 1..5][i].
struct Placement {
  int king[2] = {0, 0};
  int count[2][6] = {};
  int men[2][6][3] = {};
  int ep = kTbNoEnPassant;
};

// "Ke1 Pe2 Nb1" -> men of one colour.
void ParseMen(const char* text, int colour, Placement& p);
Placement MakePlacement(const char* white, const char* black, int ep = kTbNoEnPassant);
int Square(const char* name);  // "e4" -> 28
int RowOf(const std::string& name);
void Fill(const Placement& p, TbManList& white, TbManList& black);

// Legal for the table side (side 0: white to move): distinct squares, pawns on ranks 2-7, kings apart, the
// side not to move not in check; with an en passant square, the pawn that just advanced two squares in
// front of it, both squares behind that pawn empty and a pawn of the side to move able to capture.
bool Legal(const Placement& p, int side);

// Every square XOR flip (56 top to bottom, 7 left to right), the en passant square too.
Placement Mirrored(const Placement& p, int flip);
// The colours exchanged and the board turned top to bottom (the same position seen from the other side).
Placement ColourReversed(const Placement& p);

// The unguarded index function of a side, and the guarded one from the catalogue.
std::uint64_t IndexUnguarded(int id, int side, const Placement& p, int invert = 0);
std::uint64_t IndexOf(int id, int side, const Placement& p, int invert = 0);
std::uint64_t RangeOf(int id, int side);
std::uint64_t EntriesOf(int id, int side);

// A random legal placement of the row's men for the side, and for pawn tables of both colours, with an en
// passant square when with_ep (false when none could be made).
bool RandomLegal(int id, int side, std::mt19937& rng, Placement& p, bool with_ep = false);

// 1 + the largest index of a legal position, scanning the king pairs where the largest indices lie.
std::uint64_t LargestLegalIndexPlusOne(int id, int side);

// Whether the slow checks (all 880 sides) were asked for: TOLVAK_SLOW_TESTS=1.
bool SlowTests();

}  // namespace tolvak::tbtest
