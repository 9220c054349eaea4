// The glue's tag and PGN commands: the tags of the glue's game, the SAN move list of the engine's
// position, and the engine's game exported as PGN through a replay of its game-history file.
#include <cstdio>
#include <cstring>
#include <string>

#include "board/game_state.h"
#include "epd/glue.h"
#include "epd/kit_pgn.h"
#include "epd/kit_san.h"
#include "epd/link.h"

namespace tolvak {

namespace {

constexpr int kMoveListWidth = 80;

// The tag number of name, or -1 after the roster listing.
int16 RosterTagIndex(const char* name) {
  int16 index = EPDPGNTagIndex(name);
  if (index >= 0) return index;
  EGPrint("Unknown tag name; available tag names are:");
  for (int i = 0; i < kEPDTagCount; ++i) {
    EGPrint("   ");
    EGPrint(EPDPGNTagName(i));
  }
  EGPrint("\n");
  return -1;
}

int16 WritePGNFile(const char* mode) {
  if (!EGCheckParameterCount(1)) return 0;
  char* text = EGGameToPGN();
  if (!text) return 0;
  int16 result = 0;
  if (std::FILE* file = std::fopen(EPDTokenChainItem(1), mode)) {
    std::fputs(text, file);
    std::fclose(file);
    result = 1;
  }
  EPDMemoryRelease(text);
  return result;
}

}  // namespace

int16 EGProcessSTPV() {
  if (!EGCheckParameterCount(2)) return 0;
  int16 index = RosterTagIndex(EPDTokenChainItem(1));
  if (index < 0) return 0;
  std::string value = EPDTokenChainItem(2);
  for (char& c : value)
    if (c == '_') c = ' ';
  EPDPGNSetTag(EGCurrentGame, index, value.c_str());
  return 1;
}

int16 EGProcessDTPV() {
  if (!EGCheckParameterCount(1)) return 0;
  const char* name = EPDTokenChainItem(1);
  int16 index = RosterTagIndex(name);
  if (index < 0) return 0;
  // A long value is cut so that the line still closes inside the buffer.
  const int room = kEGOutputBufferSize - static_cast<int>(std::strlen(name)) - 7;
  EGPrintFormatted("[%s \"%.*s\"]\n", name, room > 0 ? room : 0, EPDPGNGetTag(EGCurrentGame, index));
  return 1;
}

int16 EGProcessDSTR() {
  if (!EGCheckParameterCount(0)) return 0;
  char* text = EPDPGNTagSection(EGCurrentGame);
  EGPrint(text);
  EPDMemoryRelease(text);
  return 1;
}

int16 EGProcessDSML() {
  if (!EGCheckParameterCount(0)) return 0;
  EGGetHostPosition();
  // The kit's generator needs one king of each colour.
  if (!EPDIsLegal()) return 0;
  EPDGenerateMoves();
  const int count = EPDFetchMoveCount();
  if (count <= 0) {
    EGPrintLine("No moves are available.");
    return 1;
  }
  if (count == 1)
    EGPrintLine("There is 1 move available.");
  else
    EGPrintFormatted("There are %hd moves available.\n", static_cast<short>(count));
  EPDSortMovesBySAN();
  int column = 0;
  char san[kEPDSANSize];
  for (int i = 0; i < count; ++i) {
    EPDSANEncode(EPDFetchMove(i), san);
    const int length = static_cast<int>(std::strlen(san));
    if (column + length + 1 < kMoveListWidth) {
      EGPrintFormatted(" %s", san);
      column += length + 1;
    } else {
      EGPrint("\n");
      EGPrint(san);
      column = length;
    }
  }
  if (column > 0) EGPrint("\n");
  return 1;
}

int16 EGProcessDPGN() {
  if (!EGCheckParameterCount(0)) return 0;
  char* text = EGGameToPGN();
  if (!text) return 0;
  EGPrint(text);
  EPDMemoryRelease(text);
  return 1;
}

int16 EGProcessSPGN() { return WritePGNFile("w"); }

int16 EGProcessAPGN() { return WritePGNFile("a"); }

char* EGGameToPGN() {
  EPDResetPosition();
  bool ok = HistoryFile != nullptr;
  EPDGame* game = EPDGameCreate();
  if (EGCurrentGame) {
    for (int i = 0; i < kEPDTagCount; ++i) EPDPGNSetTag(game, i, EPDPGNGetTag(EGCurrentGame, i));
    EPDPGNSetResult(game, EPDPGNGetResult(EGCurrentGame));
  }
  // Exactly the half-moves of the current game: slots past it hold taken-back moves or an earlier game.
  const int slots = ok ? 2 * MoveNumber - WhiteToMove - 1 : 0;
  char word[32];
  for (int slot = 0; ok && slot < slots; ++slot) {
    if (!EGReadHostHistorySlot(slot, word, sizeof word)) {
      ok = false;
      break;
    }
    EPDGenerateMoves();
    EPDMove* found = EPDSANDecode(word);
    if (!found) {
      ok = false;
      break;
    }
    EPDMove move = *found;
    EPDGameAppendMove(game, &move);
    EPDExecuteUpdate(&move);
    EPDClearPlayStacks();
  }
  char* text = ok ? EPDPGNGenerate(game) : nullptr;
  EPDGameRelease(game);
  return text;
}

}  // namespace tolvak
