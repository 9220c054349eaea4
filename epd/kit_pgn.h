// Games of the kit for export as PGN: the Seven Tag Roster, a result, and the moves played with the kit
// position each was played from.
#pragma once

#include "epd/kit.h"

namespace tolvak {

struct EPDRecord;

struct EPDPlayedMove {
  EPDMove move;
  EPDPositionState state;
  unsigned char packed_board[32];
  EPDPlayedMove* prev;
  EPDPlayedMove* next;
};

struct EPDGame {
  char* tags[7];
  int16 result;
  EPDPlayedMove* first_move;
  EPDPlayedMove* last_move;
  EPDGame* prev;
  EPDGame* next;
};

inline constexpr int kEPDTagCount = 7;
inline constexpr int16 kEPDResultWhiteWins = 0;
inline constexpr int16 kEPDResultBlackWins = 1;
inline constexpr int16 kEPDResultDraw = 2;
inline constexpr int16 kEPDResultNone = 3;
// A tag line is formed in a buffer of this size, its terminator included.
inline constexpr int kEPDTagLineSize = 256;
inline constexpr int kEPDMovetextWidth = 80;

inline EPDGame* EPDGameListHead = nullptr;
inline EPDGame* EPDGameListTail = nullptr;

EPDGame* EPDGameCreate();
EPDGame* EPDNewGame();
void EPDGameLink(EPDGame* game);
void EPDGameRelease(EPDGame* game);
void EPDGameUnlink(EPDGame* game);
void EPDGameDestroy(EPDGame* game);
void EPDGameFreeMoves(EPDGame* game);
void EPDGameUnlinkMove(EPDGame* game, EPDPlayedMove* record);
void EPDFreePlayedMove(EPDPlayedMove* record);
int16 EPDGameMoveCount(const EPDGame* game);

int16 EPDPGNTagIndex(const char* name);
const char* EPDPGNTagName(int index);
const char* EPDPGNGetTag(const EPDGame* game, int index);
void EPDPGNSetTag(EPDGame* game, int index, const char* text);
int16 EPDPGNGetResult(const EPDGame* game);
void EPDPGNSetResult(EPDGame* game, int16 result);
void EPDPGNTagsFromPTP(EPDGame* game, const EPDRecord* record);

void EPDGameAppendMove(EPDGame* game, const EPDMove* move);
EPDPlayedMove* EPDNewPlayedMove(const EPDMove* move);
void EPDGameLinkMove(EPDGame* game, EPDPlayedMove* record);

char* EPDPGNGenerate(const EPDGame* game);
char* EPDPGNTagSection(const EPDGame* game);
char* EPDPGNMovetext(const EPDGame* game);
char* EPDStringAppend(char* first, const char* second);

}  // namespace tolvak
