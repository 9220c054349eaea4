// PGN games of the kit: the game list, tags and result, played moves, and the PGN text.
#include <cstdio>
#include <cstring>
#include <string>

#include "epd/kit_pgn.h"
#include "epd/kit_record.h"
#include "epd/kit_san.h"

namespace tolvak {

// The game joins the kit's list and is given up with EPDGameRelease. One from EPDNewGame is in no
// list and goes to EPDGameDestroy.
EPDGame* EPDGameCreate() {
  EPDGame* game = EPDNewGame();
  EPDGameLink(game);
  return game;
}

EPDGame* EPDNewGame() {
  EPDGame* game = static_cast<EPDGame*>(EPDMemoryGrab(sizeof(EPDGame)));
  // Each tag owns an allocated string from the start, so EPDPGNSetTag can release the old value
  // and EPDPGNTagSection can print it without a null test.
  for (auto& tag : game->tags) tag = EPDStringDuplicate("");
  game->result = kEPDResultNone;
  game->first_move = nullptr;
  game->last_move = nullptr;
  game->prev = nullptr;
  game->next = nullptr;
  return game;
}

void EPDGameLink(EPDGame* game) { EPDLinkTail(EPDGameListHead, EPDGameListTail, game); }

void EPDGameRelease(EPDGame* game) {
  if (game == nullptr) return;
  // Unlinking comes first, as the neighbours would otherwise keep pointers to released memory.
  EPDGameUnlink(game);
  EPDGameDestroy(game);
}

void EPDGameUnlink(EPDGame* game) { EPDUnlinkNode(EPDGameListHead, EPDGameListTail, game); }

void EPDGameDestroy(EPDGame* game) {
  if (game == nullptr) return;
  for (auto* tag : game->tags) EPDMemoryRelease(tag);
  EPDGameFreeMoves(game);
  EPDMemoryRelease(game);
}

void EPDGameFreeMoves(EPDGame* game) {
  while (game->first_move != nullptr) {
    // Moves are freed from the tail while the loop watches the head, so it relies on the unlink
    // clearing first_move with the last node.
    EPDPlayedMove* record = game->last_move;
    EPDGameUnlinkMove(game, record);
    EPDFreePlayedMove(record);
  }
}

void EPDGameUnlinkMove(EPDGame* game, EPDPlayedMove* record) { EPDUnlinkNode(game->first_move, game->last_move, record); }

void EPDFreePlayedMove(EPDPlayedMove* record) { EPDMemoryRelease(record); }

int16 EPDGameMoveCount(const EPDGame* game) {
  int16 count = 0;
  for (const EPDPlayedMove* record = game->first_move; record != nullptr; record = record->next) ++count;
  return count;
}

int16 EPDPGNTagIndex(const char* name) {
  for (int16 i = 0; i < kEPDTagCount; ++i)
    if (std::strcmp(EPDTagNames[i], name) == 0) return i;
  return -1;
}

const char* EPDPGNTagName(int index) { return EPDTagNames[index]; }
const char* EPDPGNGetTag(const EPDGame* game, int index) { return game->tags[index]; }

void EPDPGNSetTag(EPDGame* game, int index, const char* text) {
  // The old value is released before the new one is copied, so text must not point into it.
  EPDMemoryRelease(game->tags[index]);
  game->tags[index] = EPDStringDuplicate(text);
}

int16 EPDPGNGetResult(const EPDGame* game) { return game->result; }
void EPDPGNSetResult(EPDGame* game, int16 result) { game->result = result; }

void EPDPGNTagsFromPTP(EPDGame* game, const EPDRecord* record) {
  if (record == nullptr) return;
  const EPDOperation* op = EPDLocateOperationByIndex(record, kEPDOpPtp);
  if (op == nullptr) return;
  // Operands are read as name and value pairs. A last name without a value is ignored, an unknown
  // name is skipped with its value, and a repeated name keeps its last value.
  for (const EPDOperand* name = op->operand_head; name != nullptr && name->next != nullptr;
       name = name->next->next) {
    const EPDOperand* value = name->next;
    const int16 index = name->text != nullptr ? EPDPGNTagIndex(name->text) : -1;
    if (index >= 0) EPDPGNSetTag(game, index, value->text != nullptr ? value->text : "");
  }
}

void EPDGameAppendMove(EPDGame* game, const EPDMove* move) { EPDGameLinkMove(game, EPDNewPlayedMove(move)); }

EPDPlayedMove* EPDNewPlayedMove(const EPDMove* move) {
  EPDPlayedMove* record = static_cast<EPDPlayedMove*>(EPDMemoryGrab(sizeof(EPDPlayedMove)));
  record->move = *move;
  // Records the position as it is now, so a move must be appended before it is executed; numbering
  // and side to move in the PGN text come from here.
  record->state = EPDCurrentState;
  for (int k = 0; k < 32; ++k)
    record->packed_board[k] =
        static_cast<unsigned char>((EPDCurrentBoard[2 * k] & 0x0F) | ((EPDCurrentBoard[2 * k + 1] & 0x0F) << 4));
  record->prev = nullptr;
  record->next = nullptr;
  return record;
}

void EPDGameLinkMove(EPDGame* game, EPDPlayedMove* record) { EPDLinkTail(game->first_move, game->last_move, record); }

char* EPDPGNTagSection(const EPDGame* game) {
  char* text = EPDStringDuplicate("");
  for (int i = 0; i < kEPDTagCount; ++i) {
    // A value too long for the line buffer is cut so that the line still closes.
    const int room = kEPDTagLineSize - 1 - static_cast<int>(std::strlen(EPDTagNames[i])) - 6;
    // The 6 taken off above is for the two brackets, the space, the two quotes and the newline,
    // and the 1 for the terminator. A five-letter tag name leaves 256 - 1 - 5 - 6 = 244
    // characters.
    char line[kEPDTagLineSize];
    std::snprintf(line, sizeof(line), "[%s \"%.*s\"]\n", EPDTagNames[i], room, game->tags[i]);
    text = EPDStringAppend(text, line);
  }
  return text;
}

char* EPDPGNMovetext(const EPDGame* game) {
  std::string text;
  int col = 0;
  auto lay_out = [&](const char* item) {
    const int length = static_cast<int>(std::strlen(item));
    // The 1 stands for the separating space. At column 75 an item of 3 ends the line at 79, while
    // one of 4 reaches 80 and starts a new line.
    if (col + length + 1 >= kEPDMovetextWidth) {
      text.push_back('\n');
      col = 0;
    }
    if (col != 0) {
      text.push_back(' ');
      ++col;
    }
    text += item;
    col += length;
  };
  if (const EPDPlayedMove* first = game->first_move) {
    int16 number = first->state.fullmove_number;
    int16 colour = first->state.color;
    for (const EPDPlayedMove* record = first; record != nullptr; record = record->next) {
      // A number precedes White's moves and the first move, whoever makes it. A game beginning
      // with Black at move 12 reads "12. ... Nf6 13. Nc3".
      if (record == first || colour == kEPDWhite) {
        char item[16];
        std::snprintf(item, sizeof(item), "%hd.", number);
        lay_out(item);
        ++number;
      }
      if (record == first && colour == kEPDBlack) lay_out("...");
      char san[kEPDSANSize];
      EPDSANEncode(&record->move, san);
      lay_out(san);
      colour = EPDOtherColor[colour];
    }
  }
  // The marker is written even for a game without moves. The result is used directly as an index
  // and must be one of the kEPDResult values.
  lay_out(EPDResultMarkers[game->result]);
  text.push_back('\n');
  return EPDStringDuplicate(text.c_str());
}

// The result belongs to the caller, who releases it with EPDMemoryRelease. Both sections already
// end in a newline, so each added one makes a blank line.
char* EPDPGNGenerate(const EPDGame* game) {
  char* text = EPDPGNTagSection(game);
  text = EPDStringAppend(text, "\n");
  char* movetext = EPDPGNMovetext(game);
  text = EPDStringAppend(text, movetext);
  EPDMemoryRelease(movetext);
  return EPDStringAppend(text, "\n");
}

// Takes over first and releases it, so callers must go on with the returned pointer; second stays
// with the caller.
char* EPDStringAppend(char* first, const char* second) {
  const std::size_t a = std::strlen(first);
  const std::size_t b = std::strlen(second);
  char* result = static_cast<char*>(EPDMemoryGrab(a + b + 1));
  std::memcpy(result, first, a);
  std::memcpy(result + a, second, b + 1);
  EPDMemoryRelease(first);
  return result;
}

}  // namespace tolvak
