// How a game starts, how moves are taken back, replaced or passed, and the commands that steer the game
// and speak the front-end protocol (new, force, go, white/black, protover, ping, draw, resign, result,
// log, ...), with pondering's own switches.
#pragma once

#include "board/search_block.h"

namespace tolvak {

// Draws, resignation and the small switches.
inline int AcceptDraws = 1;
inline int OfferDraws = 1;
inline int DrawOfferPending = 0;  // the opponent offered a draw; judged after the next search
inline int DrawOffered = 0;       // the program offered a draw with its last move
inline int ResignThreshold = 9;   // pawns; 0 = never resign
inline int ResignCount = 5;       // consecutive hopeless values before resigning
inline int DrawOfferCount = 5;    // consecutive drawish values before offering a draw
inline int ResignCounter = 0;
inline int DrawOfferCounter = 0;
inline int FlagEnabled = 0;
inline int SpeechEnabled = 0;
inline int AlarmCharacter = 7;
inline int LearnValue = 0;        // the game's learning value, from the program's point of view
inline int NewGamePending = 0;    // "new" arrived while busy: the next loop pass starts the game
inline int PendingPing = 0;       // a "ping" still to answer (0 none)

// Per-game defaults: captured by StartNewGame(1), written back by every new game.
struct GameDefaultSettings {
  int kibitz_level, ics_channel, resign_threshold, resign_count, draw_offer_count, accept_draws;
  int book_width, book_learning;
};
inline GameDefaultSettings GameDefaults{};

// save 1: capture the per-game defaults only; 0: start a new game.
void StartNewGame(int save);
// Replays the history file from the start position up to move_number with the same side to move
// ("reset"); with move_number 0 only the move number becomes 1.
void ResetToMove(SearchBlock* block, int move_number);

int CommandNew(SearchBlock* block);
int CommandForce(SearchBlock* block);
int CommandGo(SearchBlock* block);
int CommandPlayother(SearchBlock* block);
int CommandWhiteExact(SearchBlock* block);
int CommandWhite(SearchBlock* block);
int CommandBlack(SearchBlock* block);
int CommandXboard(SearchBlock* block);
int CommandProtover(SearchBlock* block);
int CommandAccepted(SearchBlock* block);  // also echo, title, eot, "?"
int CommandRejected(SearchBlock* block);
int CommandIgnoredInProtocol(SearchBlock* block);  // beep, bogus, random
int CommandPing(SearchBlock* block);
int CommandHint(SearchBlock* block);
int CommandStatus(SearchBlock* block);  // "."
int CommandVariant(SearchBlock* block);
int CommandWild(SearchBlock* block);
int CommandDraw(SearchBlock* block);
int CommandResign(SearchBlock* block);
int CommandResult(SearchBlock* block);
int CommandReset(SearchBlock* block);
int CommandUndo(SearchBlock* block);
int CommandRemove(SearchBlock* block);
int CommandFlag(SearchBlock* block);
int CommandScale(SearchBlock* block);
int CommandSpeech(SearchBlock* block);
int CommandAlarm(SearchBlock* block);
int CommandLog(SearchBlock* block);
int CommandEnd(SearchBlock* block);  // also "quit"
int CommandPonder(SearchBlock* block);
int CommandHard(SearchBlock* block);
int CommandEasy(SearchBlock* block);

}  // namespace tolvak
