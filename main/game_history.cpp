#include "main/game_history.h"

#include <cstring>

#include "board/game_state.h"

namespace tolvak {

void WriteHistorySlot(std::FILE* file, int slot, const char* text) {
  if (!file || slot < 0) return;
  char cut[10];
  std::snprintf(cut, sizeof cut, "%s", text);  // a longer text would spill into the next slot
  std::fseek(file, static_cast<long>(slot) * kHistorySlotSize, SEEK_SET);
  std::fprintf(file, "%9s\n", cut);
  std::fflush(file);
}

bool ReadHistorySlot(std::FILE* file, int slot, char* word, std::size_t size) {
  if (size) word[0] = '\0';
  if (!file || slot < 0 || size == 0) return false;
  char raw[kHistorySlotSize + 1] = {};
  // A read after a write needs a positioning call in between; fseek is one.
  if (std::fseek(file, static_cast<long>(slot) * kHistorySlotSize, SEEK_SET) != 0) return false;
  std::size_t got = std::fread(raw, 1, kHistorySlotSize, file);
  std::fseek(file, 0, SEEK_CUR);
  std::size_t i = 0, n = 0;
  while (i < got && raw[i] == ' ') ++i;
  while (i < got && raw[i] != ' ' && raw[i] != '\n' && raw[i] != '\0' && n + 1 < size) word[n++] = raw[i++];
  word[n] = '\0';
  return n > 0;
}

void PassMove() {
  int k = 2 * MoveNumber - WhiteToMove;  // current slot + 1
  if (k > 1 && HistoryFile) {
    char word[16];
    if (ReadHistorySlot(HistoryFile, k - 2, word, sizeof word) && std::strcmp(word, "pass") == 0) {
      // Undo that pass: the side that passed is to move again, at the move number it passed at.
      WhiteToMove ^= 1;
      if (!WhiteToMove) MoveNumber -= 1;
      return;
    }
  }
  WriteHistorySlot(HistoryFile, k - 1, "pass");
  WhiteToMove ^= 1;
  if (WhiteToMove) MoveNumber += 1;
}

}  // namespace tolvak
