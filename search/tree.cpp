// The tree search below the root: principal variation search with the trans/ref table, null move, the
// check extension gated by the exchange on the checker's square, late-move reductions and futility in the
// last ordering stage only, killers, tablebase probes and the parallel split. Results are fail-soft.
#include "board/attacks.h"
#include "board/board.h"
#include "board/game_state.h"
#include "board/random.h"
#include "board/tables.h"
#include "egtb/probe.h"
#include "platform/spin_lock.h"
#include "search/exchange.h"
#include "search/line.h"
#include "search/parallel.h"
#include "search/reduction.h"
#include "search/search.h"
#include "search/time_control.h"
#include "search/transref.h"

namespace tolvak {

// The fifty-move test comes first, so 2 wins when both draws apply. One earlier occurrence of the
// key in wtm's own list is enough for 1. Zero means no draw.
int RepetitionOrFiftyMoveDraw(SearchBlock* block, int ply, int wtm) {
  if (block->position_state[ply].rule_50_moves > 99) return 2;
  const std::uint64_t key = block->pos.hash_key;
  const std::uint64_t* list = block->rep_list[wtm];
  for (int i = block->rep_index[wtm] - 2; i >= 0; --i)
    if (list[i] == key) return 1;
  return 0;
}

// Called after the move is made: wtm is the side that moved, and its piece on the target square is
// the one to be captured. The result is the defender's gain from starting the exchange there, 0
// when nothing of the defender's attacks the square.
int TargetSquareExchange(SearchBlock* block, Move move, int wtm) {
  const Position& p = block->pos;
  const int to = To(move);
  const int side = wtm ^ 1;
  Bitboard occupied = Occupied(p);
  Bitboard attackers = AllAttackers(p, to, occupied);
  if (!(attackers & p.piece_boards[side][0])) return 0;
  const int checker = p.board[to] < 0 ? -p.board[to] : p.board[to];
  // The first capture is the defender's, with the checker as its victim.
  int swap[40];
  swap[0] = SeePieceValues[checker];
  int kind = 0, square = -1;
  // Kinds are tried in ascending order, so the defender captures with its lowest kind of piece
  // first.
  for (int k = kPawn; k <= kKing && square < 0; ++k) {
    Bitboard b = attackers & p.piece_boards[side][k];
    if (b) {
      kind = k;
      square = LeastSignificantBit(b);
    }
  }
  // With the first capturer off the board, a slider lined up behind it can join the exchange. Only
  // kinds that move along lines or diagonals can have hidden one, so knights and kings add
  // nothing.
  occupied &= ~SquareBit(square);
  const Bitboard diagonal_men = p.piece_boards[0][kBishop] | p.piece_boards[0][kQueen] |
                                p.piece_boards[1][kBishop] | p.piece_boards[1][kQueen];
  const Bitboard line_men =
      p.piece_boards[0][kRook] | p.piece_boards[0][kQueen] | p.piece_boards[1][kRook] | p.piece_boards[1][kQueen];
  if (kind == kPawn || kind == kBishop || kind == kQueen) attackers |= BishopAttacks(to, occupied) & diagonal_men;
  if (kind == kRook || kind == kQueen) attackers |= RookAttacks(to, occupied) & line_men;
  // A checker worth more than its capturer wins material even if the capturer is lost. With values
  // 5 and 3 the defender nets at least 2. The full value is returned instead of that net, which is
  // enough because the caller tests only the sign.
  if (swap[0] - SeePieceValues[kind] > 0) return swap[0];
  return ExchangeOnSquare(p, to, wtm, occupied, attackers, SeePieceValues[kind], swap[0]);
}

void StoreKillerMove(SearchBlock* block, int ply, Move move) {
  if (move & 0x1F8000) return;  // captures and promotions
  // This test keeps the two slots different. Storing B over the pair A, B gives B, A.
  if (block->killers[ply][0] == move) return;
  block->killers[ply][1] = block->killers[ply][0];
  block->killers[ply][0] = move;
}

namespace {

// Must be asked after each child search: a stopped search returns 0, which is no score and must
// not reach alpha or the table.
inline bool Stopped(const SearchBlock* block) { return AbortSearch.load(std::memory_order_relaxed) || block->stop; }

// Searches the position after the move just made at ply and returns its value from wtm's side. The
// window is negated and swapped for the opponent. A depth of 0 or less, which a reduction can
// produce, goes to quiescence.
inline int Search(SearchBlock* block, int alpha, int beta, int wtm, int depth, int ply) {
  return depth > 0 ? -AlphaBetaSearch(block, -beta, -alpha, wtm ^ 1, depth, ply + 1, 1)
                   : -QuiescenceWithChecks(block, -beta, -alpha, wtm ^ 1, ply + 1);
}

inline void PollInput(int ply) {
  if (SearchInputPending && SearchInputPending() && SearchProcessInput) SearchProcessInput(ply);
}

}  // namespace

// The value is from wtm's side. The caller must already have set position_state[ply],
// in_check[ply] and curmv[ply - 1], so ply is at least 1.
int AlphaBetaSearch(SearchBlock* block, int alpha, int beta, int wtm, int depth, int ply, int do_null) {
  const std::uint64_t start_nodes = block->nodes_searched;
  Position& p = block->pos;

  // 1. Time and input check: only the main thread counts down to it.
  if (block->thread_id == 0 && --NodeCountdown <= 0) {
    NodeCountdown = NodesBetweenTimeChecks;
    // Helpers at a root split pick and reorder root moves under the root block's lock, and the time
    // check reads the root list.
    SearchBlock* const root = SmpMaxThreads.load(std::memory_order_relaxed) > 1 ? SearchBlocks[0] : nullptr;
    if (root) AcquireSpinLock(root->lock);
    const int stop = ShouldStopSearch(block, 0);
    if (root) ReleaseSpinLock(root->lock);
    if (stop) {
      // AbortSearch is what the other threads see through Stopped, so they unwind as well.
      TimeAbort++;
      AbortSearch = 1;
      return 0;
    }
    PollInput(ply);
  }
  if (ply >= kMaxSearchPly) return beta;

  // 2. Repetition and the fifty-move rule; in check, the fifty-move draw waits until a legal move shows
  // that it is no mate.
  int fifty_move_draw_in_check = 0;
  // A position cannot recur in fewer than four reversible half-moves, so the key scan is skipped
  // below that.
  if (block->position_state[ply].rule_50_moves >= 4) {
    int r = RepetitionOrFiftyMoveDraw(block, ply, wtm);
    if (r == 1 || (r == 2 && !block->in_check[ply])) {
      // A value below beta here lies above alpha for the caller once negated, so it can become
      // part of the caller's line and needs one. The other early returns follow the same rule.
      if (DrawScore[wtm] < beta) SetOneMoveLine(block, ply, 0);
      return DrawScore[wtm];
    }
    if (r == 2) fifty_move_draw_in_check = 1;
  }

  // 3. Table probe: cutoffs, exact values, and the hint that a null move would fail low.
  {
    // The probe overwrites its alpha argument on an exact hit, so it gets a copy and the node's
    // own window stays as it was.
    int value = alpha;
    switch (TransRefProbe(block, ply, depth, wtm, &value, beta)) {
      case kProbeLowerCut:
        return beta;
      case kProbeUpperCut:
        return alpha;
      case kProbeExact:
        if (value < beta) SetOneMoveLine(block, ply, 1);
        return value;
      case kProbeTablebase:
        if (value < beta) SetOneMoveLine(block, ply, 2);
        return value;
      case kProbeAvoidNull:
        // The stored upper bound or exact score is below beta at a draft no smaller than the null
        // search would have. With a reduction of 3, a node of depth 8 needs a draft of 4 or more.
        do_null = 0;
        break;
      default:
        break;
    }
  }

  // 4. Tablebases. A side that castled inside the search holds a negative value: neither side may hold
  // a right.
  const PositionState& state = block->position_state[ply];
  // The probe is limited to nodes just after a capture or promotion, when the material has
  // changed, and to the first two plies.
  if (ply <= IterationDepth && p.TotalAllPieces <= SearchTablebaseLimit && state.castle[0] <= 0 &&
      state.castle[1] <= 0 && ((block->curmv[ply - 1] & 0x1F8000) || ply < 3)) {
    block->counters.egtb_probes++;
    int v = 0;
    if (TablebaseProbe(block, ply, wtm, &v)) {
      block->counters.egtb_probes_successful++;
      if (v > kMateBound || v < -kMateBound) {
        // Moves the mate score to its distance from the root: at ply 5 a win drops by 4 and a loss
        // rises by 5.
        v = v > 0 ? v - (ply - 1) : v + ply;
      } else if (v == 0) {
        const int ahead = wtm ? p.material : -p.material;
        // A drawn ending scores one point better for the side that is ahead in material and one
        // point worse for the side behind.
        v = DrawScore[wtm] + (ahead > 0 ? 1 : ahead < 0 ? -1 : 0);
      }
      if (v < beta) SetOneMoveLine(block, ply, 2);
      block->pv[ply].pathl = 0;
      TransRefStore(block, ply, kTablebaseDraft, wtm, kBoundExact, v, 0);
      return v;
    }
  }

  // The null move enters ply + 1 before the move loop has set up anything there, so both fields
  // are filled in here.
  block->in_check[ply + 1] = 0;
  block->move_list_end[ply + 1] = block->move_list_end[ply];

  // 5. Null move.
  if (do_null && alpha == beta - 1 && depth > 1 && !block->in_check[ply] && p.piece_count[wtm][0] > 0) {
    // A zero move marks the pass. Passing is tried only in a zero-width window and never in check,
    // where it would leave the king to be taken.
    block->curmv[ply] = 0;
    block->move_phase[ply] = 0;
    const std::uint64_t saved_key = p.hash_key;
    PositionState next = block->position_state[ply];
    // A zero counter keeps the repetition test in the subtree off until four half-moves have been
    // counted after the pass.
    next.rule_50_moves = 0;
    if (next.enpassant) {
      // The en passant right lapses with the pass, so it must leave the key too. The side to move
      // needs no change here, as TransRefKey complements the key for black.
      p.hash_key ^= EnPassantRandom[next.enpassant];
      next.enpassant = 0;
    }
    block->position_state[ply + 1] = next;
    PrefetchTransRef(block, wtm ^ 1);
    const int null_depth = depth - NullMoveReduction - 1;
    // The child gets do_null 0, so two passes never follow each other.
    int v = null_depth > 0 ? -AlphaBetaSearch(block, -beta, -beta + 1, wtm ^ 1, null_depth, ply + 1, 0)
                           : -QuiescenceWithChecks(block, -beta, -beta + 1, wtm ^ 1, ply + 1);
    // The key is restored before the stop test, so an aborted search also leaves the position as
    // it found it.
    p.hash_key = saved_key;
    if (Stopped(block)) return 0;
    if (v >= beta) {
      TransRefStore(block, ply, depth, wtm, kBoundLower, v, 0);
      return v;
    }
  }

  // 6. Move loop: legality, the check extension, reductions and futility, the PVS searches.
  const int alpha_in = alpha;
  const bool in_check = block->in_check[ply] != 0;
  // The first move is searched with the full window, later ones with alpha to alpha + 1.
  int b = beta;
  int completed = 0;
  Move fallback = 0;
  block->next_status[ply].phase = MovePhase::HashMove;
  for (;;) {
    // The king test below is skipped in check, so the loop relies on SelectNextEvasion to give
    // legal moves only.
    const int phase = in_check ? SelectNextEvasion(block, ply, wtm) : SelectNextMove(block, ply, wtm);
    if (!phase) break;
    block->move_phase[ply] = static_cast<std::int8_t>(phase);
    const Move move = block->curmv[ply];
    MakeMove(block, ply, move, wtm);
    PrefetchTransRef(block, wtm ^ 1);
    if (Piece(move) == kPawn || Captured(move) == kPawn) PrefetchPawnHash(block);
    if (!fallback) fallback = move;
    block->nodes_searched++;
    if (!in_check && Attacks(p, p.king_square[wtm], wtm ^ 1)) {
      // An illegal move does not raise completed, which is how mate and stalemate are recognised
      // after the loop.
      UnmakeMove(block, ply, move, wtm);
      continue;
    }
    int extension = 0;
    if (Attacks(p, p.king_square[wtm ^ 1], wtm)) {
      block->in_check[ply + 1] = 1;
      // A positive result means the defender gains by capturing the checking piece, so such a
      // check is not extended.
      if (TargetSquareExchange(block, move, wtm) <= 0) {
        block->counters.extensions_done++;
        extension = CheckExtension;
      }
    } else {
      block->in_check[ply + 1] = 0;
    }
    bool reduced = false;
    if (phase == MovePhase::RemainingMoves && !in_check && extension == 0 && completed > 0) {
      const int r = LateMoveReduction(p, wtm, move, depth, completed);
      if (r > 0) {
        // A reduction is a negative extension: at depth 6 with r = 2 the move is searched to depth
        // 3 instead of 5.
        extension = -r;
        reduced = true;
        block->counters.reductions_done++;
      }
      const int material = wtm ? p.material : -p.material;
      // Skipping a move here cannot fake a mate, since completed is already above 0. The
      // kPruneMarginSize test keeps the index inside PruneMargin.
      if (depth < PruneDepth && depth < kPruneMarginSize && material + PruneMargin[depth] <= alpha) {
        block->counters.moves_pruned++;
        UnmakeMove(block, ply, move, wtm);
        continue;
      }
    }
    int v = Search(block, alpha, b, wtm, depth + extension - 1, ply);
    // A reduced move that beats alpha has to prove it at normal depth before it counts, still in
    // the narrow window.
    if (!Stopped(block) && v > alpha && reduced) v = Search(block, alpha, b, wtm, depth - 1, ply);
    // The narrow window only showed that the move beats alpha, so its value is searched again with
    // the real beta. In a zero-width node no value lies strictly between alpha and beta, and this
    // never runs.
    if (!Stopped(block) && v > alpha && v < beta && completed > 0)
      v = Search(block, alpha, beta, wtm, depth + (extension > 0 ? extension : 0) - 1, ply);
    if (Stopped(block)) {
      UnmakeMove(block, ply, move, wtm);
      return 0;
    }
    if (v >= beta) {
      StoreKillerMove(block, ply, move);
      UnmakeMove(block, ply, move, wtm);
      TransRefStore(block, ply, depth, wtm, kBoundLower, v, move);
      block->counters.fail_high++;
      if (completed == 0) block->counters.fail_high_first++;
      return v;
    }
    if (v > alpha) alpha = v;
    completed++;
    b = alpha + 1;
    UnmakeMove(block, ply, move, wtm);
    if (Stopped(block)) return 0;

    // 7. Split: idle threads take the rest of the moves.
    if (SmpIdleThreads.load(std::memory_order_relaxed) && completed > 0 &&
        block->nodes_searched - start_nodes > static_cast<std::uint64_t>(SmpMinSplitNodes)) {
      // The last move is already unmade, so the split starts from the node's own position. At
      // least one move has been completed, which gives the helpers a searched alpha.
      if (OfferSplit(block, ply, alpha, beta, wtm, depth, completed)) {
        if (Stopped(block)) return 0;
        if (block->thread_id == 0) PollInput(ply);
        const int w = block->split_value;
        if (w >= beta) {
          StoreKillerMove(block, ply, block->cutmove);
          TransRefStore(block, ply, depth, wtm, kBoundLower, w, block->cutmove);
          block->counters.fail_high++;
          return w;
        }
        if (w > alpha) {
          alpha = w;
          break;
        }
      }
    }
  }

  // 8. Mate or stalemate, the fifty-move draw of a side in check, and the store.
  if (completed == 0) {
    // A mate found at ply 5 scores 5 - MATE, so the mated side prefers the longer defence and the
    // winner the quicker mate.
    const int value = in_check ? ply - MATE : DrawScore[wtm];
    if (alpha <= value && value < beta) SetOneMoveLine(block, ply, 0);
    return value;
  }
  // Reaching this point proves a legal move exists, so the check is no mate. The draw is not
  // stored, because it depends on the move counter and not on the position alone.
  if (fifty_move_draw_in_check) {
    if (DrawScore[wtm] < beta) SetOneMoveLine(block, ply, 0);
    return DrawScore[wtm];
  }
  // Alpha rose but stayed below beta, so the value is exact.
  if (alpha > alpha_in) {
    BackUpLine(block, ply);
    const Move best = block->pv[ply].path[ply];
    StoreKillerMove(block, ply, best);
    TransRefStore(block, ply, depth, wtm, kBoundExact, alpha, best);
  } else {
    // No move beat alpha, so there is no proven best move. The first one tried is stored to give a
    // later search something to start with.
    TransRefStore(block, ply, depth, wtm, kBoundUpper, alpha, fallback);
  }
  return alpha;
}

}  // namespace tolvak
