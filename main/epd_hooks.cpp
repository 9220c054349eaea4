// What the EPD glue asks of the game room: the help's pauses through the program's own input reader,
// and the slots of the game-history file.
#include "board/game_state.h"
#include "epd/glue.h"
#include "main/game_history.h"
#include "main/input.h"
#include "platform/input.h"

namespace tolvak {

void EGHostPause() {
  // Only a person at a terminal reads the pages; a front end or a command file must not lose a line.
  if (XboardMode || !InputIsStandard() || !DescriptorIsTerminal(0)) return;
  std::fflush(stdout);
  char line[kPendingInputSize];
  ReadInputLine(1, line);
}

bool EGReadHostHistorySlot(int slot, char* word, std::size_t size) {
  return ReadHistorySlot(HistoryFile, slot, word, size);
}

void EGWriteHostHistorySlot(int slot, const char* text) { WriteHistorySlot(HistoryFile, slot, text); }

}  // namespace tolvak
