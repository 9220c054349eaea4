// The command interpreter: every command line of the program, whatever its source, runs through
// ExecuteOption, which splits it into words and tries the keyword rows in their fixed order.
#pragma once

#include <cstdio>

#include "board/game_state.h"
#include "board/search_block.h"

namespace tolvak {

// Results of ExecuteOption and of every command handler.
inline constexpr int kNoCommand = 0;     // the line is no command (the caller tries it as a move)
inline constexpr int kDone = 1;          // carried out (also empty lines, comments, usage messages)
inline constexpr int kRefused = 2;       // refused because a search or ponder search runs
inline constexpr int kRestart = 3;       // the input loop must restart (any search is aborted)
inline constexpr int kStartSearch = -1;  // search for the side to move now

inline constexpr int kMaxArgs = 512;
inline constexpr int kArgSize = 128;
inline constexpr int kTokenizeLimit = 4087;  // characters of a line that TokenizeLine looks at

// Words of the last split: CommandArgs[0] is the keyword; every buffer after the last word is empty, so a
// handler may read a missing word and find "". Nested ExecuteOption calls overwrite both.
inline char CommandArgs[kMaxArgs][kArgSize];
inline int CommandArgCount = 0;
// Full keyword of the row whose handler runs (the first word for a bare position line).
inline const char* CommandKeyword = "";

using CommandHandler = int (*)(SearchBlock* block);

// Helpers of the handlers. A search or ponder search runs: commands that would disturb it are refused.
inline bool Busy() { return Thinking || Pondering; }
// A reply that goes to standard output only, not to the log.
inline void Say(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// Splits line at runs of the delimiter characters into args (at most 512 words of at most 127
// characters; only the first 4,087 characters of the line are read). Returns the number of words.
int TokenizeLine(const char* line, char (*args)[kArgSize], const char* delimiters);

// 1 when word equals keyword or is a leading part of it (an empty word fits every keyword).
int MatchKeyword(const char* keyword, const char* word);

// Runs the line in CommandLine against the root block; a result above.
int ExecuteOption(SearchBlock* block);

// Copies text into CommandLine (cut at 4,351 characters) and runs it on the root block.
void SetCommandLine(const char* text);
int RunCommandLine(const char* text);

// A line whose first word holds more than three '/' is taken as a position in FEN.
int CommandFenLine(SearchBlock* block);

// Keyword rows, exposed for tests and for the help of other rooms.
enum class KeywordMatch { kPrefix, kExact, kPrefixNotEd, kSecondWordCreate, kBareFen };
struct KeywordRow {
  int number;  // place in the chain, 1 to 131; 0 for the bare position line between 106 and 107
  const char* keyword;
  KeywordMatch match;
  CommandHandler handler;
};
// The first row that fits the words, or null.
const KeywordRow* FindKeywordRow(const char* first_word, const char* second_word);

}  // namespace tolvak
