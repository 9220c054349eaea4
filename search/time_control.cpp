// Time allocation before a search, the stop test at every time check, and the clock bookkeeping after a
// move. All times are centiseconds.
#include "search/time_control.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "board/game_state.h"
#include "board/output.h"
#include "platform/spin_lock.h"

namespace tolvak {

namespace {

// Holds the value at the int limits, where a plain cast would change a huge clock into an
// unrelated number.
int ClampToInt(std::int64_t value) {
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// A move count of 0 or less divides as 1.
std::int64_t Divisor(int moves) { return moves > 0 ? moves : 1; }

}  // namespace

// Works out a target from the clock, then the hard limit from that target. Usage, timebook and
// being behind on time change only TimeLimit afterwards; a fixed time per move and the short
// searches set both limits.
void AllocateSearchTime(SearchBlock* block, int search_kind) {
  // 64 bits: clocks, move counts and the operator's reserve can each be near the int range.
  const int side = RootWhiteToMove;
  const std::int64_t remaining = RemainingTime[side];
  const std::int64_t mtc = MovesToTimeControl[side];
  const std::int64_t ops = static_cast<std::int64_t>(OperatorTime) * mtc;
  // The cap keeps the index inside the 64 entries of MovesLeftTable.
  int mat = block->pos.piece_count[0][0] + block->pos.piece_count[1][0];
  if (mat > 63) mat = 63;
  std::int64_t target;
  std::int64_t surplus = 0;
  if (SuddenDeathMode == 1) {
    if (TimeIncrement) {
      // The table's smallest entry is 18, so the divisor is at least 14. Full material while
      // pondering gives 32 - 4 = 28: 60000 left with an increment of 200 makes 2142 + 200 = 2342.
      const int n = MovesLeftTable[mat] + (PonderingEnabled ? -4 : 2);
      target = (remaining - ops) / n + TimeIncrement;
      // Near the end of the clock only the increment is spent, then half of it. With an increment
      // of 100, 400 left gives 100 and 300 left gives 50.
      if (remaining < TimeIncrement + 500LL) target = TimeIncrement;
      if (remaining < TimeIncrement + 250LL) target = TimeIncrement / 2;
    } else {
      const int n = MovesLeftTable[mat] + (PonderingEnabled ? 2 : 8);
      target = remaining / n;
    }
    // Tries to leave 50 on the clock, but never goes below a target of 5.
    if (remaining - target < 50) target = remaining - 50 > 5 ? remaining - 50 : 5;
  } else {
    const std::int64_t share = MoveNumber <= PrimaryMoves ? (PrimaryTime - ops) / Divisor(PrimaryMoves)
                                                          : (SecondaryTime - ops) / Divisor(SecondaryMoves);
    // Surplus is what the clock holds beyond the share of each move left. With 180000 for 60 moves
    // the share is 3000, so 130000 left for 40 moves is a surplus of 10000.
    surplus = remaining - mtc * share - ops;
    if (surplus < 0) surplus = 0;
    // A control of 0 moves ("settc" allows it) divides by 1.
    const std::int64_t fair = (remaining + mtc * TimeIncrement - ops) / Divisor(static_cast<int>(mtc));
    // Surplus is never negative here, so a threshold of 0 always allows the double share. In the
    // example above the cap is 6000 and the fair part 3250, which becomes the target.
    const std::int64_t cap = surplus >= TimeSurplusThreshold ? 2 * share : share;
    target = fair < cap ? fair : cap;
  }
  if (TimeIncrement > 200 && MovesOutOfBook < 2) target = std::llround(static_cast<double>(target) * 1.2);
  if (target <= 0) target = 5;
  {
    // The smallest of three bounds wins. For that target of 3250 they are 65000, 19500 and 40750,
    // so the hard limit is 19500.
    std::int64_t hard = remaining / 2;
    if (6 * target < hard) hard = 6 * target;
    const std::int64_t third = surplus / 2 + (remaining - ops) / 4 + target;
    if (third < hard) hard = third;
    AbsoluteTimeLimit = ClampToInt(hard);
  }
  if (UsagePercent) target = std::llround(static_cast<double>(target) * (1.0 + UsagePercent / 100.0));
  std::int64_t extra = 0;
  if (TimebookFactor && MovesOutOfBook < TimebookSpan) {
    // The bonus shrinks with each move out of book: at factor 100 and span 10, a target of 3000
    // gains 3300 at first and 600 on the last move of the span.
    extra = (target * TimebookFactor * (TimebookSpan - MovesOutOfBook + 1) / TimebookSpan) / 100;
    target += extra;
  }
  TimeLimit = ClampToInt(target);
  if (!TournamentMode && !ComputerOpponent) {
    const std::int64_t opponent = RemainingTime[side ^ 1];
    // The ratios fall, so the first match is the largest deficit. With 1000 against 9000, 8.0
    // matches and the target is divided by 24.
    for (int i = 0; i < 6; ++i) {
      if (remaining * BehindOnTimeRatios[i] < opponent) {
        TimeLimit = ClampToInt(target / BehindOnTimeDivisors[i]);
        Print(kDisplayGeneral, "Tolvak is behind %4.1f on time, reducing by 1/%d.\n", BehindOnTimeRatios[i],
              BehindOnTimeDivisors[i]);
        break;
      }
    }
    if (!TimeIncrement && remaining < opponent && remaining < 3000) {
      TimeLimit /= 2;
      if (remaining < 2000) TimeLimit /= 2;
      if (remaining < 1000) TimeLimit = 1;
    }
  }
  if (SearchTimeLimit) TimeLimit = AbsoluteTimeLimit = SearchTimeLimit;
  if (search_kind == 2 || BookSearchRestricted) {
    TimeLimit /= 10;
    AbsoluteTimeLimit = 3 * TimeLimit;
  }
  // Caps the target at three average moves of the first control, 9000 for 180000 in 60 moves;
  // AbsoluteTimeLimit stays as it is.
  if (SuddenDeathMode == 0 && !SearchTimeLimit) {
    const std::int64_t cap = 3LL * PrimaryTime / Divisor(PrimaryMoves);
    if (cap < TimeLimit) TimeLimit = static_cast<int>(cap);
  }
  if (search_kind != 2) {
    if (SuddenDeathMode == 0)
      Print(kDisplayGeneral, "              time surplus %s  ", FormatTime(static_cast<std::uint32_t>(ClampToInt(surplus))));
    else
      Print(kDisplayGeneral, "              ");
    Print(kDisplayGeneral, "time limit %s", FormatElapsedTime(static_cast<std::uint32_t>(TimeLimit)));
    Print(kDisplayGeneral, " (+%s)", FormatElapsedTime(static_cast<std::uint32_t>(ClampToInt(extra))));
    Print(kDisplayGeneral, " (%s)", FormatElapsedTime(static_cast<std::uint32_t>(AbsoluteTimeLimit)));
    if (UsagePercent) {
      Print(kDisplayGeneral, "/");
      Print(kDisplayGeneral, "(%d)", UsagePercent);
    }
    if (EasyMove) Print(kDisplayGeneral, " [easy move]");
    Print(kDisplayGeneral, "\n");
  }
  // The divisions above can reach 0, as 5 / 10 does. UsagePercent then stays 0 for later searches
  // until it is set again.
  if (TimeLimit <= 1) {
    TimeLimit = 1;
    UsagePercent = 0;
  }
}

// The order of the tests matters: the node limit and the single-reply stop hold even while the
// clock is ignored, and the hard limit comes before the tests that may grant more time.
int ShouldStopSearch(SearchBlock* block, int busy_result) {
  const std::uint32_t elapsed = ReadClock() - SearchStartTime;
  int searched = 0;
  for (int i = 0; i < RootMoveCount; ++i) searched += (RootMoves[i].status & kRootSearched) != 0;
  // A node limit below the cost of the root list would stop the search before it has any move; the clocks
  // apply from the start.
  if (SearchNodeLimit && FirstRootMoveDone && block->nodes_searched >= static_cast<std::uint64_t>(SearchNodeLimit))
    return 1;
  if (RootMoveCount == 1 && IterationDepth > 4 && !BookSearchRestricted && !AnnotateActive && !Pondering) return 1;
  // With just one root move finished in this pass, passing the target may stop the search inside
  // the tree too.
  if (searched == 1) busy_result = 1;
  // The first two iterations are exempt from every clock test below, the hard limit included.
  if (IterationDepth <= 2) return 0;
  if (block->nodes_searched > static_cast<std::uint64_t>(NoiseLevel) && (DisplayOptions & kDisplayMoves) &&
      elapsed > static_cast<std::uint32_t>(NextStatusLineTime)) {
    AcquireSpinLock(OutputLock);
    std::printf(Pondering ? "               %2i   %s%7s?  " : "               %2i   %s%7s*  ", IterationDepth,
                FormatTime(elapsed), block->remaining_text);
    if ((DisplayOptions & 0x060) == 0x060) {
      std::printf("%d. ", MoveNumber);
      if (!RootWhiteToMove) std::printf("... ");
    }
    std::printf("%s(%snps)             \r", block->root_move_text,
                FormatCount(static_cast<std::uint64_t>(NodesPerSecond)));
    // Rounds up to the next multiple of 1500, so 3200 elapsed sets 4500.
    NextStatusLineTime = static_cast<int>((elapsed / 1500) * 1500 + 1500);
    std::fflush(stdout);
    ReleaseSpinLock(OutputLock);
  }
  if (Pondering || AnalyzeModeActive) return 0;
  if (elapsed > static_cast<std::uint32_t>(AbsoluteTimeLimit)) return 1;
  // An easy move stops at 36 percent of the target, 360 for a limit of 1000.
  if (EasyMove && !SearchTimeLimit && elapsed >= static_cast<std::uint32_t>(TimeLimit) * 36 / 100) return 1;
  if (elapsed < static_cast<std::uint32_t>(TimeLimit)) return 0;
  if (SearchTimeLimit) return 1;
  const bool first_failed_low = (RootMoves[0].status & kRootFailLowBits) != 0;
  if (RootValue == RootAlpha && !first_failed_low && searched == 1) return 1;
  // A value that has held up leaves the answer to the caller. After a drop or a fail low of the
  // first move, the search goes on up to six targets or until under 300 remain on the clock.
  if (RootValue >= LastRootValue && !first_failed_low) return busy_result;
  const std::uint32_t remaining = static_cast<std::uint32_t>(RemainingTime[RootWhiteToMove]);
  return elapsed > 6 * static_cast<std::uint32_t>(TimeLimit) || elapsed + 300 > remaining ? 1 : 0;
}

// Time used beyond the clock counts as the whole clock, so the subtraction cannot go below 0.
void AccountTimeControl(int used, int side) {
  if (used > RemainingTime[side]) used = RemainingTime[side];
  // The sums in 64 bits, held at the int range: a huge clock plus its increment stays huge.
  std::int64_t clock = static_cast<std::int64_t>(RemainingTime[side]) - used;
  // The last move of a control adds the secondary time to what is left; in mode 2 it also switches
  // to sudden death.
  if (--MovesToTimeControl[side] == 0) {
    if (SuddenDeathMode == 2) SuddenDeathMode = 1;
    MovesToTimeControl[side] = SecondaryMoves;
    clock += SecondaryTime;
    Print(kDisplayAlways, "time control reached (%s)\n", side ? "white" : "black");
  }
  RemainingTime[side] = ClampToInt(clock + TimeIncrement);
}

}  // namespace tolvak
