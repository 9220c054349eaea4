// The root of the search: the root move list (legal moves ordered by a quiescence search, the previous best
// move first, tablebase filters, the easy-move verdict), one pass of the root search, the pick of the next
// root move with its time check and progress line, and the bookkeeping of a new best root move.
#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "board/tables.h"
#include "egtb/probe.h"
#include "platform/spin_lock.h"
#include "search/line.h"
#include "search/parallel.h"
#include "search/reduction.h"
#include "search/search.h"
#include "search/search_output.h"
#include "search/time_control.h"

namespace tolvak {

namespace {

// Scores of the last list built, kept between searches like the list itself.
int root_scores[kMaxMovesPerPosition];

// Zero and negative values both count as having no right to castle.
inline bool NoCastlingRight(const PositionState& s) { return s.castle[0] <= 0 && s.castle[1] <= 0; }

}  // namespace

void BuildRootMoveList(int wtm) {
  SearchBlock* root = SearchBlocks[0];
  Position& p = root->pos;
  // The root moves are built in a local array, so ply 2 may start at the very beginning of the
  // block's list; QuiescenceCaptures generates its captures there for each root move.
  root->move_list_end[1] = root->move_list_end[2] = root->move_list;
  SwindleActive = 0;
  EasyMove = 0;
  // Read once for the root and used for the children too, since no move can bring a castling right
  // back.
  const bool root_no_castling = NoCastlingRight(root->position_state[1]);
  int win_threshold = 0;
  if (TablebasePieceLimit && p.TotalAllPieces <= TablebasePieceLimit && root_no_castling) {
    int s = 0;
    if (TablebaseProbe(root, 1, wtm, &s)) {
      const bool ahead = wtm ? p.material > 0 : p.material < 0;
      // A drawn root where the side to move is ahead in material: the loop below then keeps the
      // draw by dropping the moves that give it away.
      if (SwindleMode && s == DrawScore[wtm] && ahead) SwindleActive = 1;
      win_threshold = s > kMateBound ? -(s + 1) : 0;
    }
  }

  Move list[kMaxMovesPerPosition];
  Move* end = GenerateCaptures(root, 1, wtm, list);
  end = GenerateNonCaptures(root, 1, wtm, end);
  int n = static_cast<int>(end - list);
  int* scores = root_scores;
  for (int i = 0; i < n; ++i) {
    const Move m = list[i];
    MakeMove(root, 1, m, wtm);
    root->nodes_searched++;
    int score;
    bool filtered = false;
    if (Attacks(p, p.king_square[wtm], wtm ^ 1)) {
      // Far below any search score and below the -3000000 cut after the sort, so illegal moves
      // gather at the end and fall off the list.
      score = -4000000;
    } else {
      if (p.TotalAllPieces <= TablebasePieceLimit && root_no_castling) {
        int s = 0;
        if (SwindleActive) {
          // The root is drawn, so a child that is not drawn has lost the draw. A probe that fails
          // leaves the move in the list.
          if (TablebaseProbe(root, 2, wtm ^ 1, &s) && s != DrawScore[wtm ^ 1]) filtered = true;
        } else if (win_threshold) {
          if (TablebaseProbe(root, 2, wtm ^ 1, &s) && s > win_threshold) filtered = true;
        }
      }
      if (filtered) {
        score = -4000000;
      } else {
        root->curmv[1] = m;
        score = -QuiescenceCaptures(root, -MATE, MATE, wtm ^ 1, 2);
        // Lifts the previous best move above every search score: a score of 35 becomes 2000035,
        // sorts first, and is brought back to 35 after the sort.
        if ((m & kMoveMask) == (LastPV.path[1] & kMoveMask)) score += 2000000;
        // Places an underpromotion behind a queen promotion of equal score.
        if (Promote(m) && Promote(m) != kQueen) score -= 50;
      }
    }
    scores[i] = score;
    UnmakeMove(root, 1, m, wtm);
  }
  // Exchanges neighbours until a pass makes no swap. Scores and moves are swapped together, and
  // the strict comparison leaves equal scores in generation order.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < n; ++i) {
      if (scores[i] < scores[i + 1]) {
        std::swap(scores[i], scores[i + 1]);
        std::swap(list[i], list[i + 1]);
        swapped = true;
      }
    }
  }
  while (n > 0 && scores[n - 1] <= -3000000) --n;
  // Cut after sorting, so an overlong list loses its lowest-scored moves.
  if (n > kMaxRootMoves) n = kMaxRootMoves;
  // Must come before the easy-move test: with the bonus still on, the previous best move would
  // always seem more than 200 ahead.
  if (n > 0 && scores[0] > 1000000) scores[0] -= 2000000;
  // With a single move the missing second counts as minus infinity.
  if (n > 0 && (n == 1 || scores[0] > scores[1] + 200)) {
    const bool recapture = LastGameMove && Captured(list[0]) && To(list[0]) == To(LastGameMove);
    // A lead alone is not enough. Scores of 40 and -180 make an easy move, since 40 is below 100;
    // 350 and 100 do so only when the first move recaptures on the square of the last game move.
    if (scores[0] < 100 || recapture) EasyMove = 1;
  }
  if (DisplayOptions & kDisplayPly1) {
    Print(kDisplayPly1, "%d moves at root\n", n);
    Print(kDisplayPly1, "        move   score\n");
    for (int i = 0; i < n; ++i) {
      Print(kDisplayPly1, "%12s", MoveToSan(root, list[i], 1, wtm));
      Print(kDisplayPly1, "%8d\n", scores[i]);
    }
  }
  TablebaseRootAllDraw = 0;
  if (win_threshold) {
    int all_draw = 1;
    for (int i = 0; i < n && all_draw; ++i) {
      MakeMove(root, 1, list[i], wtm);
      if (p.TotalAllPieces <= TablebasePieceLimit && root_no_castling) {
        int s = 0;
        if (!TablebaseProbe(root, 2, wtm ^ 1, &s) || s != DrawScore[wtm ^ 1]) all_draw = 0;
      }
      UnmakeMove(root, 1, list[i], wtm);
    }
    TablebaseRootAllDraw = all_draw;
  }
  // The flag shields a move from late-move reduction, because PickNextRootMove reports it as
  // HashMove and RootSearch reduces only RemainingMoves. The first entry needs no flag: the first
  // move of a pass is not reduced.
  for (int i = 0; i < n; ++i) RootMoves[i] = RootMove{0, list[i], kRootFirstQuarter};
  if (n > 0) RootMoves[0].status = 0;
  RootMoveCount = n;
}

int PickNextRootMove(SearchBlock* block, SearchBlock* text_block, int wtm) {
  // Added rather than assigned, so a 0 from this call does not erase a stop already recorded.
  TimeAbort += ShouldStopSearch(block, 1);
  if (TimeAbort) return 0;
  // A forced move gains nothing from more depth once the earlier iterations have given it a score.
  // Annotation, pondering and a restricted book search still go on.
  if (!AnnotateActive && !Pondering && !BookSearchRestricted && RootMoveCount == 1 && IterationDepth > 4) {
    AbortSearch = 1;
    return 0;
  }
  int searched = 0;
  for (int i = 0; i < RootMoveCount; ++i) searched += (RootMoves[i].status & kRootSearched) != 0;
  // The first move has left the value at the lower bound of the pass, so the pass ends here
  // instead of trying the others against a bound that may be too high. A move with fail-high bits
  // is exempt.
  if (searched == 1 && (RootMoves[0].status & kRootSearched) && RootValue == RootAlpha &&
      !(RootMoves[0].status & kRootFailHighBits))
    return 0;
  int index = -1;
  for (int i = 0; i < RootMoveCount; ++i) {
    if (RootMoves[i].status & kRootSearched) continue;
    // Moves other than the requested one are marked as searched, which keeps them out of later
    // calls and out of the count of moves left.
    if (SearchOnlyMove && RootMoves[i].move != SearchOnlyMove) {
      RootMoves[i].status |= kRootSearched;
      continue;
    }
    index = i;
    break;
  }
  if (index < 0) return 0;
  RootMove& rm = RootMoves[index];
  block->curmv[1] = rm.move;
  // Marked when handed out, not when finished, so the next call goes on to another move.
  rm.status |= kRootSearched;
  block->root_move = index;

  // Small searches print nothing. The line ends in a carriage return, so the next one overwrites
  // it, and the lock keeps output of other threads from mixing in.
  if (block->nodes_searched > static_cast<std::uint64_t>(NoiseLevel) && (DisplayOptions & kDisplayMoves)) {
    AcquireSpinLock(OutputLock);
    std::snprintf(text_block->remaining_text, sizeof text_block->remaining_text, "%d/%d", index + 1, RootMoveCount);
    SearchTimeUsed = ReadClock();
    const std::uint32_t elapsed = SearchTimeUsed - SearchStartTime;
    std::printf(Pondering ? "               %2i   %s%7s?  " : "               %2i   %s%7s*  ", IterationDepth,
                FormatTime(elapsed), text_block->remaining_text);
    if ((DisplayOptions & kDisplayMoves) && (DisplayOptions & kDisplayMoveNumbers)) {
      std::printf("%d. ", MoveNumber);
      if (!wtm) std::printf("... ");
    }
    // The move text of the root position: the move is not made yet.
    std::snprintf(text_block->root_move_text, sizeof text_block->root_move_text, "%s",
                  MoveToSan(block, rm.move, 1, wtm));
    std::uint64_t nodes = SearchBlocks[0]->nodes_searched;
    for (std::size_t i = 1; i < std::size(SearchBlocks); ++i)
      if (SearchBlocks[i] && SearchBlocks[i]->used) nodes += SearchBlocks[i]->nodes_searched;
    // The clock counts hundredths of a second: 500000 nodes in 250 give 200000 per second. An
    // elapsed time of 0 counts as 1 to avoid dividing by zero.
    const std::uint64_t centis = elapsed > 0 ? elapsed : 1;
    NodesPerSecond = static_cast<int>(nodes * 100 / centis);
    std::printf("%-8s", text_block->root_move_text);
    std::printf("(%snps)             \r", FormatCount(static_cast<std::uint64_t>(NodesPerSecond)));
    std::fflush(stdout);
    ReleaseSpinLock(OutputLock);
  }
  // The stage tells RootSearch whether the move may be reduced: flagged moves pass as HashMove and
  // keep their full depth.
  return (rm.status & (kRootBigTree | kRootFirstQuarter)) ? MovePhase::HashMove : MovePhase::RemainingMoves;
}

namespace {

// The best-line bookkeeping; with_move is false when no root move is made (no move was completed).
void RecordRootBest(SearchBlock* block, int value, int beta, bool with_move) {
  NoiseExceeded = NoiseExceeded || block->nodes_searched > static_cast<std::uint64_t>(NoiseLevel);
  // An aborted search has no valid score, so the best move and its line stay as they were.
  if (AbortSearch) return;
  BestMoveDepth = IterationDepth;
  const Move move = block->curmv[1];
  if (with_move) {
    int index = -1;
    for (int i = 0; i < RootMoveCount; ++i)
      if (RootMoves[i].move == move) {
        index = i;
        break;
      }
    if (index > 0) {
      // Moves the new best to the front and keeps the order of the rest: with index 3, A B C D
      // becomes D A B C. The ranges overlap, hence memmove.
      RootMove best = RootMoves[index];
      std::memmove(&RootMoves[1], &RootMoves[0], sizeof(RootMove) * static_cast<std::size_t>(index));
      RootMoves[0] = best;
      // Another move has overtaken the first one, so the choice is no longer easy.
      EasyMove = 0;
    }
  }
  SearchTimeUsed = ReadClock();
  if (value < beta) {
    // ShowPrincipalVariation replays the line from the root position, so the root move is taken
    // back first and made again afterwards for RootSearch, which unmakes it itself.
    if (with_move) UnmakeMove(block, 1, move, RootWhiteToMove);
    ShowPrincipalVariation(block, 6, RootWhiteToMove, SearchTimeUsed - SearchStartTime, value, &block->pv[1]);
    if (with_move) MakeMove(block, 1, move, RootWhiteToMove);
  } else if (block->pv[1].path[1] != move) {
    // After a fail high the stored line may belong to another move; a line of this one move
    // replaces it. A line that already starts with the move is kept whole.
    PrincipalVariation& line = block->pv[1];
    line.path[1] = move;
    line.pathl = 1;
    line.pathh = 0;
    line.pathd = static_cast<std::uint8_t>(IterationDepth);
  }
  block->pv[0] = block->pv[1];
  // A helper block also leaves its line in the main block, where the result of the search is read.
  SearchBlocks[0]->pv[0] = block->pv[1];
}

// With no depth left the quiescence search takes over, including its quiet checks.
inline int SearchRootChild(SearchBlock* block, int alpha, int beta, int wtm, int depth) {
  return depth > 0 ? -AlphaBetaSearch(block, -beta, -alpha, wtm ^ 1, depth, 2, 1)
                   : -QuiescenceWithChecks(block, -beta, -alpha, wtm ^ 1, 2);
}

}  // namespace

// The move in curmv[1] must be on the board when this is called, and it is still there on return.
void RecordNewRootBest(SearchBlock* block, int value, int beta) { RecordRootBest(block, value, beta, true); }

// The first move gets the full window and the others a window of one point, widened only when they
// beat alpha. Returns a value of at least beta on a fail high, otherwise the final alpha, and 0
// when the search was aborted. The board is back at the root on each return.
int RootSearch(SearchBlock* block, int alpha, int beta, int wtm, int depth) {
  Position& p = block->pos;
  block->in_check[1] = Attacks(p, p.king_square[wtm], wtm ^ 1) ? 1 : 0;
  int completed = 0;
  for (;;) {
    const int phase = PickNextRootMove(block, block, wtm);
    if (!phase) break;
    block->move_phase[1] = static_cast<std::int8_t>(phase);
    const Move move = block->curmv[1];
    MakeMove(block, 1, move, wtm);
    block->nodes_searched++;
    const std::uint64_t start_nodes = block->nodes_searched;
    int extension = 0;
    if (Attacks(p, p.king_square[wtm ^ 1], wtm)) {
      block->in_check[2] = 1;
      // A check is extended only if capturing the checking man gains nothing for the side in
      // check.
      if (TargetSquareExchange(block, move, wtm) <= 0) {
        extension = CheckExtension;
        block->counters.extensions_done++;
      }
    } else {
      block->in_check[2] = 0;
    }
    bool reduced = false;
    // Reduction is for late, quiet circumstances: an unflagged move after at least one completed
    // move, with neither side in check beyond an unextended one.
    if (phase == MovePhase::RemainingMoves && !block->in_check[1] && extension == 0 && completed > 0) {
      const int r = LateMoveReduction(p, wtm, move, depth, completed);
      if (r > 0) {
        extension = -r;
        reduced = true;
        block->counters.reductions_done++;
      }
    }
    // A reduction is a negative extension: at depth 10 a reduction of 2 gives 10 - 2 - 1 = 7, and
    // a move without either gets 9.
    const int d = depth + extension - 1;
    int v;
    if (completed == 0) {
      v = SearchRootChild(block, alpha, beta, wtm, d);
    } else {
      // With alpha 20 and beta 60 the window is 20 to 21, which only asks whether the move is
      // better than 20. If a reduced search says yes, full depth must confirm it; a value such as
      // 35 is then searched again with the window 20 to 60.
      v = SearchRootChild(block, alpha, alpha + 1, wtm, d);
      if (!AbortSearch && v > alpha && reduced) v = SearchRootChild(block, alpha, alpha + 1, wtm, depth - 1);
      if (!AbortSearch && v > alpha && v < beta)
        v = SearchRootChild(block, alpha, beta, wtm, depth + (extension > 0 ? extension : 0) - 1);
    }
    if (!AbortSearch) {
      // Stored before RecordNewRootBest, which may move this entry to the front and leave
      // root_move pointing at a different move.
      RootMoves[block->root_move].nodes = block->nodes_searched - start_nodes;
      if (v > alpha) {
        RecordNewRootBest(block, v, beta);
        if (v >= beta) {
          FirstRootMoveDone = 1;
          RootValue = alpha;
          StoreKillerMove(block, 1, move);
          UnmakeMove(block, 1, move, wtm);
          return v;
        }
        alpha = v;
      }
      completed++;
      RootValue = alpha;
      // A completed move: from now on the search may stop.
      FirstRootMoveDone = 1;
    }
    // Unmade before the abort test, so an aborted search also leaves the root position on the
    // board.
    UnmakeMove(block, 1, move, wtm);
    if (AbortSearch) return 0;

    // Reached only after a completed move, so the helpers start with a real alpha. The relaxed
    // read is a cheap hint, and OfferSplit may still decline.
    if (SmpSplitAtRoot && SmpIdleThreads.load(std::memory_order_relaxed) && RootSplitAllowed()) {
      if (OfferSplit(block, 1, alpha, beta, wtm, depth, completed)) {
        if (AbortSearch) return 0;
        const int w = block->split_value;
        if (w >= beta) {
          StoreKillerMove(block, 1, block->cutmove);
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
  // A time stop makes the picker return 0 just as an exhausted list does, so the flags must be
  // checked before the absence of moves is taken for mate or stalemate.
  if (AbortSearch || TimeAbort) return 0;
  if (completed == 0) {
    const int value = block->in_check[1] ? kMatedAtRoot : DrawScore[wtm];
    if (alpha <= value && value < beta) {
      PrincipalVariation& line = block->pv[1];
      line.pathl = 0;
      line.pathh = 0;
      line.pathd = static_cast<std::uint8_t>(IterationDepth);
      // No root move is made here: nothing to unmake, nothing to move to the front.
      RecordRootBest(block, value, beta, false);
    }
    return value;
  }
  StoreKillerMove(block, 1, block->pv[1].path[1]);
  return alpha;
}

}  // namespace tolvak
