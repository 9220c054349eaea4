// Time allocation before a search, the stop test at every time check, and the clock bookkeeping after a
// move. All times are centiseconds.
#include "search/time_control.h"

#include <cmath>
#include <cstdio>

#include "board/game_state.h"
#include "board/output.h"
#include "platform/spin_lock.h"

namespace tolvak {

void AllocateSearchTime(SearchBlock* block, int search_kind) {
  const int side = RootWhiteToMove;
  const int remaining = RemainingTime[side];
  const int mtc = MovesToTimeControl[side];
  const int ops = OperatorTime * mtc;
  int mat = block->pos.piece_count[0][0] + block->pos.piece_count[1][0];
  if (mat > 63) mat = 63;
  int target;
  int surplus = 0;
  if (SuddenDeathMode == 1) {
    if (TimeIncrement) {
      const int n = MovesLeftTable[mat] + (PonderingEnabled ? -4 : 2);
      target = (remaining - ops) / n + TimeIncrement;
      if (remaining < TimeIncrement + 500) target = TimeIncrement;
      if (remaining < TimeIncrement + 250) target = TimeIncrement / 2;
    } else {
      const int n = MovesLeftTable[mat] + (PonderingEnabled ? 2 : 8);
      target = remaining / n;
    }
    if (remaining - target < 50) target = remaining - 50 > 5 ? remaining - 50 : 5;
  } else {
    const int share = MoveNumber <= PrimaryMoves ? (PrimaryTime - ops) / PrimaryMoves
                                                 : (SecondaryTime - ops) / SecondaryMoves;
    surplus = remaining - mtc * share - ops;
    if (surplus < 0) surplus = 0;
    // A control of 0 moves ("settc" allows it) divides by 1.
    const int fair = (remaining + mtc * TimeIncrement - ops) / (mtc > 0 ? mtc : 1);
    const int cap = surplus >= TimeSurplusThreshold ? 2 * share : share;
    target = fair < cap ? fair : cap;
  }
  if (TimeIncrement > 200 && MovesOutOfBook < 2) target = static_cast<int>(std::lround(target * 1.2));
  if (target <= 0) target = 5;
  {
    int hard = remaining / 2;
    if (6 * target < hard) hard = 6 * target;
    const int third = surplus / 2 + (remaining - ops) / 4 + target;
    if (third < hard) hard = third;
    AbsoluteTimeLimit = hard;
  }
  if (UsagePercent) target = static_cast<int>(std::lround(target * (1.0 + UsagePercent / 100.0)));
  int extra = 0;
  if (TimebookFactor && MovesOutOfBook < TimebookSpan) {
    // 64-bit: factor and span can push the product past 2^31.
    extra = static_cast<int>((static_cast<std::int64_t>(target) * TimebookFactor *
                              (TimebookSpan - MovesOutOfBook + 1) / TimebookSpan) /
                             100);
    target += extra;
  }
  TimeLimit = target;
  if (!TournamentMode && !ComputerOpponent) {
    const int opponent = RemainingTime[side ^ 1];
    for (int i = 0; i < 6; ++i) {
      if (remaining * BehindOnTimeRatios[i] < opponent) {
        TimeLimit = target / BehindOnTimeDivisors[i];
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
  if (SuddenDeathMode == 0 && !SearchTimeLimit) {
    const int cap = 3 * PrimaryTime / PrimaryMoves;
    if (cap < TimeLimit) TimeLimit = cap;
  }
  if (search_kind != 2) {
    if (SuddenDeathMode == 0)
      Print(kDisplayGeneral, "              time surplus %s  ", FormatTime(static_cast<std::uint32_t>(surplus)));
    else
      Print(kDisplayGeneral, "              ");
    Print(kDisplayGeneral, "time limit %s", FormatElapsedTime(static_cast<std::uint32_t>(TimeLimit)));
    Print(kDisplayGeneral, " (+%s)", FormatElapsedTime(static_cast<std::uint32_t>(extra)));
    Print(kDisplayGeneral, " (%s)", FormatElapsedTime(static_cast<std::uint32_t>(AbsoluteTimeLimit)));
    if (UsagePercent) {
      Print(kDisplayGeneral, "/");
      Print(kDisplayGeneral, "(%d)", UsagePercent);
    }
    if (EasyMove) Print(kDisplayGeneral, " [easy move]");
    Print(kDisplayGeneral, "\n");
  }
  if (TimeLimit <= 1) {
    TimeLimit = 1;
    UsagePercent = 0;
  }
}

int ShouldStopSearch(SearchBlock* block, int busy_result) {
  // Until a root move is complete the caller would find no move at all.
  if (!FirstRootMoveDone) return 0;
  const std::uint32_t elapsed = ReadClock() - SearchStartTime;
  int searched = 0;
  for (int i = 0; i < RootMoveCount; ++i) searched += (RootMoves[i].status & kRootSearched) != 0;
  if (SearchNodeLimit && block->nodes_searched >= static_cast<std::uint64_t>(SearchNodeLimit)) return 1;
  if (RootMoveCount == 1 && IterationDepth > 4 && !BookSearchRestricted && !AnnotateActive && !Pondering) return 1;
  if (searched == 1) busy_result = 1;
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
    NextStatusLineTime = static_cast<int>((elapsed / 1500) * 1500 + 1500);
    std::fflush(stdout);
    ReleaseSpinLock(OutputLock);
  }
  if (Pondering || AnalyzeModeActive) return 0;
  if (elapsed > static_cast<std::uint32_t>(AbsoluteTimeLimit)) return 1;
  if (EasyMove && !SearchTimeLimit && elapsed >= static_cast<std::uint32_t>(TimeLimit) * 36 / 100) return 1;
  if (elapsed < static_cast<std::uint32_t>(TimeLimit)) return 0;
  if (SearchTimeLimit) return 1;
  const bool first_failed_low = (RootMoves[0].status & kRootFailLowBits) != 0;
  if (RootValue == RootAlpha && !first_failed_low && searched == 1) return 1;
  if (RootValue >= LastRootValue && !first_failed_low) return busy_result;
  const std::uint32_t remaining = static_cast<std::uint32_t>(RemainingTime[RootWhiteToMove]);
  return elapsed > 6 * static_cast<std::uint32_t>(TimeLimit) || elapsed + 300 > remaining ? 1 : 0;
}

void AccountTimeControl(int used, int side) {
  if (used > RemainingTime[side]) used = RemainingTime[side];
  RemainingTime[side] -= used;
  if (--MovesToTimeControl[side] == 0) {
    if (SuddenDeathMode == 2) SuddenDeathMode = 1;
    MovesToTimeControl[side] = SecondaryMoves;
    RemainingTime[side] += SecondaryTime;
    Print(kDisplayAlways, "time control reached (%s)\n", side ? "white" : "black");
  }
  RemainingTime[side] += TimeIncrement;
}

}  // namespace tolvak
