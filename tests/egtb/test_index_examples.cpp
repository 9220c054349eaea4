// The worked index values of the table layout: the only oracle of the numbering besides the entry counts.
#include <gtest/gtest.h>

#include <cstring>

#include "egtb/enumerations.h"
#include "tb_test_support.h"

namespace tolvak::tbtest {
namespace {

// Both tests share this fixture because one computes indices and the other reads the generated
// tables directly, so both need the tables built first.
class TbIndexExamples : public ::testing::Test {
 protected:
  // Runs before each test, so the initialisation has to bear being repeated within one process.
  void SetUp() override { TbInitEnumerations(); }
};

struct Example {
  const char* table;
  int side;  // 0 white to move
  // Men are written as a capital piece letter plus square, separated by spaces. The capital P
  // matters: the inverted check searches these strings for it to find positions with pawns.
  const char* white;
  const char* black;
  const char* ep;  // "-" for none
  // 64 bits are needed, as kbpknn reaches 7939361583.
  std::uint64_t expected;
};

// Several rows are the same position in another frame and must share a value: knnnkb with Kc3/Kb7,
// its reflection in the a1-h8 diagonal (Kc3/Kg2) and its left-right mirror (Kf3/Kg7) all give
// 614126694. With both kings on that diagonal (Kb2/Ke5) the reflection leaves the kings in place,
// and the two knnnkb placements keep different values, 387373983 and 388074925.
const Example kExamples[] = {
    // three to six men, rows 1-200
    {"kpk", 0, "Ke1 Pe2", "Ke8", "-", 10487},
    {"kpk", 1, "Ke1 Pe2", "Ke8", "-", 10854},
    {"kbpk", 1, "Kc2 Bf1 Pb5", "Kd6", "-", 1893933},
    {"krk", 0, "Kc3 Rh7", "Ke5", "-", 21520},
    {"krk", 1, "Kc3 Rh7", "Ke5", "-", 28280},
    {"kpkp", 0, "Ke2 Pd5", "Kg7 Pe5", "-", 943129},
    {"kpkp", 0, "Ke2 Pd5", "Kg7 Pe5", "e6", 3844399},
    {"kbnnk", 0, "Kb1 Bc3 Nd5 Ne7", "Kh6", "-", 6847885},
    {"kbbnk", 1, "Kb1 Bc3 Bf5 Ne7", "Kh6", "-", 15941526},
    {"krpkr", 0, "Kg1 Ra1 Pc2", "Ke8 Rh8", "-", 18159713},
    {"krpkr", 1, "Kg1 Ra1 Pc2", "Ke8 Rh8", "-", 294920933},
    {"kppkp", 1, "Ke1 Pd2 Pf4", "Ka8 Pg4", "f3", 89249647},
    {"kqrkrn", 0, "Kc1 Qd4 Rh1", "Kg8 Ra8 Nb8", "-", 1689361980},
    {"kqrkrn", 1, "Kc1 Qd4 Rh1", "Kg8 Ra8 Nb8", "-", 1030403959},
    // six-man conventions
    {"knnnkn", 0, "Kg6 Nb1 Nc2 Nh5", "Ke8 Na8", "-", 432114930},
    {"knnnkn", 1, "Kg6 Nb1 Nc2 Nh5", "Ke8 Na8", "-", 327254835},
    {"kppkpp", 0, "Ke1 Pd4 Pe4", "Ke8 Pd7 Pf5", "-", 243293160},
    {"kppkpp", 1, "Ke1 Pd4 Pe4", "Ke8 Pd7 Pf5", "-", 243238805},
    {"kppkpp", 0, "Ke1 Pd2 Pf4", "Ke8 Pd5 Pe5", "-", 243238805},
    {"kppkpp", 0, "Ke1 Pd4 Pe5", "Ke8 Pd7 Pf5", "f6", 1875994543},
    {"kppkpp", 0, "Ke1 Pe5 Pg5", "Ke8 Pa7 Pf5", "f6", 1875996467},
    {"kpppkp", 0, "Kg1 Pa2 Pb2 Pd4", "Kh8 Pe4", "-", 74173427},
    {"kpppkp", 1, "Kg1 Pa2 Pb2 Pd4", "Kh8 Pe4", "-", 39792606},
    {"kpppkp", 1, "Kg1 Pa2 Pb2 Pd4", "Kh8 Pe4", "d3", 1345014862},
    // two against two with pawns
    {"kppkpp", 0, "Kc1 Pa2 Pe4", "Kg8 Pf7 Ph5", "-", 184938872},
    {"knpkpp", 1, "Kc1 Nf3 Pe4", "Kg8 Pd4 Pa7", "e3", 4960793899},
    {"kbpknn", 1, "Ke2 Bd5 Pc7", "Kd8 Nb3 Nc6", "-", 7939361583},
    {"kppkpp", 0, "Kd8 Pf5 Ph7", "Kh8 Pg5 Pf7", "g6", 1917741811},
    {"kppkpp", 0, "Kd8 Pg5 Pg7", "Kh8 Ph5 Pf7", "h6", 1917741812},  // past the file: the checked guard gives 0
    // three against one without pawns
    {"kbnnkn", 0, "Kd3 Bc4 Ne4 Nf5", "Kh7 Na1", "-", 2339360443},
    {"kbnnkn", 1, "Kd3 Bc4 Ne4 Nf5", "Kh7 Na1", "-", 395676789},
    {"kbbnkn", 1, "Kc2 Bd5 Bf4 Ng3", "Ke8 Nb8", "-", 1198282941},
    {"kbbnkn", 0, "Kc2 Bd5 Bf4 Ng3", "Ke8 Nb8", "-", 1646924578},
    {"kqrbkq", 0, "Kb2 Qd1 Rh3 Bc6", "Kg8 Qe6", "-", 2650522406},
    {"kqrbkq", 1, "Kb2 Qd1 Rh3 Bc6", "Kg8 Qe6", "-", 968047121},
    {"knnnkb", 0, "Kb2 Nc5 Nf2 Nh6", "Ke5 Ba7", "-", 387373983},
    {"knnnkb", 1, "Kb2 Nc5 Nf2 Nh6", "Ke5 Ba7", "-", 974590872},
    {"knnnkb", 0, "Kb2 Ne3 Nb6 Nf8", "Ke5 Bg1", "-", 388074925},
    {"knnnkb", 1, "Kb2 Ne3 Nb6 Nf8", "Ke5 Bg1", "-", 975952543},
    {"knnnkb", 0, "Kc3 Nc6 Nf2 Nh6", "Kb7 Ba2", "-", 614126694},
    {"knnnkb", 1, "Kc3 Nc6 Nf2 Nh6", "Kb7 Ba2", "-", 464586074},
    {"knnnkb", 0, "Kc3 Nf3 Nb6 Nf8", "Kg2 Bb1", "-", 614126694},
    {"knnnkb", 1, "Kc3 Nf3 Nb6 Nf8", "Kg2 Bb1", "-", 464586074},
    {"knnnkb", 0, "Kf3 Nf6 Nc2 Na6", "Kg7 Bh2", "-", 614126694},
    {"knnnkb", 1, "Kf3 Nf6 Nc2 Na6", "Kg7 Bh2", "-", 464586074},
    {"kqrbkn", 0, "Kd4 Qf8 Re8 Bg8", "Kh8 Nd8", "-", 5224919580},
    {"kqrrkn", 0, "Kd4 Qd8 Re8 Rf8", "Kh8 Ng8", "-", 2547484063},
    // three against one with pawns
    {"kpppkp", 0, "Kd1 Pa2 Pb3 Pc4", "Kh8 Ph7", "-", 157158404},
    {"kpppkp", 0, "Kc1 Pa2 Ph2 Pd5", "Kg8 Pe5", "e6", 1175081440},
    {"kpppkp", 1, "Kb1 Pa2 Pb2 Pe4", "Kh8 Pd4", "e3", 1345081075},
    {"knppkp", 0, "Kb1 Nc3 Pa2 Pb2", "Kh8 Ph7", "-", 312943197},
    {"kbnpkp", 1, "Ka1 Bc1 Nb1 Pa2", "Kh8 Ph7", "-", 449739247},
    {"kpppkq", 1, "Ka1 Pa2 Pb2 Pc2", "Kh8 Qd8", "-", 1516980327},
    {"krbnkp", 0, "Ke1 Ra1 Bc1 Nb1", "Ke8 Pe7", "-", 2147120347},
    {"kqrpkr", 0, "Kc2 Qd4 Rh1 Pg2", "Kf7 Ra8", "-", 3396752299},
    {"kbbpkp", 1, "Kg1 Bc1 Bf1 Pb4", "Ke8 Pc4", "b3", 6834103628},
    {"kpppkp", 0, "Kd8 Pf5 Pf7 Ph7", "Kh8 Pg5", "g6", 1196695342},
    {"kpppkr", 1, "Kh8 Pf7 Pg7 Ph7", "Kd8 Rc8", "-", 1827875871},
};

TEST_F(TbIndexExamples, AllWorkedValues) {
  // Pins the number of rows, so one dropped by accident fails here instead of silently shrinking
  // the coverage.
  EXPECT_EQ(std::size(kExamples), 58u);
  for (const Example& x : kExamples) {
    const int id = RowOf(x.table);
    // strcmp is nonzero when the text differs from "-", so only then is it parsed as a square.
    const Placement p = MakePlacement(x.white, x.black, std::strcmp(x.ep, "-") ? Square(x.ep) : kTbNoEnPassant);
    const std::uint64_t index = IndexUnguarded(id, x.side, p);
    EXPECT_EQ(index, x.expected) << x.table << (x.side ? " btm " : " wtm ") << x.white << " / " << x.black << " ep "
                                 << x.ep;
    // The catalogue's function returns the same value, or 0 for the one value past the end of its file.
    const std::uint64_t guarded = x.expected < EntriesOf(id, x.side) ? x.expected : 0;
    // For the kppkpp row with h6, 1917741812 is not below the entry count, so 0 is expected here
    // although the unguarded call above must still return the full value.
    EXPECT_EQ(IndexOf(id, x.side, p), guarded) << x.table;
    // invert 1 with every square flipped top to bottom is the same position (tables with pawns).
    if (std::strchr(x.white, 'P') || std::strchr(x.black, 'P')) {
      // Compared with the unguarded value, so the row past the end of its file is checked in this
      // frame too.
      EXPECT_EQ(IndexUnguarded(id, x.side, Mirrored(p, 56), 1), x.expected) << x.table << " inverted";
    }
  }
}

// Intermediate values the worked examples pass through, to locate a failure.
TEST_F(TbIndexExamples, IntermediateValues) {
  // The lookup is ordered, first king times 64 plus second: b1, d8 gives 113 but d8, b1 gives
  // 1749. Squares must already be in the folded frame, with the first king on files a to d.
  auto pawn_pair = [](const char* k1, const char* k2) { return KingPairIndexPawn[Square(k1) * 64 + Square(k2)]; };
  // Without pawns the first king is folded further, into the a1-d1-d4 triangle. Kings on e5 and
  // c3, turned half round, become d4 and f6.
  auto pawnless_pair = [](const char* k1, const char* k2) {
    return KingPairIndexPawnless[Square(k1) * 64 + Square(k2)];
  };
  // Gives the start of a king pair's group. The slot's first argument must match the pair table:
  // true with a pawnless pair, false with a pawn pair.
  auto offset = [](int slot, int pair) { return TbGroupOffsets[slot][pair]; };
  EXPECT_EQ(pawn_pair("d1", "d8"), 229);
  // First kpk row: Ke1, Ke8 and Pe2 mirror to d1, d8 and d2. Counting from a2 as 0, d2 is 3, and
  // 10484 + 3 = 10487.
  EXPECT_EQ(offset(TbGroupSlot(false, 1), 229), 10484);
  // With black to move the pawn is numbered upside down, d2 as d7, which is 5 * 8 + 3 = 43, and
  // 10811 + 43 = 10854.
  EXPECT_EQ(offset(TbGroupSlot(false, 0), 229), 10811);
  EXPECT_EQ(pawn_pair("d3", "c7"), 666);
  // The kbpk row scales this by 61: 31032 * 61 = 1892952, and the remaining 981 is 16 * 61 + 5.
  EXPECT_EQ(offset(TbGroupSlot(false, 0), 666), 31032);
  EXPECT_EQ(pawnless_pair("c3", "e5"), 367);
  EXPECT_EQ(offset(TbGroupSlot(true, 4), 367), 21471);
  EXPECT_EQ(pawnless_pair("d4", "f6"), 456);
  EXPECT_EQ(pawn_pair("d2", "b7"), 442);
  EXPECT_EQ(offset(TbGroupSlot(false, 1), 442), 20039);
  EXPECT_EQ(pawnless_pair("b1", "h6"), 74);
  EXPECT_EQ(offset(TbGroupSlot(true, 3, 2, 2), 74), 6778208);
  EXPECT_EQ(pawnless_pair("c1", "h7"), 140);
  EXPECT_EQ(pawn_pair("b1", "d8"), 113);
  EXPECT_EQ(offset(TbGroupSlot(false, 4, 1), 113), 302380);
  EXPECT_EQ(pawn_pair("d8", "b1"), 1749);
  // The group itself starts at 102351; the sum checks an entry 52 places into it.
  EXPECT_EQ(offset(TbGroupSlot(false, 4), 1749) + 52, 102403);
  EXPECT_EQ(pawn_pair("a8", "e1"), 1576);
  EXPECT_EQ(pawnless_pair("c1", "g8"), 147);
  EXPECT_EQ(offset(TbGroupSlot(true, 5, 4), 147), 475680);
  EXPECT_EQ(pawnless_pair("b1", "f8"), 88);
  EXPECT_EQ(offset(TbGroupSlot(true, 4, 2), 88), 290721);
  EXPECT_EQ(pawn_pair("c1", "g8"), 174);
  // For kppkpp with Kc1 and Kg8, the two white pawns leave 46 pawn squares, so the black pair has
  // 46 * 45 / 2 = 1035 placements. 178494 * 1035 = 184741290, and the remaining 197582 completes
  // 184938872.
  EXPECT_EQ(offset(TbGroupSlot(false, 1, 1), 174), 178494);
  EXPECT_EQ(pawn_pair("b8", "f1"), 1637);
  EXPECT_EQ(pawn_pair("d8", "e2"), 1760);
  EXPECT_EQ(offset(TbGroupSlot(false, 2, 2), 1760), 2802837);
  EXPECT_EQ(pawnless_pair("d3", "h7"), 423);
  // For kbnnkn with white to move, the black knight has 64 - 5 = 59 free squares. 39610732 * 59 =
  // 2337033188 leaves 2327255 = 39445 * 59 + 0, the 0 being the knight on a1.
  EXPECT_EQ(offset(TbGroupSlot(true, 3, 2, 2), 423), 39610732);
  EXPECT_EQ(pawnless_pair("b1", "f5"), 64);
  EXPECT_EQ(offset(TbGroupSlot(true, 2), 64), 3611);
  EXPECT_EQ(pawnless_pair("d1", "f7"), 196);
  EXPECT_EQ(offset(TbGroupSlot(true, 2), 196), 11093);
  // b2 lies on the diagonal, so the second king settles the frame: g8 of the kqrbkq row reflects
  // to h7.
  EXPECT_EQ(pawnless_pair("b2", "h7"), 235);
  EXPECT_EQ(offset(TbGroupSlot(true, 5, 4, 3), 235), 44839428);
  EXPECT_EQ(pawnless_pair("b1", "g7"), 81);
  EXPECT_EQ(offset(TbGroupSlot(true, 5), 81), 4464);
}

}  // namespace
}  // namespace tolvak::tbtest
