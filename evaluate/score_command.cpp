/*
 * Prints a term-by-term breakdown of the static evaluation of the current game position, with
 * scores shown from White's side. The full evaluation runs first and supplies only the total. The
 * score accumulators are then cleared and the term functions run one by one for each colour, a
 * term's share being the change it makes in them. The printed total is therefore not a sum of the
 * rows.
 */
#include <algorithm>
#include <cstdio>

#include "board/game_state.h"
#include "board/output.h"
#include "evaluate/evaluate.h"
#include "main/interpreter.h"
#include "search/search_state.h"
#include "search/transref.h"

namespace tolvak {

namespace {

struct Share {
  int mg = 0, eg = 0;
};

// One row of the breakdown: the shares of White and Black blended by the phase.
void PrintRow(const char* label, Share white, Share black, int phase) {
  // Linear blend of the two phase scores: mg 10 and eg 20 at phase 31 give (310 + 620) / 62 = 15.
  auto comp = [phase](Share s) { return (s.mg * phase + s.eg * (62 - phase)) / 62; };
  char t[7][16];
  const int values[7] = {comp(white) + comp(black), comp(white), white.mg, white.eg, comp(black), black.mg, black.eg};
  // Each text is copied before the next FormatScore call, so the row does not depend on how long a
  // returned pointer stays valid.
  for (int i = 0; i < 7; ++i) std::snprintf(t[i], sizeof t[i], "%s", FormatScore(values[i], 1));
  Print(128, "%s%s  | %s %s %s  | %s %s %s  |\n", label, t[0], t[1], t[2], t[3], t[4], t[5], t[6]);
}

}  // namespace

int CommandScore(SearchBlock* block) {
  if (Thinking || Pondering) return kRefused;
  const Position& p = block->pos;
  Print(128, "note: scores are for the white side\n");
  Print(128, "                       ");
  Print(128, " +-----------white----------+");
  Print(128, "-----------black----------+\n");

  block->score_mg = block->score_eg = 0;
  EvaluateMaterial(block, WhiteToMove);
  Print(128, "material.......%s", FormatScore(block->score_mg, 1));
  Print(128, "  |    comp     mg      eg   |");
  Print(128, "    comp     mg      eg   |\n");

  RootWhiteToMove = WhiteToMove ? 0 : 1;
  // The evaluation below runs at ply 1, so it needs the game position's state there.
  block->position_state[1] = block->position_state[0];
  TrojanCheckAndHashClear(block);
  int total = EvaluatePosition(block, 1, WhiteToMove, -99999, 99999);
  // The result is for the side to move; the sign is turned when that is Black.
  if (!WhiteToMove) total = -total;

  // Clears what the full evaluation accumulated, so the rows start from zero.
  block->score_mg = block->score_eg = 0;
  block->tropism[kBlack] = block->tropism[kWhite] = 0;
  block->pawn_score.score_mg = block->pawn_score.score_eg = 0;

  // The cap keeps the endgame weight 62 - phase from going negative when promotions raise the
  // piece count.
  const int phase = std::min(p.piece_count[kWhite][0] + p.piece_count[kBlack][0], 62);
  Share share[2];
  for (int c = kBlack; c <= kWhite; ++c) {
    // Pawn terms accumulate in pawn_score, not in the block's own scores as the later rows do.
    const int mg = block->pawn_score.score_mg, eg = block->pawn_score.score_eg;
    EvaluatePawns(block, c);
    share[c] = {block->pawn_score.score_mg - mg, block->pawn_score.score_eg - eg};
  }
  PrintRow("pawns..........", share[kWhite], share[kBlack], phase);
  // The entry now holds this structure's terms (whether or not the evaluation above reached the pawns):
  // give it this structure's key, or the next evaluation of the structure the key names reads these.
  block->pawn_score.key = p.pawn_hash_key;

  using Term = void (*)(SearchBlock*, int);
  static constexpr struct {
    const char* label;
    Term term;
  } kRows[] = {
      {"passed pawns...", EvaluatePassedPawns},
      {"knights........", EvaluateKnights},
      {"bishops........", EvaluateBishops},
      {"rooks..........", EvaluateRooks},
      {"queens.........", EvaluateQueens},
      {"kings..........", [](SearchBlock* b, int c) { EvaluateKings(b, 1, c); }},
      {"development....", [](SearchBlock* b, int c) { EvaluateDevelopment(b, 1, c); }},
  };
  // Scores are never reset between rows: 40 before a call and 65 after it make a share of 25.
  for (const auto& row : kRows) {
    for (int c = kBlack; c <= kWhite; ++c) {
      const int mg = block->score_mg, eg = block->score_eg;
      row.term(block, c);
      share[c] = {block->score_mg - mg, block->score_eg - eg};
    }
    PrintRow(row.label, share[kWhite], share[kBlack], phase);
  }

  // Stays 0 unless one side has no pieces and the other has passed pawns; only the endgame score
  // is measured, unblended.
  int races = 0;
  if ((p.piece_count[kWhite][0] == 0 && block->pawn_score.passed_files[kBlack]) ||
      (p.piece_count[kBlack][0] == 0 && block->pawn_score.passed_files[kWhite])) {
    const int eg = block->score_eg;
    EvaluatePassedPawnRaces(block, WhiteToMove);
    races = block->score_eg - eg;
  }
  Print(128, "pawn races.....%s", FormatScore(races, 1));
  Print(128, "  +--------------------------+--------------------------+\n");
  Print(128, "total..........%s\n", FormatScore(total, 1));
  return kDone;
}

}  // namespace tolvak
