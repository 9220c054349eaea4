#include "board/pgn_reader.h"

#include <climits>
#include <cstring>
#include <string_view>

#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "board/setup.h"

namespace tolvak {

namespace {

// The first tag of a game is still to come (after a reset or after movetext).
bool new_game_pending = true;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsMoveNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// A number at the front of text (after blanks), clamped to the int range; 0 when there is none.
int LeadingNumber(const char* text) {
  while (IsBlank(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

// One line of at most 4,095 characters into PgnLineBuffer, cut at the newline with every carriage
// return made a blank. false at the end of the input.
bool ReadPgnLine(std::FILE* file) {
  if (file == kPgnConsole && PgnConsoleLine) {
    static char line[kCommandLineSize];
    if (PgnConsoleLine(line) < 0) return false;
    std::size_t length = strnlen(line, kPgnLineSize - 1);
    std::memcpy(PgnLineBuffer, line, length);
    PgnLineBuffer[length] = '\0';
  } else if (!std::fgets(PgnLineBuffer, kPgnLineSize, file)) {
    return false;
  }
  if (char* newline = std::strchr(PgnLineBuffer, '\n')) *newline = '\0';
  for (char* p = PgnLineBuffer; *p; ++p)
    if (*p == '\r') *p = ' ';
  ++PgnLineNumber;
  return true;
}

// Moves the first blank-separated word of PgnLineBuffer into out and removes it from the buffer;
// false when the buffer holds no more words.
bool TakeToken(char* out) {
  char* p = PgnLineBuffer;
  while (IsBlank(*p)) ++p;
  if (!*p) {
    PgnLineBuffer[0] = '\0';
    return false;
  }
  std::size_t n = 0;
  while (p[n] && !IsBlank(p[n])) ++n;
  std::memcpy(out, p, n);
  out[n] = '\0';
  std::memmove(PgnLineBuffer, p + n, std::strlen(p + n) + 1);
  return true;
}

// The value of a tag line: the text between its first double quote and the next one that is not
// escaped (a backslash before a quote or a backslash stands for that character). false when either
// quote is missing.
bool TagValue(const char* line, char* value, std::size_t size) {
  const char* open = std::strchr(line, '"');
  if (!open) return false;
  std::size_t n = 0;
  for (const char* p = open + 1; *p; ++p) {
    char c = *p;
    if (c == '"') {
      value[n] = '\0';
      return true;
    }
    if (c == '\\' && (p[1] == '"' || p[1] == '\\')) c = *++p;
    if (n + 1 < size) value[n++] = c;
  }
  return false;
}

// The first tag line of a game, handed out (so that the caller ends the game before it) but applied
// only at the next call: nothing of the new game, its FEN set-up or its tag values, may reach the old.
char deferred_tag[kCommandLineSize];
bool tag_deferred = false;
// Set after a reset by a reader that continues the current game: its first game keeps the stored start
// position.
bool keep_start_position = false;

// The tag's name: the word after "[" up to a blank or the value's quote.
std::string_view TagName(const char* line) {
  const char* p = line;
  while (IsBlank(*p)) ++p;
  if (*p == '[') ++p;
  while (IsBlank(*p)) ++p;
  std::size_t n = 0;
  while (p[n] && !IsBlank(p[n]) && p[n] != '"' && p[n] != ']') ++n;
  return {p, n};
}

// Stores the value of a tag line, or sets the position of a FEN tag up. 1 when the line is handed out
// as a tag, 0 for a FEN tag.
int ApplyTagLine(const char* line) {
  static char value[kPgnLineSize];
  if (!TagValue(line, value, sizeof value)) return 1;
  struct Row {
    const char* name;
    char* info;
  };
  const Row rows[] = {{"Event", PgnEvent},       {"Site", PgnSite},         {"Round", PgnRound},
                      {"Date", PgnDate},         {"WhiteElo", PgnWhiteElo}, {"White", PgnWhite},
                      {"BlackElo", PgnBlackElo}, {"Black", PgnBlack},       {"Result", GameResult}};
  const std::string_view name = TagName(line);
  for (const Row& row : rows) {
    if (name == row.name) {
      SetGameInfo(row.info, value);
      return 1;
    }
  }
  if (name == "FEN") {
    if (PgnFenTagSetUp) PgnFenTagSetUp(value);
    return 0;
  }
  return 1;
}

// A tag line (its first word begins with "["), whole in CommandLine. 1 when it is handed out, 0 for a
// FEN tag, which has set the position up instead.
int HandleTagLine() {
  std::size_t length = strnlen(PgnLineBuffer, kCommandLineSize - 1);
  std::memcpy(CommandLine, PgnLineBuffer, length);
  CommandLine[length] = '\0';
  PgnLineBuffer[0] = '\0';
  if (!new_game_pending) return ApplyTagLine(CommandLine);
  // A new game: it starts from its own position, and its tags are all there is of it.
  new_game_pending = false;
  ++PgnGameNumber;
  if (!keep_start_position) InitialPositionText[0] = '\0';
  keep_start_position = false;
  std::memcpy(deferred_tag, CommandLine, length + 1);
  tag_deferred = true;
  return 1;
}

// A word is move-like when, after a leading move number, it begins with a letter; the castling
// "0-0" and "0-0-0" count too.
bool MoveLike(const char* word) {
  if (std::strcmp(word, "0-0") == 0 || std::strcmp(word, "0-0-0") == 0) return true;
  while (IsMoveNumberChar(*word)) ++word;
  return IsLetter(*word);
}

// A comment or variation that begins with token (held in CommandLine): passes every token up to the
// point where comment, variation and bracket depths are all back to 0. Returns kPgnSuggestion (mode 1
// with a move-like word, left in CommandLine), kPgnEnd, or 3 to go on with the next item.
int SkipCommentOrVariation(std::FILE* file, int mode) {
  int variations = 0, comments = 0, brackets = 0;
  const int start_line = PgnLineNumber;
  static char kept[kCommandLineSize];
  kept[0] = '\0';
  static char token[kCommandLineSize];
  std::memcpy(token, CommandLine, std::strlen(CommandLine) + 1);
  for (;;) {
    for (char* c = token; *c; ++c) {
      if (*c == ';' && comments == 0) {  // the rest of the line is a comment
        *c = '\0';
        PgnLineBuffer[0] = '\0';
        break;
      }
      switch (*c) {
        case '{': ++comments; break;
        case '}': --comments; break;
        case '(': if (comments == 0) ++variations; break;
        case ')': if (comments == 0) --variations; break;
        case '[': if (comments == 0) ++brackets; break;
        case ']': if (comments == 0) --brackets; break;
        default: continue;
      }
      *c = ' ';
    }
    if (!kept[0]) {
      char* word = token;
      while (IsBlank(*word)) ++word;
      std::size_t n = 0;
      while (word[n] && !IsBlank(word[n])) ++n;
      word[n] = '\0';
      if (n && MoveLike(word)) std::memcpy(kept, word, n + 1);
    }
    bool forced = false;
    while (variations || comments || brackets) {
      if (TakeToken(token)) break;
      if (!ReadPgnLine(file)) return kPgnEnd;
      if (PgnLineNumber - start_line >= 100) {
        Print(kDisplayAlways, "ERROR.  comment spans over 100 lines, starting at line %d\n", start_line);
        variations = comments = brackets = 0;
        forced = true;
      }
    }
    if (forced || !(variations || comments || brackets)) {
      PgnLinePending = 1;
      if (mode == 1 && kept[0]) {
        std::memcpy(CommandLine, kept, std::strlen(kept) + 1);
        return kPgnSuggestion;
      }
      return 3;
    }
  }
}

}  // namespace

int ReadPGNItem(std::FILE* file, int mode) {
  if (!file) {
    PgnLineNumber = 0;
    PgnLinePending = 0;
    PgnLineBuffer[0] = '\0';
    new_game_pending = true;
    tag_deferred = false;
    keep_start_position = false;
    return 0;
  }
  if (mode == -2) return PgnLineNumber;
  if (mode == -1) {
    PgnLinePending = 0;
    mode = 0;
  }
  BookPlayValue = 0;
  if (tag_deferred) {
    tag_deferred = false;
    ResetGameInfo();
    ApplyTagLine(deferred_tag);
  }
  for (;;) {
    if (PgnLinePending && !TakeToken(CommandLine)) PgnLinePending = 0;
    if (!PgnLinePending) {
      if (!ReadPgnLine(file)) return kPgnEnd;
      if (PgnLineBuffer[0] == '%') continue;  // an escape line
      if (PgnLineNumber == 1 && std::strncmp(PgnLineBuffer, "\xEF\xBB\xBF", 3) == 0)  // a byte-order mark
        std::memmove(PgnLineBuffer, PgnLineBuffer + 3, std::strlen(PgnLineBuffer + 3) + 1);
      char* first = PgnLineBuffer;
      while (IsBlank(*first)) ++first;
      if (*first == '[') {
        if (HandleTagLine()) return kPgnTag;
        continue;
      }
      // Movetext (even a game without moves, "*" alone): the next tag line begins a new game.
      if (*first) new_game_pending = true;
      PgnLinePending = 1;
      continue;
    }
    char* token = CommandLine;
    // A ';' outside braces and variations comments out the rest of the line.
    std::size_t plain = std::strcspn(token, "{(;");
    if (token[plain] == ';') {
      token[plain] = '\0';
      PgnLineBuffer[0] = '\0';
      if (!token[0]) continue;
    }
    if (!std::strchr(token, '{') && !std::strchr(token, '(')) {
      std::size_t run = 0;
      while (IsMoveNumberChar(token[run])) ++run;
      if (run >= 2) std::memmove(token, token + run, std::strlen(token + run) + 1);
      if (IsLetter(token[0]) || std::strchr(token, '-')) {
        const char* rest = PgnLineBuffer;
        while (IsBlank(*rest)) ++rest;
        if (*rest == '{' && std::strchr(rest, '}'))
          if (const char* play = std::strstr(rest, "play")) BookPlayValue = LeadingNumber(play + 4);
        return kPgnMove;
      }
      continue;
    }
    int result = SkipCommentOrVariation(file, mode);
    if (result != 3) return result;
  }
}

void PgnContinueCurrentGame() { keep_start_position = true; }

int PgnResultToken(const char* token) { return token[std::strspn(token, "0123456789/-.*")] == '\0'; }

void ReportIllegalPgnToken(int move_number, const char* token) {
  Print(kDisplayAlways, "ERROR!  move %d: %s is illegal (line %d)\n", move_number, token, PgnLineNumber);
}

int SkipToNextGame(std::FILE* file) {
  int item;
  do item = ReadPGNItem(file, 0);
  while (item != kPgnTag && item != kPgnEnd);
  return item;
}

int ParsePGNMoveToken(SearchBlock* block, const char* text, int ply, int wtm) {
  if (std::strcmp(text, "exit") == 0) return -1;
  const char* move = text;
  if (std::strcmp(text, "0-0") != 0 && std::strcmp(text, "0-0-0") != 0) {
    move += std::strspn(text, "0123456789./-");
    if (!IsLetter(*move)) return 0;
  }
  char copy[128];  // a command word's size: longer text is no move anyway
  std::snprintf(copy, sizeof copy, "%s", move);
  return static_cast<int>(SanToMove(block, copy, ply, wtm, 1, 0));
}

}  // namespace tolvak
