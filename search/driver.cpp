// The iterative deepening driver: preparation (draw scores, counters, book, root list, table age, time),
// iterations with aspiration windows whose widening is kept in the first root move's status bits, the
// reordering of the root moves between iterations, the stop rules and the statistics.
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "book/book_probe.h"
#include "egtb/probe.h"
#include "search/parallel.h"
#include "search/search.h"
#include "search/search_output.h"
#include "search/time_control.h"
#include "search/transref.h"

namespace tolvak {

namespace {

constexpr int kMaxIteration = 60;
constexpr int kHeaderLevel = kDisplayChanges | kDisplayVariation;

// The first line of a fail-high or fail-low report; mark_index 0..2 for the first to third.
void PrintWindowFailure(int level, int wtm, bool fail_high, int mark_index) {
  static const char* const kUp[3] = {"+1", "+3", "+M"};
  static const char* const kDown[3] = {"-1", "-3", "-M"};
  // The marks are from White's side: a fail high with Black to move prints "-1", not "+1".
  const bool up = fail_high == (wtm != 0);
  Print(level, "               %2i   %s     %2s   ", IterationDepth, FormatTime(SearchTimeUsed - SearchStartTime),
        up ? kUp[mark_index] : kDown[mark_index]);
  if (DisplayOptions & kDisplayMoveNumbers) {
    Print(level, "%d. ", MoveNumber);
    if (!wtm) Print(level, "... ");
  }
}

int MarkIndex(std::uint32_t status, std::uint32_t first) {
  return status & (first << 2) ? 2 : status & (first << 1) ? 1 : 0;
}

void PrintStatistics(SearchBlock* root, std::uint32_t total) {
  SearchCounters& c = root->counters;
  // Each count gains one so that the percentage below does not divide by zero; a search without a
  // fail high prints fh=100%.
  c.fail_high++;
  c.fail_high_first++;
  const int pawn = PieceValues[kPawn][kWhite];
  Print(kDisplayStats, "              time=%s  mat=%d", FormatElapsedTime(SearchTimeUsed - SearchStartTime),
        pawn ? root->pos.material / pawn : 0);
  Print(kDisplayStats, "  n=%" PRIu64, static_cast<std::uint64_t>(root->nodes_searched));
  Print(kDisplayStats, "  fh=%" PRIu64 "%%", 100 * c.fail_high_first / c.fail_high);
  Print(kDisplayStats, "  nps=%s\n", FormatCount(static_cast<std::uint64_t>(NodesPerSecond)));
  Print(kDisplayExtStats, "              extensions=%s ", FormatCount(c.extensions_done));
  Print(kDisplayExtStats, "qchecks=%s ", FormatCount(c.qchecks_done));
  Print(kDisplayExtStats, "reduced=%s ", FormatCount(c.reductions_done));
  Print(kDisplayExtStats, "pruned=%s\n", FormatCount(c.moves_pruned));
  Print(kDisplayExtStats, "              predicted=%d  evals=%s  50move=%d", PredictedMoves, FormatCount(c.evaluations),
        root->position_state[0].rule_50_moves);
  char probes[32];
  std::snprintf(probes, sizeof probes, "%s", FormatCount(c.egtb_probes));
  Print(kDisplayExtStats, "  EGTBprobes=%s  hits=%s\n", probes, FormatCount(c.egtb_probes_successful));
  Print(kDisplayExtStats, "              SMP->  splits=%d  aborts=%d  data=%d/%d  ", SmpSplits.load(), SmpAborts.load(),
        SmpMaxBlocksUsed.load(), 65536);
  Print(kDisplayExtStats, "elap=%s\n", FormatElapsedTime(total));
}

// Ends the search: thread stopping, the one-search settings, the exit request.
int FinishSearch(SearchBlock*) {
  StopHelpersAfterSearch();
  SearchOnlyMove = 0;
  SearchEndTime = ReadClock();
  if (ExitPending && SearchExitProgram) SearchExitProgram(0);
  // Step 8 of IterativeDeepening takes LastRootValue only from a RootValue strictly inside the
  // window, so the bound left by a failed pass is not returned as a score.
  return LastRootValue;
}

}  // namespace

// Plays pv[0] out on the board, storing each move in the table before making it, because the entry
// belongs to the position the move is played from. An illegal move ends the walk with a report,
// and the moves before it stay installed. All moves made are taken back, so root is at its
// starting position again on return; a line with pathl 0 changes nothing.
void InstallPrincipalVariation(SearchBlock* root, int wtm) {
  const PrincipalVariation& line = root->pv[0];
  int side = wtm;
  int installed = 0;
  for (int ply = 1; ply <= line.pathl; ++ply) {
    const Move move = line.path[ply];
    if (!MoveIsLegal(root, ply, side, move)) {
      Print(kDisplayAlways, "ERROR, not installing bogus pv info at ply=%d\n", ply);
      Print(kDisplayAlways, "not installing from=%d  to=%d  piece=%d\n", From(move), To(move), Piece(move));
      Print(kDisplayAlways, "pathlen=%d\n", line.pathl);
      break;
    }
    TransRefInstallMove(root, side, move);
    MakeMove(root, ply, move, side);
    ++installed;
    side ^= 1;
  }
  // Counts down from installed, not pathl, so that after an early break only moves really made are
  // unmade. side stands one past the last mover, hence the flip before each call.
  for (int ply = installed; ply >= 1; --ply) {
    side ^= 1;
    UnmakeMove(root, ply, line.path[ply], side);
  }
}

// Runs one whole search and returns its value, leaving the line in pv[0] of the root block. A book
// move, an abort during preparation or a position without legal moves returns before any
// iteration. With root_list_ready set, the caller's root move list is used as it stands.
int IterativeDeepening(int wtm, int search_kind, int root_list_ready) {
  SearchBlock* root = SearchBlocks[0];
  Position& p = root->pos;
  // Always the start of the move stack (start-up sets them; a block set up elsewhere may not have).
  root->move_list_end[1] = root->move_list_end[2] = root->move_list;

  // 1. Preparation: draw scores, stop flags, clocks, the trojan check, the counters.
  root->curmv[0] = 0;
  DrawScore[wtm] = AbsoluteDrawScore;
  DrawScore[wtm ^ 1] = -AbsoluteDrawScore;
  TimeAbort = 0;
  AbortSearch = 0;
  BookMovePlayed = 0;
  SearchBeginTime = SearchStartTime = SearchEntryTime = ReadClock();
  RootWhiteToMove = wtm;
  FirstRootMoveDone = 0;
  TrojanCheckAndHashClear(root);
  BestMoveDepth = 0;
  root->nodes_searched = 0;
  root->counters.fail_high = 0;
  root->counters.fail_high_first = 0;
  SmpSplits = SmpAborts = SmpMaxBlocksUsed = 0;

  // 2. The book.
  if (!BookSearchRestricted && BookProbe(root, wtm, root_list_ready)) {
    BookMovePlayed = 1;
    LastRootValue = RootValue = 0;
    root->pv[0] = root->pv[1];
    if (AnalyzeModeActive) KibitzReport(4, wtm, 0, 0, 0, 0, 0, KibitzText);
    return FinishSearch(root);
  }
  // 3. The root move list, the tablebase limit, the table age and the time check countdown.
  if (AbortSearch) return FinishSearch(root);
  if (!root_list_ready) BuildRootMoveList(wtm);
  SearchTablebaseLimit = TablebasePieceLimit;
  if (SwindleActive && !FindingPonderMove && SwindleMode) {
    // Only this search's limit drops to 0, which also switches off the tablebase stop rule in step
    // 9; otherwise a known draw could end the search at once. TablebasePieceLimit itself is kept
    // for later searches.
    SearchTablebaseLimit = 0;
    if (TablebasePieceLimit) Print(kDisplayGeneral, "Drawn at root, trying for swindle.\n");
  }
  NextStatusLineTime = 1500;
  TransRefAge = (TransRefAge + 1) % 8;
  NodeCountdown = NodesBetweenTimeChecks;
  {
    SearchCounters& c = root->counters;
    c.evaluations = c.egtb_probes = c.egtb_probes_successful = c.extensions_done = c.qchecks_done =
        c.reductions_done = c.moves_pruned = 0;
  }

  // 4. No legal move: mate or stalemate at the root.
  if (RootMoveCount == 0) {
    SearchEndTime = ReadClock();
    root->pv[1].pathl = 0;
    root->pv[1].pathd = 0;
    // The caller reads the result from pv[0]: leave no line of an earlier search there.
    root->pv[0] = root->pv[1];
    RootValue = Attacks(p, p.king_square[wtm], wtm ^ 1) ? kMatedAtRoot : DrawScore[wtm];
    Print(kHeaderLevel, "              depth   time  score   variation\n");
    Print(kHeaderLevel, "                                    (no moves)\n");
    root->nodes_searched = 1;
    // A search for a ponder move must leave LastRootValue alone, so this path returns RootValue
    // instead.
    if (!FindingPonderMove) LastRootValue = RootValue;
    // One search only, on this path as on every other.
    SearchOnlyMove = 0;
    return RootValue;
  }

  // 5. Time, the first iteration and its window, the helper threads.
  AllocateSearchTime(root, search_kind);
  // Carries on from the line kept in LastPV: a pathd of 7 starts at iteration 8, with a window 40
  // either side of LastSearchScore, while 0 or 1 starts at iteration 1 with an open window. A
  // pathd of 60 gives 61, which skips the loop and leaves LastPV as the answer.
  IterationDepth = LastPV.pathd > 1 ? LastPV.pathd + 1 : 1;
  Print(kHeaderLevel, "              depth   time  score   variation (%d)\n", IterationDepth);
  TimeAbort = 0;
  AbortSearch = 0;
  root->pv[0] = LastPV;
  if (IterationDepth > 1) {
    RootAlpha = LastSearchScore - 40;
    RootBeta = LastSearchScore + 40;
  } else {
    RootAlpha = -kInfinity;
    RootBeta = kInfinity;
  }
  RootValue = RootAlpha;
  StartHelperThreads();
  NoiseExceeded = 0;
  // The countdown starts from the budget too: a count left by the last search would move the first time
  // check, and so the node count, of every node-limited search.
  if (SearchNodeLimit)
    NodeCountdown = NodesBetweenTimeChecks = static_cast<int>(SearchNodeLimit < INT_MAX ? SearchNodeLimit : INT_MAX);

  // The newest finished line that the noise level kept from being shown. Step 10 prints it if the
  // search ends still below that level, so that a very short search shows a line too.
  bool pending = false;
  int pending_value = 0;
  PrincipalVariation pending_line{};
  int right_answers = 0;

  if (IterationDepth <= kMaxIteration) {
    for (;;) {
      // 6. Each iteration: the last line into the table, then the nodes between time checks.
      InstallPrincipalVariation(root, wtm);
      if (TraceLevel) {
        std::printf("==================================\n");
        std::printf("=      search iteration %2d       =\n", IterationDepth);
        std::printf("==================================\n");
        std::fflush(stdout);
      }
      {
        std::int64_t v;
        if (root->nodes_searched == 0) {
          v = NodesBetweenTimeChecks;
        } else if (AnalyzeModeActive) {
          v = NodesPerSecond < 100000 ? NodesPerSecond : 100000;
        } else {
          // About a second's worth of nodes, less when time is short. TimeLimit is in hundredths
          // of a second: at 400000 nodes per second a limit of 200 gives 40000, 80 gives 20000 and
          // 30 gives 4000. The floor of 50000 applies before the division, so this branch goes no
          // lower than 500.
          v = NodesPerSecond > 50000 ? NodesPerSecond : 50000;
          if (TimeLimit > 100 && TimeLimit <= 300)
            v /= 10;
          else if (TimeLimit > 50 && TimeLimit <= 100)
            v /= 20;
          else if (TimeLimit <= 50)
            v /= 100;
        }
        // A node budget overrides the speed: the interval becomes what is left, so 10000 with 9400
        // searched gives 600.
        if (SearchNodeLimit) v = SearchNodeLimit - static_cast<std::int64_t>(root->nodes_searched);
        if (v > 3000000) v = 3000000;
        // A spent budget checks at every node, as any value below 1 would.
        if (v < 1) v = 1;
        NodesBetweenTimeChecks = static_cast<int>(v);
      }

      // 7. The root search, its window widened after each fail high or fail low.
      int value = 0;
      for (;;) {
        ThreadSlots[0] = root;
        for (int i = 0; i < RootMoveCount; ++i)
          if (!(RootMoves[i].status & kRootSearched)) {
            RootMoves[i].status &= 0xF7F;
            break;
          }
        value = RootSearchFunction(root, RootAlpha, RootBeta, wtm, IterationDepth);
        NoiseExceeded = root->nodes_searched > static_cast<std::uint64_t>(NoiseLevel) ? 1 : 0;
        // The abort test comes first, as an interrupted pass has no value worth widening for. A
        // value equal to either bound counts as a failure, because it is only a limit on the true
        // score.
        if (AbortSearch || TimeAbort || (RootAlpha < value && value < RootBeta)) break;
        std::uint32_t& status = RootMoves[0].status;
        if (value >= RootBeta) {
          // Each failure sets the next free mark, and the highest mark picks the step. While the
          // same move stays in front, a RootBeta of 140 goes to 240, then 440, then kInfinity. If
          // that move failed low before, alpha is lowered again too, by the step of its last fail
          // low.
          status |= !(status & kRootFailHigh1) ? kRootFailHigh1 : !(status & kRootFailHigh2) ? kRootFailHigh2 : kRootFailHigh3;
          if (status & kRootFailLow3)
            RootAlpha = -kInfinity;
          else if (status & kRootFailLow2)
            RootAlpha -= 200;
          else if (status & kRootFailLow1)
            RootAlpha -= 100;
          RootValue = RootAlpha;
          if (status & kRootFailHigh3)
            RootBeta = kInfinity;
          else if (status & kRootFailHigh2)
            RootBeta += 200;
          else
            RootBeta += 100;
          status &= 0xEFF;
          RootMoves[0].nodes = 0;
          if (NoiseExceeded) {
            PrintWindowFailure(kDisplayChanges, wtm, true, MarkIndex(status, kRootFailHigh1));
            const char* text = MoveToSan(root, root->pv[1].path[1], 1, wtm);
            Print(kDisplayChanges, "%s!                    \n", text);
            char buffer[64] = "";
            int used = 0;
            if (DisplayOptions & kDisplayMoveNumbers)
              used = std::snprintf(buffer, sizeof buffer, wtm ? " %d." : " %d. ...", MoveNumber);
            std::snprintf(buffer + used, sizeof buffer - static_cast<std::size_t>(used), " %s!", text);
            std::snprintf(KibitzText, sizeof KibitzText, "%s", buffer);
            KibitzReport(6, wtm, IterationDepth, SearchTimeUsed - SearchStartTime, value, root->nodes_searched,
                         root->counters.egtb_probes_successful, KibitzText);
          }
          continue;
        }
        // A fail low after a fail high ends the pass, so the window cannot be widened back and
        // forth without end. value is then at or below RootAlpha and still becomes the centre of
        // the next window.
        if (status & kRootFailHighBits) break;
        status |= !(status & kRootFailLow1) ? kRootFailLow1 : !(status & kRootFailLow2) ? kRootFailLow2 : kRootFailLow3;
        if (status & kRootFailLow3)
          RootAlpha = -kInfinity;
        else if (status & kRootFailLow2)
          RootAlpha -= 200;
        else
          RootAlpha -= 100;
        RootValue = RootAlpha;
        // Without this the move would count as done and not be searched again with the lower
        // alpha.
        status &= ~kRootSearched;
        RootMoves[0].nodes = 0;
        EasyMove = 0;
        if (NoiseExceeded) {
          PrintWindowFailure(kDisplayVariation, wtm, false, MarkIndex(status, kRootFailLow1));
          Print(kDisplayVariation, "%s?                    \n", MoveToSan(root, RootMoves[0].move, 1, wtm));
        }
      }

      // 8. The pass is complete: test answers, the root moves reordered by their trees, the line shown.
      if (RootAlpha < RootValue && RootValue < RootBeta) LastRootValue = RootValue;
      {
        // AvoidSolutions turns the test round: the answer is right unless the best move is on the
        // list. right_answers counts right iterations in a row, so a TestExitCount of 3 needs
        // three without a miss between them.
        int right = AvoidSolutions;
        for (int i = 0; i < SolutionCount; ++i)
          if (SolutionMoves[i] == root->pv[0].path[1]) right = AvoidSolutions ? 0 : 1;
        right_answers = right ? right_answers + 1 : 0;
      }
      SearchTimeUsed = ReadClock();
      for (bool swapped = true; swapped;) {
        swapped = false;
        // Starts at 1 because slot 0 keeps its move whatever its node count. The strict comparison
        // leaves equal counts in their order and lets the outer loop come to an end.
        for (int i = 1; i + 1 < RootMoveCount; ++i) {
          if (RootMoves[i + 1].nodes > RootMoves[i].nodes) {
            std::swap(RootMoves[i], RootMoves[i + 1]);
            swapped = true;
          }
        }
      }
      // This also wipes the fail-high and fail-low marks, so the next iteration widens from the
      // smallest step again.
      for (int i = 0; i < RootMoveCount; ++i) RootMoves[i].status = 0;
      // With 30 root moves and 9000 nodes under the first, moves among the first 16 with more than
      // 3000 nodes get kRootBigTree, and the first 7 get kRootFirstQuarter. At 1000 nodes or fewer
      // the counts are not used and no move is marked.
      if (RootMoves[0].nodes > 1000) {
        const int big = RootMoveCount < 16 ? RootMoveCount : 16;
        for (int i = 0; i < RootMoveCount; ++i) {
          if (i < big && RootMoves[i].nodes > RootMoves[0].nodes / 3) RootMoves[i].status |= kRootBigTree;
          if (i < RootMoveCount / 4) RootMoves[i].status |= kRootFirstQuarter;
        }
      }
      if (DisplayOptions & kDisplayNodes) {
        std::uint64_t total = 0;
        Print(kDisplayGeneral, "       move       nodes     R/P\n");
        for (int i = 0; i < RootMoveCount; ++i) {
          Print(kDisplayGeneral, " %10s  %10" PRIu64 "     %d %d\n", MoveToSan(root, RootMoves[i].move, 1, wtm),
                RootMoves[i].nodes, (RootMoves[i].status & kRootFirstQuarter) ? 0 : 1,
                (RootMoves[i].status & kRootBigTree) ? 0 : 1);
          total += RootMoves[i].nodes;
        }
        Print(kDisplayNodes, "      total  %10" PRIu64 "\n", total);
      }
      for (int i = 0; i < RootMoveCount; ++i) RootMoves[i].nodes = 0;
      {
        const std::uint32_t elapsed = SearchTimeUsed - SearchStartTime;
        // Times are in hundredths of a second, hence the factor: 600000 nodes in 150 give 400000
        // per second. Up to 10 the clock is too coarse to measure by (and 0 would divide by zero),
        // so a fixed speed stands in.
        NodesPerSecond = elapsed > 10 ? static_cast<int>(root->nodes_searched * 100 / elapsed) : 1000000;
      }
      if (!TimeAbort && !AbortSearch && value != kMatedAtRoot) {
        if (NoiseExceeded) {
          ShowPrincipalVariation(root, 5, wtm, SearchTimeUsed - SearchStartTime, value, &root->pv[0]);
        } else {
          pending = true;
          pending_value = value;
          pending_line = root->pv[0];
        }
      }
      // 9. The next iteration's window, then the stop rules.
      RootAlpha = RootValue = value - 40;
      RootBeta = value + 40;

      // Stops on a mate no further away than the depth just searched: at iteration 9 a value of
      // 32760, 7 below 32767, passes the limit of 32758. It must also beat LastMateScore, so a
      // mate no shorter than that one does not end the search.
      if (IterationDepth > 3 && value > kMateBound && value >= 32767 - IterationDepth && value > LastMateScore) break;
      if (SearchDepthLimit && IterationDepth >= SearchDepthLimit) break;
      if (TimeAbort || AbortSearch) break;
      if (Thinking) {
        const std::uint32_t elapsed = ReadClock() - SearchStartTime;
        if (elapsed >= static_cast<std::uint32_t>(TimeLimit)) break;
      }
      if (right_answers >= TestExitCount) break;
      // Once the root position itself is in the tablebases, deeper iterations are not needed. Only
      // the success of the probe counts; the score in s is dropped.
      if (IterationDepth > 3 && p.TotalAllPieces <= TablebasePieceLimit && SearchTablebaseLimit &&
          !TablebaseRootAllDraw) {
        int s = 0;
        if (TablebaseProbe(root, 1, wtm, &s)) break;
      }
      if (SearchNodeLimit && root->nodes_searched >= static_cast<std::uint64_t>(SearchNodeLimit)) break;
      if (IterationDepth + 1 > kMaxIteration) break;
      ++IterationDepth;
    }
  }

  // 10. The statistics, a line held back by the noise level, and the end of the search.
  SearchTimeUsed = ReadClock();
  const std::uint32_t total = SearchTimeUsed - SearchEntryTime;
  if (total > 10) NodesPerSecond = static_cast<int>(root->nodes_searched * 100 / total);
  if (!NoiseExceeded && pending) {
    NoiseExceeded = 1;
    ShowPrincipalVariation(root, 5, wtm, SearchTimeUsed - SearchStartTime, pending_value, &pending_line);
  }
  if (root->counters.evaluations == 0) root->counters.evaluations = 1;
  // A search that ran out of time still gets its statistics; one ended by AbortSearch alone, or
  // run to find a ponder move, does not.
  if (!(AbortSearch && !TimeAbort) && !FindingPonderMove) PrintStatistics(root, total);
  return FinishSearch(root);
}

}  // namespace tolvak
