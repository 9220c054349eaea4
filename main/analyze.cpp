#include "main/analyze.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "main/game_history.h"
#include "main/input.h"
#include "main/interpreter.h"
#include "main/main_loop.h"
#include "main/tool_number.h"
#include "search/search.h"
#include "search/search_state.h"

namespace tolvak {

namespace {

void Prompt() {
  if (XboardMode) return;
  std::printf("analyze.%s(%d): ", WhiteToMove ? "White" : "Black", MoveNumber);
  std::fflush(stdout);
}

// Steps back count half-moves and replays the game to there.
void TakeBack(int count) {
  for (int i = 0; i < count; ++i) {
    if (WhiteToMove) MoveNumber -= 1;
    WhiteToMove ^= 1;
  }
  if (MoveNumber <= 0) {
    MoveNumber = 1;
    WhiteToMove = 1;
  }
  char line[32];
  std::snprintf(line, sizeof line, "reset %d", MoveNumber);
  RunCommandLine(line);
}

// Plays a legal move of the side to move into the game record and on the board.
void EnterMove(SearchBlock* root, Move move) {
  char text[16];
  std::snprintf(text, sizeof text, "%s", MoveToSan(root, move, 0, WhiteToMove));
  WriteHistorySlot(HistoryFile, HistorySlotIndex(MoveNumber, WhiteToMove), text);
  Print(kDisplayGeneral, WhiteToMove ? "White(%d): " : "Black(%d): ", MoveNumber);
  Print(kDisplayGeneral, "%s\n", text);
  Speak(text);
  MakeGameMove(root, move, WhiteToMove);
  DisplayPosition = root->pos;
  LastMateScore = 0;
  if (LogFile) DisplayBoard(LogFile, root->pos);
  WhiteToMove ^= 1;
  if (WhiteToMove) MoveNumber += 1;
}

}  // namespace

void AnalyzeMode() {
  SearchBlock* root = SearchBlocks[0];
  AnalyzeModeActive = 1;
  const int saved_swindle = SwindleMode;
  SwindleMode = 0;
  ponder_move = 0;
  if (!XboardMode) DisplayOptions |= kDisplayTime | kDisplayChanges | kDisplayVariation;
  std::printf("Analyze Mode: type \"exit\" to terminate.\n");
  std::fflush(stdout);
  static char words[kMaxArgs][kArgSize];
  for (;;) {
    Pondering = 1;
    LastPV.pathl = 0;
    LastPV.pathd = 0;
    InputStatus = 0;
    root->position_state[1] = root->position_state[0];
    IterativeDeepening(WhiteToMove, 1, 0);
    Pondering = 0;
    if (BookMovePlayed) MovesOutOfBook = 0;
    Prompt();
    int count;
    if (InputStatus != 0) {
      // The line that stopped the search is still in CommandLine.
      count = TokenizeLine(CommandLine, words, " \t;");
    } else {
      for (;;) {
        if (ReadInputLine(1, CommandLine) < 0) goto done;
        count = TokenizeLine(CommandLine, words, " \t;");
        Print(kDisplayGeneral, "%s\n", CommandLine);
        if (!std::strstr(words[0], "timeleft")) break;
        Prompt();
      }
    }
    if (std::strcmp(words[0], "exit") == 0) break;
    // An empty line is no abbreviation of "back": it would take a move back at every return key.
    if (count > 0 && MatchKeyword("back", words[0])) {
      int n = 1;
      if (count > 1 && !ReadToolNumber(words[1], INT_MIN, INT_MAX, &n)) n = 0;
      TakeBack(n > 0 ? n : 0);
      DisplayPosition = root->pos;
      continue;
    }
    // The move text as split here: the interpreter's own split also cuts at '=' and '/'.
    char first[kArgSize];
    std::snprintf(first, sizeof first, "%s", words[0]);
    if (ExecuteOption(root) != kNoCommand) {
      DisplayPosition = root->pos;
      continue;
    }
    Move move = count > 0 ? SanToMove(root, first, 0, WhiteToMove, 1, 0) : 0;
    if (move) {
      EnterMove(root, move);
      continue;
    }
    Pondering = 0;
    if (ExecuteOption(root) == kNoCommand) {
      std::printf("illegal move: %s\n", CommandLine);
      std::fflush(stdout);
    }
    Pondering = 1;
    DisplayPosition = root->pos;
  }
done:
  AnalyzeModeActive = 0;
  std::printf("analyze complete.\n");
  std::fflush(stdout);
  Pondering = 0;
  SwindleMode = saved_swindle;
}

int CommandAnalyze(SearchBlock*) {
  if (Thinking || Pondering) return kRefused;
  // No analysis inside an analysis: the line is taken as done and the running one goes on.
  if (AnalyzeModeActive) return kDone;
  AnalyzeMode();
  return kDone;
}

}  // namespace tolvak
