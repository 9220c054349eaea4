/*
 * Keeps the time control and both clocks in step with what a person or a front end types. The
 * clock and control globals hold centiseconds, and index 1 of the per-side arrays is White, 0
 * Black, so side ^ 1 is the opponent. The commands for a new control check their words in locals
 * first and then write the control, the clocks and the moves left together. Front-end clock values
 * are also kept as pending until ApplyPendingClocks puts them on the right side. SuddenDeathMode
 * is 0 for two counted controls, 1 when the first runs to the end of the game and 2 when the
 * second does.
 */
#include "main/clock_commands.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/command_number.h"
#include "board/game_state.h"
#include "board/output.h"
#include "main/game_commands.h"
#include "main/input.h"
#include "main/interpreter.h"
#include "main/search_commands.h"
#include "main/tool_number.h"
#include "search/search_state.h"
#include "search/time_control.h"

namespace tolvak {

namespace {

// Minutes of the console "time" whose centiseconds still fit an int.
constexpr int kMaxMinutes = INT_MAX / 6000;

int ClampToInt(long long value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// "increment %d seconds." keeps its whole-second form; a fraction shows its tenths.
void PrintIncrement() {
  // TimeIncrement is in centiseconds: 1200 prints 12 and 250 prints 2.5.
  if (TimeIncrement % 100 == 0)
    Print(kDisplayGeneral, "increment %d seconds.\n", TimeIncrement / 100);
  else
    Print(kDisplayGeneral, "increment %.1f seconds.\n", TimeIncrement / 100.0);
}

// The "adaptive" sizing of the hash tables from the time a move gets at this control.
void AdaptHashSizes(SearchBlock* block) {
  if (!AdaptiveNps) return;
  // The time for one move arrives in TimeLimit in centiseconds; the division below makes it whole
  // seconds, the unit the product with AdaptiveNps needs.
  AllocateSearchTime(block, 1);
  TimeLimit /= 100;
  // Widened to 64 bits before the product, which could pass the int range. Dividing first makes
  // the result a multiple of 32: 10 seconds at 1000000 gives 10000000 / 16 * 32 = 20000000.
  std::int64_t optimal = (static_cast<std::int64_t>(TimeLimit) * AdaptiveNps / 16) * 32;
  std::printf("optimal=%lld\n", static_cast<long long>(optimal));
  std::fflush(stdout);
  std::int64_t hash = optimal;
  if (hash <= AdaptiveHashMin) hash = AdaptiveHashMin;
  if (hash >= AdaptiveHashMax) hash = AdaptiveHashMax;
  char line[64];
  std::snprintf(line, sizeof line, "hash=%lld\n", static_cast<long long>(hash));
  // Run like a typed line, so the "hash" command's own code does the resizing.
  RunCommandLine(line);
  double span = static_cast<double>(AdaptiveHashMax - AdaptiveHashMin);
  // The pawn table gets the same share of its range as the hash got of its own: with hash limits
  // 100 and 300 and pawn limits 10 and 30, a hash of 200 is halfway and gives 20. Equal hash
  // limits would divide by zero, so they take the pawn minimum.
  double pawn = span > 0 ? static_cast<double>(hash - AdaptiveHashMin) / span *
                               static_cast<double>(AdaptivePawnHashMax - AdaptivePawnHashMin) +
                               static_cast<double>(AdaptivePawnHashMin)
                         : static_cast<double>(AdaptivePawnHashMin);
  long long pawn_size = std::llround(pawn);
  if (pawn_size <= AdaptivePawnHashMin) pawn_size = AdaptivePawnHashMin;
  std::snprintf(line, sizeof line, "hashp=%lld\n", pawn_size);
  RunCommandLine(line);
}

// A number of seconds, fractions allowed, and nothing after it.
bool IsTimeWord(const char* text) {
  char* end = nullptr;
  // strtod leaves end at text when it finds no number, and it also accepts "inf" and "nan"; the
  // tests below refuse these as well as negative values and trailing text such as "5s".
  double seconds = std::strtod(text, &end);
  return end != text && *end == 0 && std::isfinite(seconds) && seconds >= 0;
}

}  // namespace

int OwnClockSide() { return (Thinking || Pondering) ? RootWhiteToMove : ProgramSide; }

// A negative value means nothing is pending, while 0 is a real clock that has run out. Both are
// reset at the end, so that a later call does not put an old reading back over a newer clock.
void ApplyPendingClocks(int side) {
  if (PendingOwnClock >= 0) RemainingTime[side] = PendingOwnClock;
  if (PendingOpponentClock >= 0) RemainingTime[side ^ 1] = PendingOpponentClock;
  PendingOwnClock = PendingOpponentClock = -1;
}

// Clock words saturate at the int range instead of being refused: a front end's huge time is still time.
int WordToInt(const char* text) {
  std::int64_t value = 0;
  if (!ParseCommandNumber(text, INT64_MIN, INT64_MAX, &value)) {
    while (*text == ' ' || *text == '\t') ++text;
    // The value did not fit 64 bits, so only its sign can tell which limit applies. 99999999999
    // does fit and is cut by ClampToInt instead.
    value = *text == '-' ? INT64_MIN : INT64_MAX;
  }
  return ClampToInt(value);
}

int WordToCentiseconds(const char* text) {
  char* end = nullptr;
  double seconds = std::strtod(text, &end);
  if (end == text || !std::isfinite(seconds)) return 0;
  // Rounded, not truncated: 0.29 * 100 comes out just below 29 in binary and must still give 29.
  // The range tests stand before the cast because converting an out-of-range double to int is
  // undefined.
  double cs = std::round(seconds * 100.0);
  if (cs > INT_MAX) return INT_MAX;
  if (cs < INT_MIN) return INT_MIN;
  return static_cast<int>(cs);
}

// Each call overwrites the text of the one before, so print or copy it first. 543000 centiseconds
// are 5430 seconds and read 1:30:30, with the hours padded to three places.
const char* FormatClockHMS(unsigned centiseconds) {
  static char text[32];
  unsigned seconds = centiseconds / 100;
  std::snprintf(text, sizeof text, "%3u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

int CommandTime(SearchBlock*) {
  if (XboardMode) {
    int value = CommandArgCount > 1 ? WordToInt(CommandArgs[1]) : 0;
    // The clock is set at once for the side that counts as the program's now; the pending copy
    // lets the value move to the proper side later.
    RemainingTime[OwnClockSide()] = value;
    PendingOwnClock = value;
    if (LogFile && TimeLimit > 99) std::fprintf(LogFile, "time remaining: %s (Tolvak).\n", FormatTime(value));
    return kDone;
  }
  if (Busy()) return kRefused;
  // The console form: a control in minutes. Every word is read before anything changes, so a word that
  // is no count (a count of 0 would divide the time by nothing) leaves the old control in force.
  int primary_moves = 60, secondary_moves = 60, primary_time = 180000, secondary_time, increment = 0;
  int mode = 0;
  const bool primary_sd = std::strcmp(CommandArgs[1], "sd") == 0;
  // Sudden death stores 1000 as its move count, and the mode keeps the messages below from showing
  // it.
  if (primary_sd) {
    mode = 1;
    primary_moves = 1000;
  }
  bool valid = true;
  if (CommandArgCount >= 3) {
    if (!primary_sd) valid = ReadToolNumber(CommandArgs[1], 1, INT_MAX, &primary_moves);
    valid = valid && ReadToolNumber(CommandArgs[2], 0, kMaxMinutes, &primary_time);
    // Held as minutes times 100 until the messages are printed, then multiplied by 60: "time 40
    // 90" goes from 90 to 9000 to 540000 centiseconds.
    if (valid) primary_time *= 100;
  }
  // Without a second control the first one repeats.
  secondary_moves = primary_moves;
  secondary_time = primary_time;
  if (valid && CommandArgCount >= 5) {
    if (std::strcmp(CommandArgs[3], "sd") == 0) {
      mode = 2;
      secondary_moves = 1000;
    } else {
      valid = ReadToolNumber(CommandArgs[3], 1, INT_MAX, &secondary_moves);
    }
    valid = valid && ReadToolNumber(CommandArgs[4], 0, kMaxMinutes, &secondary_time);
    if (valid) secondary_time *= 100;
    if (valid && CommandArgCount >= 6) {
      // Typed in seconds and stored in centiseconds, so the limit of INT_MAX / 100 keeps the next
      // line from overflowing.
      valid = ReadToolNumber(CommandArgs[5], 0, INT_MAX / 100, &increment);
      increment *= 100;
    }
  }
  if (!valid) {
    Say("usage:  time <nmoves|sd> <minutes> [<nmoves|sd> <minutes> <inc>]\n");
    return kDone;
  }
  PrimaryMoves = primary_moves;
  SecondaryMoves = secondary_moves;
  PrimaryTime = primary_time;
  SecondaryTime = secondary_time;
  TimeIncrement = increment;
  SuddenDeathMode = mode;
  MovesToTimeControl[0] = MovesToTimeControl[1] = PrimaryMoves;
  if (SuddenDeathMode == 1) {
    Print(kDisplayGeneral, " game/%d minutes primary time control\n", PrimaryTime / 100);
  } else {
    Print(kDisplayGeneral, "%d moves/%d minutes primary time control\n", PrimaryMoves, PrimaryTime / 100);
    if (SuddenDeathMode == 2)
      Print(kDisplayGeneral, "game/%d minutes secondary time control\n", SecondaryTime / 100);
    else
      Print(kDisplayGeneral, "%d moves/%d minutes secondary time control\n", SecondaryMoves, SecondaryTime / 100);
  }
  if (TimeIncrement) Print(kDisplayGeneral, "increment %d seconds.\n", TimeIncrement / 100);
  // Units become centiseconds (minutes x 6000); kMaxMinutes keeps them within int.
  PrimaryTime *= 60;
  SecondaryTime *= 60;
  RemainingTime[0] = RemainingTime[1] = PrimaryTime;
  // Taken after the conversion above, so it is in centiseconds too: a 90-minute control gives
  // 90000, which is 15 minutes.
  TimeSurplusThreshold = PrimaryTime / 6;
  return kDone;
}

int CommandOtime(SearchBlock*) {
  if (CommandArgCount < 2) {
    Say("usage:  otime <time(unit=.01 secs))>\n");
    return kDone;
  }
  int value = WordToInt(CommandArgs[1]);
  // The other index of the side that "time" uses; both commands have to go through OwnClockSide()
  // or they could write the same clock.
  int side = OwnClockSide() ^ 1;
  RemainingTime[side] = value;
  PendingOpponentClock = value;
  if (LogFile && TimeLimit > 99) std::fprintf(LogFile, "time remaining: %s (opponent).\n", FormatTime(value));
  // The claim must reach the front end, which sees only what protocol mode lets through.
  if (FlagEnabled && XboardMode && value <= 0) {
    // A nonzero ProgramSide means the program has White, so the side whose time ran out is Black.
    if (ProgramSide)
      Print(kDisplayAlways, "1-0 {Black ran out of time}\n");
    else
      Print(kDisplayAlways, "0-1 {White ran out of time}\n");
  }
  return kDone;
}

int CommandTimeleft(SearchBlock*) {
  if (CommandArgCount < 3) {
    Say("usage:  timeleft <wtime> <btime>\n");
    return kDone;
  }
  // The words are whole seconds, White's first. The product is formed in 64 bits and then held to
  // the int range: 30000000 seconds would be 3000000000 centiseconds and stops at INT_MAX.
  RemainingTime[1] = ClampToInt(static_cast<long long>(WordToInt(CommandArgs[1])) * 100);
  RemainingTime[0] = ClampToInt(static_cast<long long>(WordToInt(CommandArgs[2])) * 100);
  if (LogFile) {
    std::fprintf(LogFile, "time remaining: %s (Tolvak).\n", FormatTime(RemainingTime[RootWhiteToMove]));
    std::fprintf(LogFile, "time remaining: %s (opponent).\n", FormatTime(RemainingTime[RootWhiteToMove ^ 1]));
  }
  return kDone;
}

int CommandLevel(SearchBlock* block) {
  const char* usage = "usage:  level <nmoves> <stime> <inc>\n";
  if (CommandArgCount < 4) {
    Say(usage);
    return kDone;
  }
  // "m" or "m:s"; the words are checked before anything changes.
  char minutes_word[kArgSize];
  std::snprintf(minutes_word, sizeof minutes_word, "%s", CommandArgs[2]);
  char* colon = std::strchr(minutes_word, ':');
  // Ends the minutes at the colon, while colon + 1 still points at the seconds in the same copy:
  // "2:30" becomes 2 and 30, together 150 seconds or 15000 centiseconds. CommandArgs itself stays
  // whole.
  if (colon) *colon = 0;
  int moves = 0, minutes = 0, extra_seconds = 0;
  if (!ReadToolNumber(CommandArgs[1], 0, INT_MAX, &moves) || !ReadToolNumber(minutes_word, 0, INT_MAX, &minutes) ||
      (colon && !ReadToolNumber(colon + 1, 0, INT_MAX, &extra_seconds)) || !IsTimeWord(CommandArgs[3])) {
    Say(usage);
    return kDone;
  }
  long long seconds = static_cast<long long>(minutes) * 60 + extra_seconds;
  PrimaryMoves = moves;
  PrimaryTime = ClampToInt(seconds * 100);
  RemainingTime[0] = RemainingTime[1] = PrimaryTime;
  TimeIncrement = WordToCentiseconds(CommandArgs[3]);
  // A move count of 0 asks for the whole game in one control, so the 0 just stored in PrimaryMoves
  // is replaced by 1000 here.
  if (moves == 0) {
    SuddenDeathMode = 1;
    PrimaryMoves = SecondaryMoves = MovesToTimeControl[0] = MovesToTimeControl[1] = 1000;
    SecondaryTime = PrimaryTime;
    Print(kDisplayGeneral, " game/%d seconds primary time control\n", PrimaryTime / 100);
  } else {
    SuddenDeathMode = 0;
    SecondaryMoves = MovesToTimeControl[0] = MovesToTimeControl[1] = moves;
    SecondaryTime = PrimaryTime;
    Print(kDisplayGeneral, "%d moves/%d seconds primary time control\n", moves, PrimaryTime / 100);
    Print(kDisplayGeneral, "%d moves/%d seconds secondary time control\n", SecondaryMoves, SecondaryTime / 100);
  }
  if (TimeIncrement) PrintIncrement();
  // Comes last because the time allocated for a move has to follow from the control and clocks
  // just set.
  AdaptHashSizes(block);
  return kDone;
}

int CommandSettc(SearchBlock*) {
  if (Busy()) return kRefused;
  if (CommandArgCount < 4) {
    Say("usage:  settc <wmoves> <wtime> <bmoves> <btime>\n");
    return kDone;
  }
  int white_moves, black_moves;
  // Both counts are read into locals first, so a bad second one leaves White's clock and count as
  // they were.
  if (!ReadToolNumber(CommandArgs[1], 0, INT_MAX, &white_moves) ||
      !ReadToolNumber(CommandArgs[3], 0, INT_MAX, &black_moves)) {
    Say("usage:  settc <wmoves> <wtime> <bmoves> <btime>\n");
    return kDone;
  }
  MovesToTimeControl[1] = white_moves;
  RemainingTime[1] = ClampToInt(static_cast<long long>(ParseTimeText(CommandArgs[2])) * 6000);
  MovesToTimeControl[0] = black_moves;
  RemainingTime[0] = ClampToInt(static_cast<long long>(ParseTimeText(CommandArgs[4])) * 6000);
  Print(kDisplayGeneral, "time remaining: %s (white).\n", FormatTime(RemainingTime[1]));
  Print(kDisplayGeneral, "time remaining: %s (black).\n", FormatTime(RemainingTime[0]));
  if (SuddenDeathMode == 1) {
    Print(kDisplayGeneral, "Sudden-death time control in effect\n");
  } else {
    Print(kDisplayGeneral, "%d moves to next time control (white)\n", MovesToTimeControl[1]);
    Print(kDisplayGeneral, "%d moves to next time control (black)\n", MovesToTimeControl[0]);
  }
  return kDone;
}

int CommandClock(SearchBlock*) {
  for (int side = 1; side >= 0; --side) {
    // A clock below zero is shown as 0; converted straight to unsigned it would turn into a huge
    // time.
    unsigned clock = RemainingTime[side] > 0 ? static_cast<unsigned>(RemainingTime[side]) : 0;
    Print(kDisplayGeneral, "time remaining (%s): %s", side ? "white" : "black", FormatClockHMS(clock));
    if (SuddenDeathMode != 1) Print(kDisplayGeneral, "  (%d more moves)", MovesToTimeControl[side]);
    Say("\n");
  }
  Print(kDisplayGeneral, "\n");
  if (SuddenDeathMode == 1) Print(kDisplayGeneral, "Sudden-death time control in effect\n");
  return kDone;
}

// Steps through a time control by hand: each round allocates the time for a move, asks what was
// used, charges both sides alike, shows the clocks and raises the move number. An answer of 0, or
// a line without a number, charges the allocated TimeLimit. The end of input leaves the loop
// before anything is charged.
int CommandTt(SearchBlock* block) {
  char line[kCommandLineSize];
  int used;
  do {
    AllocateSearchTime(block, 1);
    Say("time used? ");
    // Through the input buffer: a read beside it would lose what the buffer already holds.
    if (ReadInputLine(1, line) < 0) break;
    used = WordToInt(line);
    int charge = used == 0 ? TimeLimit : used;
    AccountTimeControl(charge, 0);
    AccountTimeControl(charge, 1);
    RunCommandLine("clock");
    MoveNumber += 1;
  } while (used >= 0);
  return kDone;
}

int CommandMn(SearchBlock*) {
  if (CommandArgCount < 2) {
    Say("usage:  mn <number>\n");
    return kDone;
  }
  // The move number places the history slots: it stays where their byte offsets fit.
  if (!ReadToolNumber(CommandArgs[1], 1, kMaxMoveNumber, &MoveNumber)) {
    Say("usage:  mn <number>\n");
    return kDone;
  }
  Print(kDisplayGeneral, "move number set to %d\n", MoveNumber);
  return kDone;
}

}  // namespace tolvak
