// The kit's SAN: every legal move's text and the decoding of it against chess.js (fixture made offline by
// tools/oracle/epd_kit_fixture.mjs), the decoder's variant forms, the encoder options and the sort.
#include <algorithm>

#include "epd_test_support.h"

namespace tolvak {
namespace {

using namespace epdtest;

using KitSan = KitTest;

// One position of the fixture with its legal moves.
struct OracleLine {
  std::string fen;
  std::vector<std::pair<std::string, std::string>> moves;  // coordinates, SAN
};

// A fixture line is the position, a tab, then blank-separated items such as g1f3:Nf3. Lines
// without a tab are skipped.
std::vector<OracleLine> LoadOracle() {
  std::vector<OracleLine> lines;
  for (const std::string& line : ReadLines(TestDataPath("epd_kit_san.txt"))) {
    auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    OracleLine entry{line.substr(0, tab), {}};
    std::istringstream in(line.substr(tab + 1));
    std::string item;
    while (in >> item) {
      // The first colon splits the item; coordinates contain none, so whatever follows it is the
      // SAN.
      auto colon = item.find(':');
      entry.moves.push_back({item.substr(0, colon), item.substr(colon + 1)});
    }
    lines.push_back(entry);
  }
  return lines;
}

TEST_F(KitSan, SortedListEqualsChessJs) {
  const auto oracle = LoadOracle();
  // An empty or cut fixture would let the loop below pass with little or nothing checked, so the
  // size is tested first.
  ASSERT_GE(oracle.size(), 300u) << "fixture epd_kit_san.txt missing or short";
  for (const OracleLine& line : oracle) {
    ASSERT_TRUE(SetKitPosition(line.fen)) << line.fen;
    EXPECT_TRUE(EPDIsLegal()) << line.fen;
    std::vector<std::string> expected;
    for (const auto& move : line.moves) expected.push_back(move.second);
    // std::sort orders by character code, which is the order the kit's sort has to match.
    // Comparing whole lists then catches a missing move, an extra one, a wrong text and a wrong
    // place at once.
    std::sort(expected.begin(), expected.end());
    // This reorders EPDCurrentList itself, so the loop below reads the moves in sorted order and
    // makes their texts afresh.
    EPDSortMovesBySAN();
    std::vector<std::string> got;
    for (int i = 0; i < EPDCurrentList.count; ++i) got.push_back(San(EPDCurrentList.base[i]));
    EXPECT_EQ(got, expected) << line.fen;
  }
}

TEST_F(KitSan, ChessJsTextsDecodeToTheirMoves) {
  for (const OracleLine& line : LoadOracle()) {
    ASSERT_TRUE(SetKitPosition(line.fen)) << line.fen;
    for (const auto& [coordinates, san] : line.moves) {
      // The result points to a move of the position just set, so it is compared before the next
      // position replaces it.
      const EPDMove* move = EPDSANDecode(san.c_str());
      ASSERT_NE(move, nullptr) << line.fen << " " << san;
      EXPECT_EQ(Coordinates(*move), coordinates) << line.fen << " " << san;
    }
  }
}

// Variant forms: each text decodes to the move with these coordinates, or (empty) to none.
TEST_F(KitSan, DecoderVariantForms) {
  struct Case {
    const char* fen;
    const char* text;
    const char* move;
  };
  // Each position serves one group of forms. In the promotion position a8=Q gives no check,
  // because the rook on b8 stands between, while axb8=Q does. In the pinned one the e2 knight is
  // held by the rook on e8, so Nc3 can only mean the b1 knight and Nec3 is refused.
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  const char* castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
  const char* ep = "4k3/8/8/3pP3/8/8/8/4K3 w - d6";
  const char* promotion = "1r2k3/P7/8/8/8/8/8/4K3 w - -";
  const char* scholar = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -";
  const char* knight_check = "4k3/8/8/8/4N3/8/8/4K3 w - -";
  const char* pinned = "4r1k1/8/8/8/8/8/4N3/1N2K3 w - -";
  // A check or mate mark may be missing or too weak, so Qxf7 and Qxf7+ both find the mate, but
  // Nf3+ fails where there is no check. Bare coordinates work for pawns only: e2e4 decodes, g1f3
  // and e1g1 do not, Ke1g1 does. A promotion must name its piece. A small b means the pawn if a
  // pawn can make the capture; with no pawn on b2, bxc3 falls to the bishop.
  const Case cases[] = {
      {start, "Nf3", "g1f3"}, {start, "nf3", "g1f3"}, {start, "Ng1f3", "g1f3"}, {start, "Ng1-f3", "g1f3"},
      {start, "N-f3", "g1f3"}, {start, "Ngf3", "g1f3"}, {start, "N1f3", "g1f3"}, {start, "e4", "e2e4"},
      {start, "e2e4", "e2e4"}, {start, "e2-e4", "e2e4"}, {start, "e-4", "e2e4"},
      {start, "g1f3", ""}, {start, "Nf3!", ""}, {start, "Nf3?", ""}, {start, "Nf3+", ""}, {start, "e5", ""},
      {start, "Nf3                ", ""},
      {castles, "O-O", "e1g1"}, {castles, "0-0", "e1g1"}, {castles, "o-o", "e1g1"}, {castles, "OO", "e1g1"},
      {castles, "00", "e1g1"}, {castles, "Kg1", "e1g1"}, {castles, "Ke1g1", "e1g1"}, {castles, "K-g1", "e1g1"},
      {castles, "O-O-O", "e1c1"}, {castles, "0-0-0", "e1c1"}, {castles, "ooo", "e1c1"}, {castles, "Kc1", "e1c1"},
      {castles, "e1g1", ""}, {castles, "e1c1", ""},
      {ep, "exd6", "e5d6"}, {ep, "exd6ep", "e5d6"}, {ep, "e:d6", "e5d6"}, {ep, "ed6", "e5d6"}, {ep, "ed", "e5d6"},
      {ep, "exd", "e5d6"}, {ep, "e5xd6", "e5d6"}, {ep, "e*d6", "e5d6"}, {ep, "e-d6", "e5d6"},
      {"4k3/8/3p4/4P3/8/8/8/4K3 w - -", "exd6", "e5d6"}, {"4k3/8/3p4/4P3/8/8/8/4K3 w - -", "exd6ep", ""},
      {promotion, "a8=Q", "a7a8q"}, {promotion, "a8Q", "a7a8q"}, {promotion, "a8/Q", "a7a8q"},
      {promotion, "a8(Q)", "a7a8q"}, {promotion, "a7a8q", "a7a8q"}, {promotion, "a8=N", "a7a8n"},
      {promotion, "a8n", "a7a8n"}, {promotion, "axb8=Q+", "a7b8q"}, {promotion, "axb8=Q", "a7b8q"},
      {promotion, "axb8=Qch", "a7b8q"}, {promotion, "ab=R+", "a7b8r"}, {promotion, "a:b8(N)", "a7b8n"},
      {promotion, "a8", ""},
      {scholar, "Qxf7#", "h5f7"}, {scholar, "Qxf7++", "h5f7"}, {scholar, "Qxf7+", "h5f7"},
      {scholar, "Qxf7", "h5f7"}, {scholar, "Qh5xf7#", "h5f7"}, {scholar, "Q:f7", "h5f7"},
      {scholar, "qxf7#", "h5f7"}, {scholar, "Qxf7#!", ""},
      {knight_check, "Nf6+", "e4f6"}, {knight_check, "Nf6ch", "e4f6"}, {knight_check, "Nf6", "e4f6"},
      {knight_check, "Nef6+", "e4f6"},
      {pinned, "Nc3", "b1c3"}, {pinned, "Nbc3", "b1c3"}, {pinned, "Nec3", ""},
      {"4k3/8/8/8/8/2n5/1P1B4/4K3 w - -", "bxc3", "b2c3"}, {"4k3/8/8/8/8/2n5/1P1B4/4K3 w - -", "Bxc3", "d2c3"},
      {"4k3/8/8/8/8/2n5/3B4/4K3 w - -", "bxc3", "d2c3"},
      {"7k/5K2/8/6Q1/8/8/8/8 w - -", "Qg6", "g5g6"}, {"7k/5K2/8/6Q1/8/8/8/8 w - -", "Qg6=", "g5g6"},
      {"4k3/8/8/8/8/8/8/4K3 w - -", "", ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetKitPosition(c.fen)) << c.fen;
    const EPDMove* move = EPDSANDecode(c.text);
    // Null becomes an empty string, so refused texts fit the same comparison.
    EXPECT_EQ(move == nullptr ? std::string() : Coordinates(*move), c.move) << c.fen << " \"" << c.text << "\"";
  }
}

TEST_F(KitSan, DecoderFindsNothingInAnEmptyList) {
  // The black king on h8 is not attacked, but g8, g7 and h7 are covered, so there is no legal move
  // to match.
  ASSERT_TRUE(SetKitPosition("7k/5Q2/6K1/8/8/8/8/8 b - -"));  // stalemate
  ASSERT_EQ(EPDCurrentList.count, 0);
  EXPECT_EQ(EPDSANDecode("Kh7"), nullptr);
}

TEST_F(KitSan, EncoderOptions) {
  // Each option is an index into EPDSANOptions and the value to put there; indexes not listed stay
  // 0, the standard form.
  struct Case {
    const char* fen;
    const char* move;
    std::vector<std::pair<int, int16>> options;
    const char* text;
  };
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  const char* promotion = "1r2k3/P7/8/8/8/8/8/4K3 w - -";
  const char* castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
  // Rows change a few options at a time. Index 0 picks the capture sign: x by default, nothing for
  // 1, then a colon, a star and a hyphen. In the last three rows queens stand on a1, c1 and a3.
  // For c3 the a1 queen shares its file with one rival and its rank with the other, so both are
  // written: Qa1c3. For a2 only the a3 queen competes, so the rank is enough: Q1a2. Value 2 at
  // index 10 adds the file there, but leaves the unambiguous Nf3 alone.
  const Case cases[] = {
      {start, "g1f3", {}, "Nf3"},
      {start, "g1f3", {{9, 1}}, "N-f3"},
      {start, "g1f3", {{10, 1}, {11, 1}}, "Ng1f3"},
      {start, "g1f3", {{10, 2}, {11, 2}}, "Nf3"},
      {start, "g1f3", {{1, 1}}, "nf3"},
      {start, "e2e4", {{10, 1}, {11, 1}, {9, 1}}, "e2-e4"},
      {start, "e2e4", {{10, 1}}, "ee4"},
      {promotion, "a7b8q", {}, "axb8=Q+"},
      {promotion, "a7b8q", {{0, 1}, {5, 1}, {4, 3}, {2, 2}}, "ab(Q)ch"},
      {promotion, "a7b8q", {{0, 3}, {4, 2}, {2, 1}}, "a*b8/Q"},
      {promotion, "a7b8q", {{0, 4}, {4, 9}}, "a-b8+"},
      {promotion, "a7a8r", {{11, 1}, {4, 1}, {1, 1}}, "a78r"},
      {castles, "e1c1", {{3, 1}}, "0-0-0"},
      {castles, "e1c1", {{3, 3}}, "000"},
      {castles, "e1c1", {{3, 4}, {10, 1}, {11, 1}, {9, 1}}, "Ke1-c1"},
      {castles, "e1c1", {{3, 7}}, ""},
      {castles, "e1d2", {{10, 1}, {9, 1}}, "Ke-d2"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", {{7, 1}, {0, 2}}, "e:d6ep"},
      {"7k/5K2/8/6Q1/8/8/8/8 w - -", "g5g6", {{8, 1}}, "Qg6="},
      {"7k/5K2/8/6Q1/8/8/8/8 w - -", "g5g6", {}, "Qg6"},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -", "h5f7", {{6, 3}}, "Qxf7++"},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -", "h5f7", {{6, 1}, {0, 2}}, "Q:f7"},
      {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - -", "a1c3", {}, "Qa1c3"},
      {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - -", "a1a2", {}, "Q1a2"},
      {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - -", "a1a2", {{10, 2}}, "Qa1a2"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetKitPosition(c.fen)) << c.fen;
    const EPDMove* move = FindByCoordinates(c.move);
    ASSERT_NE(move, nullptr) << c.fen << " " << c.move;
    EPDSANOptions options = {};
    for (auto [index, value] : c.options) options[index] = value;
    char text[kEPDSANSize];
    // The buffer starts full of z so that the loop after the encoding can tell whether the encoder
    // cleared everything behind the text, not just the one terminating byte.
    std::memset(text, 'z', sizeof(text));
    EPDSANEncodeAux(move, text, options);
    EXPECT_STREQ(text, c.text) << c.fen << " " << c.move;
    for (std::size_t i = std::strlen(text); i < sizeof(text); ++i) EXPECT_EQ(text[i], '\0');
  }
}

TEST_F(KitSan, IllegalMoveIsMarked) {
  // The move is copied out of the list, so setting the flag does not alter the list's own entry.
  // The encoder shows the flag as a leading star.
  EPDMove move = *EPDFetchMove(3);
  move.flags |= kEPDFlagIllegal;
  EXPECT_EQ(San(move), "*Nf3");
}

TEST_F(KitSan, SortOfTheInitialPosition) {
  EPDSortMovesBySAN();
  std::string texts;
  for (int i = 0; i < EPDCurrentList.count; ++i) texts += San(EPDCurrentList.base[i]) + " ";
  // Capitals sort before small letters, so the 4 knight moves precede the 16 pawn moves.
  EXPECT_EQ(texts, "Na3 Nc3 Nf3 Nh3 a3 a4 b3 b4 c3 c4 d3 d4 e3 e4 f3 f4 g3 g4 h3 h4 ");
}

TEST_F(KitSan, EncoderGuardIsFatal) {
  // EPDSANLength is the encoder's running length, shared between calls, and starts from 0 here.
  // The sixteen characters must hit the guard before the loop ends. All of it runs in a child
  // process, so the parent's encoder state stays as it was.
  EXPECT_EXIT(
      {
        EPDSANLength = 0;
        for (int i = 0; i < 16; ++i) EPDSANEncodeChar('a');
      },
      ::testing::ExitedWithCode(1), "EPD Fatal error: EPDSANEncodeChar: overflow\\.");
}

TEST_F(KitSan, OptionStepCountsEveryVector) {
  // A limit is the number of values an option takes, so 1 pins it at 0 and 5 lets it run from 0 to
  // 4. The array starts without values, so each entry is set before three of them are raised.
  EPDSANOptions limits;
  for (auto& limit : limits) limit = 1;
  limits[0] = 5;
  limits[3] = 2;
  limits[11] = 3;
  EPDSANOptions options = {};
  // The count starts at 1 for the all-zero vector, which is there before the first step. With 5 *
  // 2 * 3 = 30 vectors, 29 steps return false and the 30th wraps round and returns true, leaving
  // the options at zero again.
  int vectors = 1;
  while (!EPDSANOptionStep(options, limits)) ++vectors;
  EXPECT_EQ(vectors, 5 * 2 * 3);
  for (int16 value : options) EXPECT_EQ(value, 0);
}

}  // namespace
}  // namespace tolvak
