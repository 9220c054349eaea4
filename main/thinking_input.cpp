/*
 * Handles lines that arrive in mid-search. A few words are answered here; the rest go to
 * ExecuteOption, whose result decides whether the search goes on. What is no command may, while
 * pondering, be the opponent's move. InputStatus tells the outcome: 1 for a ponder hit, where the
 * search runs on, and 2 for a stop with the line left in CommandLine.
 */
#include "main/thinking_input.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "main/clock_commands.h"
#include "main/input.h"
#include "main/interpreter.h"
#include "main/main_loop.h"
#include "main/startup.h"
#include "search/ponder.h"
#include "search/search.h"
#include "search/search_output.h"
#include "search/search_state.h"

namespace tolvak {

namespace {

void FlushLog() {
  if (LogFile) std::fflush(LogFile);
}

// Compares only the bits under kMoveMask, so moves that differ elsewhere still match.
bool SameMove(Move a, Move b) { return (a & kMoveMask) == (b & kMoveMask); }

void StopSearchForLine() {
  AbortSearch = 1;
  InputStatus = 2;
}

}  // namespace

void ProcessInputWhileThinking(SearchBlock* block, int ply) {
  // Returns before reading, so the line stays waiting for a later call.
  if (FindingPonderMove) {
    AbortSearch = 1;
    return;
  }
  for (;;) {
    if (ReadInputLine(0, CommandLine) <= 0) {
      // The input has ended: a search without a time limit would wait for a line for ever.
      if ((Pondering || AnalyzeModeActive) && InputEnded()) {
        SetCommandLine("end");
        StopSearchForLine();
      }
      break;
    }
    int count = TokenizeLine(CommandLine, CommandArgs, " \t;");
    if (count == 0) {
      Print(kDisplayGeneral, "ok.\n");
      break;
    }
    bool status = std::strcmp(CommandArgs[0], ".") == 0;
    if (!status) {
      int n = WhiteToMove ? MoveNumber : MoveNumber - 1;
      // The typist is the opponent of the root side, so White at the root prints "Black".
      Print(kDisplayGeneral, RootWhiteToMove ? "Black(%d): %s\n" : "White(%d): %s\n", n, CommandLine);
    }
    if (status) {
      std::uint32_t elapsed = ReadClock() - SearchStartTime;
      if (XboardMode) {
        int unsearched = 0;
        for (int i = 0; i < RootMoveCount; ++i) unsearched += !(RootMoves[i].status & kRootFirstQuarter);
        std::printf("stat01: %d %" PRIu64 " %d %d %d\n", static_cast<int>(elapsed), static_cast<std::uint64_t>(block->nodes_searched),
                    IterationDepth, unsearched, RootMoveCount);
        std::fflush(stdout);
        break;
      }
      std::printf("time:%s ", FormatTime(elapsed));
      std::printf("nodes:%" PRIu64 "\n", static_cast<std::uint64_t>(block->nodes_searched));
      std::fflush(stdout);
      PrintSearchTreeProgress(block, 1, 0, ply);
      continue;
    }
    if (std::strcmp(CommandArgs[0], "mn") == 0) {
      if (count == 2) {
        MoveNumber = WordToInt(CommandArgs[1]);
        Print(kDisplayGeneral, "move number set to %d\n", MoveNumber);
      }
      continue;
    }
    if (std::strcmp(CommandArgs[0], "?") == 0) {
      if (Thinking) {
        TimeAbort = 1;
        AbortSearch = 1;
      }
      continue;
    }
    // The ponder search has already counted the predicted move of Black.
    bool adjust = !WhiteToMove && !AnalyzeModeActive;
    // The flag is taken before the command runs, because the command may change the side to move;
    // both corrections must apply or neither.
    if (adjust) MoveNumber -= 1;
    int r = ExecuteOption(block);
    if (adjust) MoveNumber += 1;
    // The order matters: a refused command is only reported while thinking, but during pondering
    // it stops the search so that the main loop can run it.
    if (r == kRefused && Thinking) {
      Print(kDisplayGeneral, "command not legal now.\n");
      continue;
    }
    if (r == kRefused || r == kRestart) {
      StopSearchForLine();
      break;
    }
    if (r == kDone) continue;
    // Comes before the kStartSearch test, so in analysis that result stops the search too.
    if (AnalyzeModeActive) {
      StopSearchForLine();
      break;
    }
    if (r == kStartSearch) continue;
    // No command: during a ponder search the opponent's move, else a mistake.
    TokenizeLine(CommandLine, CommandArgs, " \t;");
    if (!Pondering) {
      Print(kDisplayAlways, "unrecognized/illegal command: %s\n", CommandArgs[0]);
      continue;
    }
    char word[kArgSize];
    // Kept for the messages below, since SanToMove gets the argument through a writable pointer.
    std::snprintf(word, sizeof word, "%s", CommandArgs[0]);
    Move move = SanToMove(block, CommandArgs[0], 0, RootWhiteToMove ^ 1, 1, 1);
    if (move && SameMove(move, ponder_move)) {
      PredictedMoves += 1;
      InputStatus = 1;
      // The running search becomes the real one without a restart. Both start times move to now,
      // so time spent pondering is not counted.
      PonderHitMade = 1;
      Pondering = 0;
      Thinking = 1;
      InputTime = ReadClock();
      SearchBeginTime = SearchStartTime = InputTime;
      Print(kDisplayGeneral, "predicted move made.\n");
      continue;
    }
    // Another legal move makes the pondered line useless; it stays in CommandLine to be played.
    if (move) {
      StopSearchForLine();
      break;
    }
    if (std::strcmp(word, "SP") == 0) {
      AbortSearch = 1;
      break;
    }
    Print(kDisplayAlways, "Illegal move: %s\n", word);
  }
  FlushLog();
}

void InstallSearchHooks() {
  SearchInputPending = InputPending;
  // The search passes only a ply, so the root block is supplied here.
  SearchProcessInput = [](int ply) { ProcessInputWhileThinking(SearchBlocks[0], ply); };
  SearchExitProgram = ExitProgram;
}

}  // namespace tolvak
