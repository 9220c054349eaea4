// The quiescence searches: captures (and safe quiet checks at the first ply) until the position is quiet
// enough for the static evaluation; a side in check answers with all its evasions.
#include "board/attacks.h"
#include "board/board.h"
#include "board/game_state.h"
#include "evaluate/evaluate.h"
#include "search/exchange.h"
#include "search/line.h"
#include "search/search.h"

namespace tolvak {

namespace {

// Captures of the ply's list scored most valuable victim first and sorted (equal scores keep their
// order); false when one takes the king (the previous move was illegal).
bool SortCaptures(SearchBlock* block, Move* start, Move* end) {
  const int n = static_cast<int>(end - start);
  int* scores = block->sort_value;
  for (int i = 0; i < n; ++i) {
    const Move m = start[i];
    if (Captured(m) == kKing) return false;
    // The factor 128 lets the victim decide and the attacker only break ties: pawn takes queen
    // scores 900*128 - 100 = 115100, queen takes pawn 100*128 - 900 = 11900. A step up in victim
    // is worth at least 200*128 = 25600, more than the widest attacker difference, 9900 - 100 =
    // 9800.
    scores[i] = SeePieceValues[Captured(m)] * 128 - SeePieceValues[Piece(m)];
  }
  StableSortByScore(start, scores, n);
  return true;
}

// A capture by a more valuable man that loses material is skipped while the mover keeps pieces.
inline bool PrunedCapture(SearchBlock* block, Move m, int wtm) {
  // An attacker worth no more than its victim cannot come out behind, even if it is recaptured, so
  // the costlier StaticExchange is kept for the other captures.
  if (SeePieceValues[Piece(m)] <= SeePieceValues[Captured(m)]) return false;
  if (block->pos.piece_count[wtm][0] - MaterialUnits[Captured(m)] <= 0) return false;
  return StaticExchange(block, m, wtm) < 0;
}

// NodeCountdown is shared by the threads; only the block of thread 0 takes from it.
inline void CountDown(const SearchBlock* block) {
  if (block->thread_id == 0) NodeCountdown--;
}

}  // namespace

int QuiescenceWithChecks(SearchBlock* block, int alpha, int beta, int wtm, int ply) {
  CountDown(block);
  // Negated, beta is the caller's own alpha, so a branch that runs out of plies cannot raise the
  // caller's score.
  if (ply >= kMaxSearchPly) return beta;
  // Gives the ply an empty list before any exit, so that no bound from an earlier visit stays
  // behind.
  block->move_list_end[ply + 1] = block->move_list_end[ply];
  // A position needs at least four reversible plies to come back, so the draw test is skipped
  // below that count.
  if (block->position_state[ply].rule_50_moves >= 4 && RepetitionOrFiftyMoveDraw(block, ply, wtm)) {
    if (DrawScore[wtm] < beta) SetOneMoveLine(block, ply, 0);
    return DrawScore[wtm];
  }
  const int alpha_in = alpha;
  Position& p = block->pos;
  int v = EvaluatePosition(block, ply, wtm, alpha, beta);
  // The side to move may decline every capture, so the evaluation is a lower bound and can cut off
  // before any move is generated.
  if (v >= beta) return v;
  if (v > alpha) {
    alpha = v;
    SetEmptyLine(block, ply);
  }

  Move* start = block->move_list_end[ply];
  Move* end = GenerateCaptures(block, ply, wtm, start);
  block->move_list_end[ply + 1] = end;
  // A king that can be taken means the caller's last move was illegal. Beta comes back to the
  // caller as its alpha, so that move is refused without an error code.
  if (!SortCaptures(block, start, end)) return beta;
  for (Move* m = start; m < end; ++m) {
    const Move move = *m;
    if (PrunedCapture(block, move, wtm)) continue;
    MakeMove(block, ply, move, wtm);
    block->nodes_searched++;
    if (Attacks(p, p.king_square[wtm], wtm ^ 1)) {
      UnmakeMove(block, ply, move, wtm);
      continue;
    }
    block->curmv[ply] = move;
    // A capture that gives check is answered with all evasions, since standing pat would hide a
    // mate; the test needs the move on the board.
    if (Attacks(p, p.king_square[wtm ^ 1], wtm)) {
      block->counters.qchecks_done++;
      v = -QuiescenceInCheck(block, -beta, -alpha, wtm ^ 1, ply + 1);
    } else {
      v = -QuiescenceCaptures(block, -beta, -alpha, wtm ^ 1, ply + 1);
    }
    UnmakeMove(block, ply, move, wtm);
    if (v >= beta) return v;
    // Tested after the unmake, so the board is restored when the search is cut short; the 0
    // carries no score.
    if (block->stop) return 0;
    if (v > alpha) alpha = v;
  }

  // The captures are finished with, so the quiet checks overwrite them in the same list space.
  start = block->move_list_end[ply];
  end = GenerateQuietChecks(block, ply, wtm, start);
  block->move_list_end[ply + 1] = end;
  for (Move* m = start; m < end; ++m) {
    const Move move = *m;
    if (StaticExchange(block, move, wtm) < 0) continue;
    MakeMove(block, ply, move, wtm);
    block->nodes_searched++;
    if (Attacks(p, p.king_square[wtm], wtm ^ 1)) {
      UnmakeMove(block, ply, move, wtm);
      continue;
    }
    block->curmv[ply] = move;
    block->counters.qchecks_done++;
    v = -QuiescenceInCheck(block, -beta, -alpha, wtm ^ 1, ply + 1);
    UnmakeMove(block, ply, move, wtm);
    if (v >= beta) return v;
    if (block->stop) return 0;
    if (v > alpha) alpha = v;
  }
  if (alpha > alpha_in) BackUpLine(block, ply);
  return alpha;
}

int QuiescenceCaptures(SearchBlock* block, int alpha, int beta, int wtm, int ply) {
  CountDown(block);
  if (ply >= kMaxSearchPly) return beta;
  block->move_list_end[ply + 1] = block->move_list_end[ply];
  const int alpha_in = alpha;
  int v = EvaluatePosition(block, ply, wtm, alpha, beta);
  if (v >= beta) return v;
  if (v > alpha) {
    alpha = v;
    SetEmptyLine(block, ply);
  }
  const int stand_pat = v;
  Move* start = block->move_list_end[ply];
  Move* end = GenerateCaptures(block, ply, wtm, start);
  // Without captures the evaluation itself is returned, even below alpha: with alpha 50 and an
  // evaluation of 20 the result is 20, while a fruitless capture loop would return 50.
  if (start == end) {
    if (alpha > alpha_in) BackUpLine(block, ply);
    return stand_pat;
  }
  block->move_list_end[ply + 1] = end;
  if (!SortCaptures(block, start, end)) return beta;
  for (Move* m = start; m < end; ++m) {
    const Move move = *m;
    if (PrunedCapture(block, move, wtm)) continue;
    MakeMove(block, ply, move, wtm);
    // A pawn has moved or gone, so the child's evaluation needs another pawn entry; the fetch
    // waits for MakeMove because the block then holds the new position.
    if (Piece(move) == kPawn || Captured(move) == kPawn) PrefetchPawnHash(block);
    block->nodes_searched++;
    block->curmv[ply] = move;
    // There is no king test before this call: if the capture was illegal, the child either stands
    // pat at beta or finds the king capture, and v is at most alpha.
    v = -QuiescenceCaptures(block, -beta, -alpha, wtm ^ 1, ply + 1);
    UnmakeMove(block, ply, move, wtm);
    if (v >= beta) return v;
    if (block->stop) return 0;
    if (v > alpha) alpha = v;
  }
  if (alpha > alpha_in) BackUpLine(block, ply);
  return alpha;
}

int QuiescenceInCheck(SearchBlock* block, int alpha, int beta, int wtm, int ply) {
  if (ply >= kMaxSearchPly) return beta;
  block->move_list_end[ply + 1] = block->move_list_end[ply];
  if (block->position_state[ply].rule_50_moves >= 4 && RepetitionOrFiftyMoveDraw(block, ply, wtm)) {
    if (DrawScore[wtm] < beta) SetOneMoveLine(block, ply, 0);
    return DrawScore[wtm];
  }
  const int alpha_in = alpha;
  Position& p = block->pos;
  // SelectNextEvasion starts from this phase. No table is probed here, so the hash move is cleared
  // lest one from an earlier visit be tried.
  block->next_status[ply].phase = MovePhase::HashMove;
  block->hash_move[ply] = 0;
  int moves = 0;
  while (int phase = SelectNextEvasion(block, ply, wtm)) {
    block->move_phase[ply] = static_cast<std::int8_t>(phase);
    const Move move = block->curmv[ply];
    MakeMove(block, ply, move, wtm);
    block->nodes_searched++;
    ++moves;
    const int v = -QuiescenceCaptures(block, -beta, -alpha, wtm ^ 1, ply + 1);
    UnmakeMove(block, ply, move, wtm);
    if (v >= beta) return v;
    if (block->stop) return 0;
    if (v > alpha) alpha = v;
  }
  // Every move the picker returns is counted without a king test, so mate and stalemate are
  // recognised only if it returns legal evasions.
  if (moves == 0) {
    // The ply makes a later mate less bad for the mated side: 5 - MATE is above 3 - MATE, so the
    // winner prefers the shorter one.
    const int value = Attacks(p, p.king_square[wtm], wtm ^ 1) ? ply - MATE : DrawScore[wtm];
    if (alpha <= value && value < beta) SetOneMoveLine(block, ply, 0);
    return value;
  }
  if (alpha > alpha_in) BackUpLine(block, ply);
  return alpha;
}

}  // namespace tolvak
