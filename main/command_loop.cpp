#include "main/command_loop.h"

#include <cstdio>

#include "board/game_state.h"
#include "board/output.h"
#include "main/input.h"
#include "main/interpreter.h"
#include "main/startup.h"

namespace tolvak {

void RunCommandLoop() {
  for (;;) {
    const char* side = WhiteToMove ? "White" : "Black";
    if (!XboardMode) {
      std::printf("%s(%d): ", side, MoveNumber);
      std::fflush(stdout);
    }
    // The end of standard input, or of an "input" file that did not end with "exit", ends the program.
    if (ReadInputLine(1, CommandLine) < 0) ExitProgram(0);
    if (LogFile) {
      std::fprintf(LogFile, "%s(%d): %s\n", side, MoveNumber, CommandLine);
      std::fflush(LogFile);
    }
    if (ExecuteOption(SearchBlocks[0]) == kNoCommand) {
      // Until the game loop exists no move is played: every line that is no command is refused.
      TokenizeLine(CommandLine, CommandArgs, " \t;");
      Print(kDisplayAlways, "Illegal move: %s\n", CommandArgs[0]);
    }
  }
}

}  // namespace tolvak
