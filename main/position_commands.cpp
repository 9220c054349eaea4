#include "main/position_commands.h"

#include <cstdio>
#include <cstring>

#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "board/setup.h"
#include "main/game_history.h"
#include "main/interpreter.h"
#include "main/smp_commands.h"

namespace tolvak {

namespace {

// Splits the command line again without "/", so that a placement or a path stays one word.
void SplitKeepingSlashes() { CommandArgCount = TokenizeLine(CommandLine, CommandArgs, " \t;="); }

// Sets the position up from the words CommandArgs[first] on; a position with Black to move gets a pass
// for White in the history, and the result becomes the game's stored start position.
int SetUpFromWords(SearchBlock* block, int first) {
  const char* fields[kMaxArgs];
  int count = CommandArgCount - first;
  if (count < 0) count = 0;
  for (int i = 0; i < count; ++i) fields[i] = CommandArgs[first + i];
  SetPositionFromFEN(block, count, fields, 0);
  MoveNumber = 1;
  if (!WhiteToMove) {
    WhiteToMove = 1;
    PassMove();
  }
  ForgetLastSearch();
  GameOver = 0;
  RunCommandLine("savepos *");
  return kDone;
}

}  // namespace

int CommandSetboard(SearchBlock* block) {
  if (Busy()) return kRefused;
  SplitKeepingSlashes();
  if (CommandArgCount < 3) {
    Say("usage:  setboard <fen>\n");
    return kDone;
  }
  return SetUpFromWords(block, 1);
}

int SetUpFromBareFenLine(SearchBlock* block) {
  if (Busy()) return kRefused;
  SplitKeepingSlashes();
  return SetUpFromWords(block, 0);
}

int CommandFlip(SearchBlock* block) {
  if (Busy()) return kRefused;
  FlipPosition(block);
  return kDone;
}

int CommandFlop(SearchBlock* block) {
  if (Busy()) return kRefused;
  FlopPosition(block);
  return kDone;
}

int CommandOutput(SearchBlock*) {
  if (CommandArgCount < 2) {
    Say("usage:  output long|short\n");
    return kDone;
  }
  if (HelpersSearching()) return kRefused;
  if (std::strcmp(CommandArgs[1], "long") == 0) {
    LongOutput = 1;
  } else if (std::strcmp(CommandArgs[1], "short") == 0) {
    LongOutput = 0;
  } else {
    Say("usage:  output long|short\n");
  }
  if (LongOutput)
    Print(kDisplayGeneral, "output moves in long algebraic format\n");
  else
    Print(kDisplayGeneral, "output moves in short algebraic format\n");
  return kDone;
}

int CommandSavepos(SearchBlock* block) {
  // A file name may be a path: "savepos games/pos.txt" must not write to "games".
  SplitKeepingSlashes();
  char fields[128];
  PositionFields(block, WhiteToMove, fields, sizeof fields);
  if (CommandArgCount >= 2 && std::strcmp(CommandArgs[1], "*") == 0) {
    std::snprintf(InitialPositionText, sizeof InitialPositionText, "%s", fields);
    return kDone;
  }
  std::FILE* out = stdout;
  if (CommandArgCount >= 2) {
    out = std::fopen(CommandArgs[1], "w");
    if (!out) {
      std::printf("unable to open %s for write.\n", CommandArgs[1]);
      std::fflush(stdout);
      return kDone;
    }
  }
  std::fprintf(out, "setboard %s\n", fields);
  if (out != stdout) {
    std::fprintf(out, "exit\n");
    std::fclose(out);
  }
  Say("FEN save complete.\n");
  return kDone;
}

}  // namespace tolvak
