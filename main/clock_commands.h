// The time control, the two clocks and the move number: "time", "otime", "timeleft", "level", "settc",
// "clock", "tt", "mn", and the two clock texts they share.
#pragma once

#include <climits>

#include "board/search_block.h"

namespace tolvak {

// The largest move number a command may set: the history slot of every half-move up to it fits an int.
inline constexpr int kMaxMoveNumber = INT_MAX / 2;

// Clock values the front end sent with "time" and "otime" (centiseconds; -1 none since the program last
// moved). At the first move of a game the program's colour is known only when it starts to search, so
// the main loop puts them on the right clocks then.
inline int PendingOwnClock = -1;
inline int PendingOpponentClock = -1;
// The program's side for "time": the root side while a search of the program runs, else the side it
// last moved for.
int OwnClockSide();
// Puts the pending front-end clock values on the clocks of side (the program's) and its opponent.
void ApplyPendingClocks(int side);

// A typed number: leading blanks and sign, then digits; no digits gives 0, a value beyond the int range
// stops at its limit instead of wrapping.
int WordToInt(const char* text);
// A typed decimal number times 100, rounded (seconds to centiseconds), held to the int range.
int WordToCentiseconds(const char* text);

// ParseTimeText (seconds of "h:m:s" text) is declared with the search's settings commands.
// "%3u:%02u:%02u" hours, minutes, seconds of a centisecond count; static buffer.
const char* FormatClockHMS(unsigned centiseconds);

int CommandTime(SearchBlock* block);
int CommandOtime(SearchBlock* block);
int CommandTimeleft(SearchBlock* block);
int CommandLevel(SearchBlock* block);
int CommandSettc(SearchBlock* block);
int CommandClock(SearchBlock* block);
int CommandTt(SearchBlock* block);
int CommandMn(SearchBlock* block);

}  // namespace tolvak
