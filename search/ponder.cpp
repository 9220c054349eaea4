/*
 * Uses the opponent's time by guessing their move and searching the reply. The guess comes from
 * the move already stored, then the hash table, then a short search; each candidate must pass a
 * legality test. PonderOnOpponentTime then lists the opponent's legal moves, makes the guess at
 * ply 0, searches for the other side, and restores the position, the move number and the last move
 * before it reports how the search ended.
 */
#include "search/ponder.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "search/search.h"
#include "search/search_state.h"
#include "search/time_control.h"
#include "search/transref.h"

namespace tolvak {

namespace {

void ClearKillers(SearchBlock* root) {
  for (auto& pair : root->killers) pair[0] = pair[1] = 0;
}

// The hook is optional; without one no input is ever pending.
bool InputWaiting() { return SearchInputPending && SearchInputPending(); }

void ReportIllegal(int which, bool with_pv) {
  Print(kDisplayAlways, "ERROR.  ponder_move is illegal (%d).\n", which);
  if (with_pv) Print(kDisplayAlways, "ERROR.  PV pathl=%d\n", LastPV.pathl);
}

}  // namespace

void BuildPonderMoveList(SearchBlock* root, int wtm) {
  Move* end = GenerateCaptures(root, 0, wtm, PonderMoveList);
  end = GenerateNonCaptures(root, 0, wtm, end);
  PonderMoveCount = static_cast<int>(end - PonderMoveList);
  for (int i = 0; i < PonderMoveCount; ++i) {
    Move move = PonderMoveList[i];
    MakeMove(root, 0, move, wtm);
    // Moves that leave the king attacked become 0 but keep their place, so PonderMoveCount
    // includes these gaps and readers must skip them.
    if (SquareAttacked(root, root->pos.king_square[wtm], wtm ^ 1)) PonderMoveList[i] = 0;
    UnmakeMove(root, 0, move, wtm);
  }
}

int PonderOnOpponentTime(int wtm) {
  SearchBlock* root = SearchBlocks[0];
  if (!PonderingEnabled || ForceMode || GameOver || InputWaiting()) return kNoPonder;
  // The number is raised for the search when Black's move is guessed, and put back afterwards.
  int saved_move_number = MoveNumber;
  std::snprintf(HintText, sizeof HintText, "%s", "none");
  // An earlier ponder search made its move at ply 0 and so left ply 1 in the state after it: the
  // legality tests below must see the game's own state (castling rights, en passant square).
  root->position_state[1] = root->position_state[0];

  if (ponder_move && !MoveIsLegal(root, 1, wtm, ponder_move)) {
    ReportIllegal(1, true);
    Print(kDisplayAlways, "ERROR.  move=%d  %x\n", static_cast<int>(ponder_move), ponder_move);
    ponder_move = 0;
  }
  if (!ponder_move) {
    int alpha = -999999;
    // The widest window is used because only the hash move is wanted; the probe's result is
    // ignored.
    TransRefProbe(root, 0, 0, wtm, &alpha, 999999);
    if (Move hashed = root->hash_move[0]) {
      ponder_move = hashed;
      if (!MoveIsLegal(root, 1, wtm, ponder_move)) {
        ReportIllegal(2, false);
        Print(kDisplayAlways, "ERROR.  move=%d  %x\n", static_cast<int>(ponder_move), ponder_move);
        ponder_move = 0;
      }
    }
  }
  if (!ponder_move) {
    AllocateSearchTime(root, 2);
    if (TimeLimit < 20) return kNoPonder;
    FindingPonderMove = 1;
    root->position_state[1] = root->position_state[0];
    Print(kDisplayGeneral, "              puzzling over a move to ponder.\n");
    LastPV.pathl = 0;
    LastPV.pathd = 0;
    // Cleared before and after, so killers from this short search do not reach the ponder search.
    ClearKillers(root);
    IterativeDeepening(wtm, 2, 0);
    ClearKillers(root);
    FindingPonderMove = 0;
    const PrincipalVariation& line = root->pv[0];
    if (line.pathl < 1 || !line.path[1]) return kNoPonder;
    ponder_move = line.path[1];
    LastPV = line;
    // Drops the guessed move from the front: a line e4 e5 Nf3 of length 3 leaves e5 Nf3 of length
    // 2 as the expected continuation.
    for (int i = 1; i < line.pathl; ++i) LastPV.path[i] = line.path[i + 1];
    LastPV.pathl = static_cast<std::uint8_t>(line.pathl - 1);
    LastPV.pathd = 0;
    root->position_state[1] = root->position_state[0];
    if (!MoveIsLegal(root, 1, wtm, ponder_move)) {
      ponder_move = 0;
      ReportIllegal(3, true);
      return kNoPonder;
    }
  }

  // The text and the move list both describe the position before the guess, so they come before
  // MakeMove.
  const char* text = MoveToSan(root, ponder_move, 0, wtm);
  Print(kDisplayGeneral, wtm ? "White(%d): %s [pondering]\n" : "Black(%d): %s [pondering]\n", MoveNumber, text);
  std::snprintf(HintText, sizeof HintText, "%s", text);
  if (PostMode) {
    std::printf("Hint: %s\n", HintText);
    std::fflush(stdout);
  }
  BuildPonderMoveList(root, wtm);
  MakeMove(root, 0, ponder_move, wtm);
  Move saved_last_move = LastGameMove;
  LastGameMove = ponder_move;
  if (KibitzLevel) std::snprintf(KibitzText, sizeof KibitzText, "%s", "n/a");
  Thinking = 0;
  Pondering = 1;
  PonderHitMade = 0;
  if (!wtm) MoveNumber += 1;
  PonderSearchValue = IterativeDeepening(wtm ^ 1, 1, 0);
  MoveNumber = saved_move_number;
  Pondering = 0;
  Thinking = 0;
  LastGameMove = saved_last_move;
  // Taken back even on a ponder hit; the caller learns of the hit from the return value.
  UnmakeMove(root, 0, ponder_move, wtm);
  if (InputStatus == 1) return kPonderHit;
  if (InputStatus == 2) return kPonderInterrupted;
  return kPonderFinished;
}

}  // namespace tolvak
