#include "epd/referee.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/search_block.h"
#include "board/setup.h"
#include "epd/glue.h"
#include "epd/kit_pgn.h"
#include "epd/kit_record.h"
#include "epd/kit_san.h"
#include "epd/link.h"
#include "search/search_state.h"
#include "search/transref.h"

namespace tolvak {

namespace {

enum RefcomIndex : int16 {
  kRefcomConclude = 0,
  kRefcomDisconnect = 1,
  kRefcomExecute = 2,
  kRefcomFault = 3,
  kRefcomInform = 4,
  kRefcomRespond = 5,
  kRefcomReset = 6,
};
constexpr int kRefreqFault = 0;
constexpr int kRefreqReply = 1;
constexpr int kRefreqSignOn = 2;

constexpr int kLinkNameSize = 32;

void HistoryName(char* out) { EPDLinkFileName(out, kLinkNameSize, 'h', "pml"); }

int CurrentHistorySlot() { return 2 * MoveNumber - WhiteToMove - 1; }

void CloseAndRemoveHistory() {
  if (HistoryFile) {
    std::fclose(HistoryFile);
    HistoryFile = nullptr;
  }
  char name[kLinkNameSize];
  HistoryName(name);
  std::remove(name);
}

// A record of the kit's position carrying a request to the referee.
EPDRecord* Request(int refreq) {
  EPDRecord* reply = EPDRecordFromCurrent();
  EPDSetStringOperation(reply, kEPDOpRefreq, EPDRefreqWords[refreq]);
  return reply;
}

// The move of side to move in the game turns to the other side.
void PassTurn() {
  WhiteToMove = 1 - WhiteToMove;
  if (WhiteToMove == 1) MoveNumber += 1;
}

// One move text decoded by the kit and found by the engine as the same move. The canonical SAN goes into
// san; the kit's move into kit_move; the engine's move is the result, 0 when the text is no legal move
// in both positions.
Move DecodeSharedMove(const char* text, char* san, EPDMove* kit_move) {
  if (!text) return 0;
  EPDGenerateMoves();
  EPDMove* found = EPDSANDecode(text);
  if (!found) return 0;
  *kit_move = *found;
  EPDSANEncode(kit_move, san);
  char engine_text[kEPDSANSize];
  std::snprintf(engine_text, sizeof engine_text, "%s", san);
  Move move = SanToMove(SearchBlocks[0], engine_text, 0, WhiteToMove, 1, 0);
  if (!move || From(move) != kit_move->from || To(move) != kit_move->to) return 0;
  const int promote = Promote(move);
  const int kit_promote = kit_move->special >= kEPDSpecialPromoteKnight ? kit_move->special - 2 : 0;
  if (promote != kit_promote) return 0;
  return move;
}

// Plays a move checked by DecodeSharedMove on both boards and in the link game.
void PlaySharedMove(Move move, const char* san, const EPDMove& kit_move) {
  EGWriteHostHistorySlot(CurrentHistorySlot(), san);
  MakeGameMove(SearchBlocks[0], move, WhiteToMove);
  PassTurn();
  EPDGameAppendMove(EGCurrentGame, &kit_move);
  EPDExecuteUpdate(&kit_move);
  EPDClearPlayStacks();
}

// The referee's move from the record's "sm"; false when it is missing or no legal move.
bool RefereeMove(const EPDRecord* record) {
  const EPDOperation* sm = EPDLocateOperationByIndex(record, kEPDOpSm);
  const char* text = sm && sm->operand_head ? sm->operand_head->text : nullptr;
  char san[kEPDSANSize];
  EPDMove kit_move{};
  Move move = DecodeSharedMove(text, san, &kit_move);
  if (!move) {
    // The engine's own reading says what is wrong with the text ("Illegal move ...").
    if (text) {
      char engine_text[128];
      std::snprintf(engine_text, sizeof engine_text, "%s", text);
      SanToMove(SearchBlocks[0], engine_text, 0, WhiteToMove, 0, 0);
    }
    return false;
  }
  PlaySharedMove(move, san, kit_move);
  return true;
}

EPDRecord* Respond(const EPDRecord* record) {
  if (EPDLocateOperationByIndex(record, kEPDOpSm) && !RefereeMove(record)) return Request(kRefreqFault);
  EPDGenerateMoves();
  if (EPDFetchMoveCount() <= 0) return Request(kRefreqReply);
  SearchBlock* root = SearchBlocks[0];
  Thinking = 1;
  ponder_move = 0;
  LastPV.pathd = 0;
  LastPV.pathl = 0;
  root->position_state[1] = root->position_state[0];
  EGIterate(WhiteToMove);
  Thinking = 0;
  const Move best = LastPV.pathl >= 1 ? LastPV.path[1] : 0;
  if (!best) return Request(kRefreqFault);
  char text[kEPDSANSize * 2];
  std::snprintf(text, sizeof text, "%s", MoveToSan(root, best, 0, WhiteToMove));
  char san[kEPDSANSize];
  EPDMove kit_move{};
  Move move = DecodeSharedMove(text, san, &kit_move);
  if (move != best && (!move || From(move) != From(best) || To(move) != To(best))) return Request(kRefreqFault);
  EPDRecord* reply = Request(kRefreqReply);
  EPDSetStringOperation(reply, kEPDOpSm, san);
  PlaySharedMove(best, san, kit_move);
  return reply;
}

void Reset() {
  EPDResetPosition();
  PonderingEnabled = 0;
  ponder_move = 0;
  LastPV.pathd = 0;
  LastPV.pathl = 0;
  // The link's games start from the standard position on both boards, whatever set-up line is stored.
  char stored[kInitialPositionTextSize];
  std::snprintf(stored, sizeof stored, "%s", InitialPositionText);
  InitialPositionText[0] = '\0';
  SetInitialPosition(SearchBlocks[0]);
  std::snprintf(InitialPositionText, sizeof InitialPositionText, "%s", stored);
  ClearHashTables();
  WhiteToMove = 1;
  MoveNumber = 1;
  CloseAndRemoveHistory();
  char name[kLinkNameSize];
  HistoryName(name);
  HistoryFile = std::fopen(name, "w+");
  if (EGCurrentGame) EPDGameRelease(EGCurrentGame);
  EGCurrentGame = EPDGameCreate();
}

void EndGame() {
  CloseAndRemoveHistory();
  if (EGCurrentGame) EPDGameRelease(EGCurrentGame);
  EGCurrentGame = nullptr;
}

}  // namespace

void EPDLinkFileName(char* out, int size, char prefix, const char* suffix) {
  const short id = static_cast<short>(static_cast<unsigned>(getpid()) & 0xFFFF);
  std::snprintf(out, static_cast<std::size_t>(size), "%c%05hd.%s", prefix, id, suffix);
}

int16 EPDRefcomIndex(const char* word) {
  if (!word) return -1;
  for (int16 i = 0; i < 7; ++i)
    if (std::strcmp(EPDRefcomWords[i], word) == 0) return i;
  return -1;
}

const char* EPDRefcomName(int index) { return EPDRefcomWords[index]; }

const char* EPDRefreqName() { return EPDRefreqWords[kRefreqReply]; }

int16 EPDRefcomOfRecord(const EPDRecord* record) {
  if (!record) return -1;
  const EPDOperation* op = EPDLocateOperationByIndex(record, kEPDOpRefcom);
  if (!op || !op->operand_head) return -1;
  return EPDRefcomIndex(op->operand_head->text);
}

EPDRecord* EPDCommHandler(EPDRecord* record, int16* flag) {
  *flag = 1;
  const int16 index = EPDRefcomOfRecord(record);
  // Moves and tags need a game, which exists from "reset" to "conclude". Only "respond" has a reply the
  // referee waits for, so only it can carry a fault; after "execute" or "inform" any line would be read
  // as the answer to the next "respond": there the link ends instead.
  const bool needs_game = index == kRefcomExecute || index == kRefcomRespond || index == kRefcomInform;
  if (needs_game && !EGCurrentGame) {
    if (index == kRefcomRespond) return Request(kRefreqFault);
    *flag = 0;
    return nullptr;
  }
  switch (index) {
    case kRefcomConclude: {
      if (EGCurrentGame) {
        char* text = EPDPGNGenerate(EGCurrentGame);
        char name[kLinkNameSize];
        EPDLinkFileName(name, sizeof name, 'c', "pgn");
        if (std::FILE* file = std::fopen(name, "a")) {
          std::fputs(text, file);
          std::fclose(file);
        } else {
          *flag = 0;
        }
        EPDMemoryRelease(text);
      } else {
        *flag = 0;
      }
      EndGame();
      return nullptr;
    }
    case kRefcomDisconnect:
      EndGame();
      return nullptr;
    case kRefcomExecute:
      // A move left out would put the two sides' games out of step without a word.
      if (!RefereeMove(record)) *flag = 0;
      return nullptr;
    case kRefcomFault:
      EGPrintLine("EPDCommHandler: refcom fault");
      *flag = 0;
      return nullptr;
    case kRefcomInform: {
      EPDPGNTagsFromPTP(EGCurrentGame, record);
      const int16 result_tag = EPDPGNTagIndex("Result");
      const char* value = EPDPGNGetTag(EGCurrentGame, result_tag);
      for (int16 i = 0; i < 4; ++i)
        if (std::strcmp(value, EPDResultMarkers[i]) == 0) EPDPGNSetResult(EGCurrentGame, i);
      return nullptr;
    }
    case kRefcomRespond:
      return Respond(record);
    case kRefcomReset:
      Reset();
      return nullptr;
    default:
      *flag = 0;
      return nullptr;
  }
}

int16 EPDComm(EPDCommRecordHandler handler, const char* base) {
  int16 flag = 1;
  EPDSetStartArray();
  const std::string out_name = std::string(base) + ".pc0";
  const std::string in_name = std::string(base) + ".pc1";
  std::FILE* out = std::fopen(out_name.c_str(), "a+");
  // The sign-on goes out before the input is opened: on a pipe that open waits until the referee opens
  // its end, which a referee may do only once it has read the sign-on.
  if (!out || access(in_name.c_str(), R_OK) != 0) flag = 0;
  if (flag) {
    EPDRecord* sign_on = EPDRecordFromCurrent();
    EPDSetStringOperation(sign_on, kEPDOpRefreq, EPDRefreqWords[kRefreqSignOn]);
    char* text = EPDEncode(sign_on);
    std::fprintf(out, "%s\n", text);
    std::fflush(out);
    EPDMemoryRelease(text);
    EPDReleaseRecord(sign_on);
  }
  // Read-only: a reader that also writes its own input pipe would never see the referee leave.
  std::FILE* in = flag ? std::fopen(in_name.c_str(), "r") : nullptr;
  if (!in) flag = 0;
  std::string line;
  while (flag) {
    if (EPDReadRecordLine(in, line) != EPDLineStatus::kLine) {
      flag = 0;
      break;
    }
    EPDRecord* record = EPDDecode(line.c_str());
    if (!record) {
      flag = 0;
      break;
    }
    const int16 index = EPDRefcomOfRecord(record);
    if (index < 0) {
      EPDReleaseRecord(record);
      flag = 0;
      break;
    }
    EPDRecord* reply = handler(record, &flag);
    EPDReleaseRecord(record);
    if (reply) {
      if (flag) {
        char* text = EPDEncode(reply);
        std::fprintf(out, "%s\n", text);
        std::fflush(out);
        EPDMemoryRelease(text);
      }
      EPDReleaseRecord(reply);
    }
    if (flag && index == kRefcomDisconnect) break;
  }
  if (in) std::fclose(in);
  if (out) std::fclose(out);
  // A game the referee left without concluding: its history file goes too.
  if (HistoryFile) CloseAndRemoveHistory();
  return flag;
}

int16 EGProcessCOMM() {
  if (!EGCheckParameterCount(1)) return 0;
  const std::string base = EPDTokenChainItem(1);
  std::FILE* saved_history = HistoryFile;
  EPDGame* saved_game = EGCurrentGame;
  HistoryFile = nullptr;
  EGCurrentGame = nullptr;
  EGPrintLine("Duplex slave mode begin");
  std::fflush(stdout);
  const int16 result = EPDComm(EPDCommHandler, base.c_str());
  EGPrintLine("Duplex slave mode end");
  if (EGCurrentGame) EPDGameRelease(EGCurrentGame);
  EGCurrentGame = saved_game;
  HistoryFile = saved_history;
  return result;
}

}  // namespace tolvak
