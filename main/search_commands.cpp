// The search's limit and settings commands ("depth"/"sd", "sn", "search", "skill", "swindle", "adaptive",
// "trace"), its time commands ("st", "surplus", "timebook", "operator", "usage") and its output commands
// ("post", "nopost", "noise"). None but "search" is refused while a search runs.
#include "main/search_commands.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "evaluate/personality.h"
#include "main/interpreter.h"
#include "search/search_state.h"
#include "search/transref.h"
#include "board/command_number.h"

namespace tolvak {

namespace {

// A typed number is the whole word: "abc" and "3x" are refused, not read as 0 and 3.
bool ParseNumber(const char* text, std::int64_t low, std::int64_t high, std::int64_t* out) {
  return ParseWholeNumber(text, low, high, out);
}

// Parses in 64 bits within bounds that fit an int, so the narrowing loses nothing. On failure *out
// is left untouched, which lets handlers keep the old setting.
bool ParseInt(const char* text, int* out, int low = INT_MIN, int high = INT_MAX) {
  std::int64_t value;
  if (!ParseWholeNumber(text, low, high, &value)) return false;
  *out = static_cast<int>(value);
  return true;
}

// Returns kDone so that a handler can print and leave in one statement: a badly typed command
// counts as handled, not as refused. It also serves for error messages that are not usage lines.
int Usage(const char* text) {
  std::printf("%s", text);
  std::fflush(stdout);
  return kDone;
}

}  // namespace

// Reads the fields from left to right in base 60. "1:02:03" takes total through 1 and 62 to 62 *
// 60 + 3 = 3723. Fields may exceed 59, so "1:90" is 150, and a minus sign is skipped like other
// stray characters, so the result is never negative.
int ParseTimeText(const char* text) {
  // 64 bits on the way and held at INT_MAX: a long "1:0:0:0:0" stays a (very long) time.
  std::int64_t total = 0, current = 0;
  for (const char* p = text; *p; ++p) {
    if (*p >= '0' && *p <= '9') {
      // Capping at each digit, and not just at the end, keeps the next multiplication far inside
      // 64 bits however many digits are typed.
      current = std::min<std::int64_t>(current * 10 + (*p - '0'), INT_MAX);
    } else if (*p == ':') {
      total = std::min<std::int64_t>(total * 60 + current, INT_MAX);
      current = 0;
    } else {
      Print(kDisplayAlways, "illegal character in time, please re-enter\n");
    }
  }
  return static_cast<int>(std::min<std::int64_t>(total * 60 + current, INT_MAX));
}

// Serves two keywords that differ only in the usage line. Zero is accepted as a depth; a negative
// number gets the usage line and leaves the old limit in place.
int CommandDepth(SearchBlock*) {
  const bool sd = std::strcmp(CommandKeyword, "sd") == 0;
  const char* usage = sd ? "usage:  sd <depth>\n" : "usage:  depth <n>\n";
  int depth;
  if (CommandArgCount < 2 || !ParseInt(CommandArgs[1], &depth, 0)) return Usage(usage);
  SearchDepthLimit = depth;
  Print(kDisplayGeneral, "search depth set to %d.\n", SearchDepthLimit);
  return kDone;
}

int CommandSn(SearchBlock*) {
  std::int64_t nodes;
  if (CommandArgCount < 2 || !ParseNumber(CommandArgs[1], 0, INT64_MAX, &nodes))
    return Usage("usage:  sn <nodes>\n");
  SearchNodeLimit = nodes;
  Print(kDisplayGeneral, "search nodes set to %" PRId64 ".\n", SearchNodeLimit);
  // Setting a node limit, 0 included, also switches pondering off, and a later "sn" does not
  // switch it back on.
  PonderingEnabled = 0;
  return kDone;
}

int CommandSearch(SearchBlock* block) {
  if (Busy()) return kRefused;
  if (CommandArgCount < 2) return Usage("usage:  search <move>\n");
  char text[kArgSize];
  std::snprintf(text, sizeof text, "%s", CommandArgs[1]);
  Move move = SanToMove(block, text, 0, WhiteToMove, 1, 0);
  // The move is tried for the side to move first and then for the other side. The typed word is
  // copied afresh for the second try, so it does not depend on what the first did to the buffer.
  if (!move) {
    std::snprintf(text, sizeof text, "%s", CommandArgs[1]);
    move = SanToMove(block, text, 0, WhiteToMove ^ 1, 1, 0);
  }
  if (!move) Usage("illegal move.\n");
  // When neither side has such a move, the zero move is stored after the message and replaces any
  // earlier choice.
  SearchOnlyMove = move;
  return kDone;
}

int CommandSkill(SearchBlock*) {
  int level;
  if (CommandArgCount < 2 || !ParseInt(CommandArgs[1], &level)) return Usage("usage:  skill <1-100>\n");
  // The scaling below overwrites the search parameters themselves, so a second level would
  // compound with the first: 50 after 50 would leave about a quarter. A level of 100 changes
  // nothing and leaves the command open for another try.
  if (SkillLevel != 100) return Usage("ERROR:  skill can only be changed one time in a game\n");
  SkillLevel = level;
  if (SkillLevel < 1 || SkillLevel > 100) {
    Usage("ERROR: skill range is 1-100 only\n");
    // Back at 100, the scaling below multiplies and divides by the same number, so a level out of
    // range leaves the parameters as they were.
    SkillLevel = 100;
  }
  Print(kDisplayGeneral, "skill level set to %d%%\n", SkillLevel);
  // Multiplying before dividing matters: SkillLevel / 100 on its own is 0 for each level from 1 to
  // 99.
  NullMoveReduction = NullMoveReduction * SkillLevel / 100;
  CheckExtension = CheckExtension * SkillLevel / 100;
  LmrMinReduction = LmrMinReduction * SkillLevel / 100;
  LmrMaxReduction = LmrMaxReduction * SkillLevel / 100;
  return kDone;
}

int CommandSwindle(SearchBlock*) {
  if (std::strcmp(CommandArgs[1], "on") == 0)
    SwindleMode = 1;
  else if (std::strcmp(CommandArgs[1], "off") == 0)
    SwindleMode = 0;
  else
    return Usage("usage:  swindle on|off\n");
  return kDone;
}

int CommandAdaptive(SearchBlock*) {
  // Five values must follow the keyword: the estimated node rate, the smallest and largest hash
  // size, then the same pair for the pawn hash. The node rate goes through the size parser too.
  if (CommandArgCount != 6) return Usage("usage:  adaptive NPS min max\n");
  AdaptiveNps = ParseMemorySize(CommandArgs[1]);
  AdaptiveHashMin = ParseMemorySize(CommandArgs[2]);
  AdaptiveHashMax = ParseMemorySize(CommandArgs[3]);
  AdaptivePawnHashMin = ParseMemorySize(CommandArgs[4]);
  AdaptivePawnHashMax = ParseMemorySize(CommandArgs[5]);
  Print(kDisplayGeneral, "adaptive estimated NPS =  %s\n", FormatMemorySize(AdaptiveNps));
  Print(kDisplayGeneral, "adaptive minimum hsize =  %s\n", FormatMemorySize(AdaptiveHashMin));
  Print(kDisplayGeneral, "adaptive maximum hsize =  %s\n", FormatMemorySize(AdaptiveHashMax));
  Print(kDisplayGeneral, "adaptive minimum psize =  %s\n", FormatMemorySize(AdaptivePawnHashMin));
  Print(kDisplayGeneral, "adaptive maximum psize =  %s\n", FormatMemorySize(AdaptivePawnHashMax));
  return kDone;
}

int CommandTrace(SearchBlock*) {
  Usage("Sorry, but I can't display traces unless compiled with -DTRACE\n");
  int level;
  if (CommandArgCount < 2 || !ParseInt(CommandArgs[1], &level)) return Usage("usage:  trace <depth>\n");
  TraceLevel = level;
  std::printf("trace=%d\n", TraceLevel);
  std::fflush(stdout);
  return kDone;
}

int CommandSt(SearchBlock*) {
  if (CommandArgCount < 2) return Usage("usage:  st <time>\n");
  char* end = nullptr;
  // strtod stops at the first character it cannot use, so the test below compares end with both
  // ends of the word: "abc" and "3x" are refused. It also accepts "inf" and "nan", which isfinite
  // turns away.
  const double seconds = std::strtod(CommandArgs[1], &end);
  // Beyond about 248 days the centiseconds no longer fit.
  if (end == CommandArgs[1] || *end || !std::isfinite(seconds) || seconds < 0 || seconds * 100 > INT_MAX)
    return Usage("usage:  st <time>\n");
  // Stored in hundredths of a second: 2.5 becomes 250. Rounding keeps 0.29 at 29, where the
  // product in binary falls just below and truncation would give 28.
  SearchTimeLimit = static_cast<int>(std::lround(seconds * 100));
  Print(kDisplayGeneral, "search time set to %.2f.\n", SearchTimeLimit / 100.0);
  return kDone;
}

int CommandSurplus(SearchBlock*) {
  // A number that is no whole count of minutes (or too large) leaves the setting as it is.
  int minutes;
  // Minutes become hundredths of a second, so 5 is stored as 30000; the bound of 357913 minutes
  // keeps the product in an int. Without an argument the command just shows the current setting.
  if (CommandArgCount == 2 && ParseInt(CommandArgs[1], &minutes) && minutes >= 0 && minutes <= INT_MAX / 6000)
    TimeSurplusThreshold = minutes * 6000;
  Print(kDisplayGeneral, "time surplus set to %s.\n", FormatTime(static_cast<std::uint32_t>(TimeSurplusThreshold)));
  return kDone;
}

int CommandTimebook(SearchBlock*) {
  const char* usage = "usage:  timebook <percentage> <move span>\n";
  int factor, span;
  if (CommandArgCount < 3 || !ParseInt(CommandArgs[1], &factor) || !ParseInt(CommandArgs[2], &span))
    return Usage(usage);
  // Both words have parsed before either setting changes. A value out of range then becomes 0
  // instead of keeping its old value, independently of the other: "timebook 600 10" ends with
  // factor 0 and span 10.
  TimebookFactor = factor;
  TimebookSpan = span;
  if (TimebookFactor < 0 || TimebookFactor > 500) {
    Print(kDisplayAlways, "ERROR, factor must be >= 0 and <= 500\n");
    TimebookFactor = 0;
  }
  if (TimebookSpan < 0 || TimebookSpan > 30) {
    Print(kDisplayAlways, "ERROR, span must be >= 0 and <= 30\n");
    TimebookSpan = 0;
  }
  return kDone;
}

int CommandOperator(SearchBlock*) {
  if (CommandArgCount < 2) return Usage("usage:  operator <seconds>\n");
  const int seconds = ParseTimeText(CommandArgs[1]);
  // Checked before multiplying, which would overflow an int above 21474836 seconds. "1:30" passes
  // as 90 and is stored as 9000.
  if (seconds > INT_MAX / 100) return Usage("usage:  operator <seconds>\n");
  OperatorTime = seconds * 100;
  Print(kDisplayGeneral, "reserving %d seconds per move for operator overhead.\n", OperatorTime / 100);
  return kDone;
}

int CommandUsage(SearchBlock*) {
  std::int64_t percent;
  if (CommandArgCount < 2 || !ParseNumber(CommandArgs[1], INT64_MIN, INT64_MAX, &percent))
    return Usage("usage:  usage <percentage>\n");
  // Out-of-range percentages are clamped, not refused: 80 becomes 50 and -200 becomes -50. The
  // clamp runs on the 64-bit value, so the cast is exact.
  UsagePercent = static_cast<int>(percent < -50 ? -50 : percent > 50 ? 50 : percent);
  Print(kDisplayGeneral, "time usage up front set to %d percent increase/(-)decrease.\n", UsagePercent);
  return kDone;
}

int CommandPost(SearchBlock*) {
  PostMode = 1;
  return kDone;
}

int CommandNopost(SearchBlock*) {
  PostMode = 0;
  return kDone;
}

// Takes any int, negative ones included.
int CommandNoise(SearchBlock*) {
  int level;
  if (CommandArgCount < 2 || !ParseInt(CommandArgs[1], &level)) return Usage("usage:  noise <n>\n");
  NoiseLevel = level;
  Print(kDisplayGeneral, "noise level set to %d.\n", NoiseLevel);
  return kDone;
}

}  // namespace tolvak
