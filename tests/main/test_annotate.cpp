/*
 * Checks the text helpers behind annotated games: score symbols, escaping of tag text and printed
 * variations. The symbol and escape tests pass literals in and compare strings, so they need no
 * position. The variation test does need one, and it swaps its own block and settings into
 * program-wide variables, putting the old values back at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "../board/board_test_support.h"
#include "board/game_state.h"
#include "board/output.h"
#include "main/annotate.h"

namespace tolvak {
namespace {

// The symbols change exactly at 30, 70 and 150 centipawns (White's view), for either side to move.
TEST(AnnotateSymbolTest, BoundariesOfTheTable) {
  struct Row {
    int white_view;
    const char *pgn, *html, *latex;
  };
  // Each limit belongs to the milder symbol: 150 still gives $16 and 151 gives $18, mirrored for
  // negative scores.
  const Row rows[] = {{151, "$18", "+-", "\\wdecisive"},   {150, "$16", "+/-", "\\wupperhand"},
                      {71, "$16", "+/-", "\\wupperhand"},  {70, "$14", "+=", "\\wbetter"},
                      {31, "$14", "+=", "\\wbetter"},      {30, "$10", "=", "\\equal"},
                      {0, "$10", "=", "\\equal"},          {-30, "$10", "=", "\\equal"},
                      {-31, "$15", "=+", "\\bbetter"},     {-70, "$15", "=+", "\\bbetter"},
                      {-71, "$17", "-/+", "\\bupperhand"}, {-150, "$17", "-/+", "\\bupperhand"},
                      {-151, "$19", "-+", "\\bdecisive"},  {32766, "$18", "+-", "\\wdecisive"}};
  for (const Row& r : rows) {
    for (int wtm = 0; wtm <= 1; ++wtm) {
      // With Black to move, a White view of 151 is passed as -151 and must still give $18.
      const int score = wtm ? r.white_view : -r.white_view;  // the side to move's view
      EXPECT_STREQ(ScoreToAnnotationSymbol(score, wtm, 0, 0), r.pgn) << r.white_view;
      EXPECT_STREQ(ScoreToAnnotationSymbol(score, wtm, 1, 0), r.html) << r.white_view;
      EXPECT_STREQ(ScoreToAnnotationSymbol(score, wtm, 0, 1), r.latex) << r.white_view;
      // With both flags set, LaTeX wins over HTML.
      EXPECT_STREQ(ScoreToAnnotationSymbol(score, wtm, 1, 1), r.latex) << r.white_view;
    }
  }
}

// Regression: tag text reached the HTML and LaTeX outputs unescaped.
TEST(AnnotateEscapeTest, HtmlAndLatexSpecials) {
  EXPECT_EQ(EscapeHtml("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c'");
  // Braces from the input are escaped, but those inside an inserted \textasciitilde{} are not, so
  // replacing one character after another over the whole string would fail here.
  EXPECT_EQ(EscapeLatex("guest_12 & #1 50% $5 {x} ~y ^z \\w"),
            "guest\\_12 \\& \\#1 50\\% \\$5 \\{x\\} \\textasciitilde{}y \\textasciicircum{}z \\textbackslash{}w");
  EXPECT_EQ(EscapeLatex("Carlsen, Magnus"), "Carlsen, Magnus");
}

TEST(AnnotateVariationTest, MoveNumbersFollowTheDisplayBit) {
  auto block = testing::NewBlock();
  SearchBlock* saved = SearchBlocks[0];
  SearchBlocks[0] = block.get();
  const int saved_display = DisplayOptions, saved_number = MoveNumber;
  testing::LoadFen(block.get(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
  PrincipalVariation line{};
  // 2... Nc6 3. Bb5 a6: kinds and squares written out (a1 = 0).
  line.path[1] = static_cast<Move>(57 | (42 << 6) | (kKnight << 12));
  // From-square in the low six bits, to-square from bit 6, piece from bit 12: f1 is 5, b5 is 4 * 8
  // + 1 = 33.
  line.path[2] = static_cast<Move>(5 | (33 << 6) | (kBishop << 12));
  line.path[3] = static_cast<Move>(48 | (40 << 6) | (kPawn << 12));
  line.pathl = 3;
  MoveNumber = 2;
  DisplayOptions = 0xCFF;
  EXPECT_STREQ(FormatVariationText(block.get(), 0, line), " 2. ... Nc6 3. Bb5 a6");
  DisplayOptions = 0xCFF & ~kDisplayMoveNumbers;
  EXPECT_STREQ(FormatVariationText(block.get(), 0, line), " Nc6 Bb5 a6");
  EXPECT_EQ(block->pos.board[57], -kKnight);  // the position is back as it was
  // The checks above are non-fatal, so these lines run even after a mismatch; otherwise
  // SearchBlocks[0] would point to a freed block.
  DisplayOptions = saved_display;
  MoveNumber = saved_number;
  SearchBlocks[0] = saved;
}

}  // namespace
}  // namespace tolvak
