#include "main/game_records.h"

#include <cstring>
#include <ctime>
#include <string>

#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "board/pgn_reader.h"
#include "board/setup.h"
#include "main/game_history.h"
#include "main/input.h"
#include "main/interpreter.h"
#include "platform/file.h"
#include "search/search_state.h"
#include "search/time_control.h"

namespace tolvak {

namespace {

// Splits the command line again at blank, tab and '=' (plus ';' where given): a path keeps its '/'.
void SplitForFileName(const char* delimiters) {
  CommandArgCount = TokenizeLine(CommandLine, CommandArgs, delimiters);
}

// Today's local date as year, month, day.
void Today(int* year, int* month, int* day) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  *year = local.tm_year + 1900;
  *month = local.tm_mon + 1;
  *day = local.tm_mday;
}

// A stored start position as a whole FEN record, which PGN readers require: single blanks (our own
// form reads "w  -" without castling rights) and the two move counters when they are missing.
}  // namespace

std::string FenTagText(const char* stored) {
  std::string fen;
  int fields = 0;
  for (const char* p = stored; *p;) {
    while (*p == ' ') ++p;
    if (!*p) break;
    if (!fen.empty()) fen += ' ';
    while (*p && *p != ' ') fen += *p++;
    ++fields;
  }
  if (fields == 4) fen += " 0 1";
  return fen;
}

namespace {

void ResetTimeControlCounts() {
  MovesToTimeControl[0] = MovesToTimeControl[1] = PrimaryMoves;
}

void SetUpFenTag(const char* fen) {
  char line[kCommandLineSize];
  std::snprintf(line, sizeof line, "setboard %s", fen);
  RunCommandLine(line);
}

int ReadConsoleLine(char* out) { return ReadInputLine(1, out); }

}  // namespace

void InstallPgnReaderHooks() {
  PgnConsoleLine = ReadConsoleLine;
  PgnFenTagSetUp = SetUpFenTag;
}

void StartGameFromInitialPosition(SearchBlock* block) {
  SetInitialPosition(block);
  MoveNumber = 1;
  if (!WhiteToMove) {
    WhiteToMove = 1;
    PassMove();
  }
}

void WritePgnTagValue(std::FILE* out, const char* value) {
  for (const char* p = value; *p; ++p) {
    if (*p == '"' || *p == '\\') std::fputc('\\', out);
    std::fputc(*p, out);
  }
}

void WriteTagSection(std::FILE* out) {
  int year, month, day;
  Today(&year, &month, &day);
  auto tag = [out](const char* name, const char* value) {
    std::fprintf(out, "[%s \"", name);
    WritePgnTagValue(out, value);
    std::fputs("\"]\n", out);
  };
  tag("Event", PgnEvent);
  tag("Site", PgnSite);
  std::fprintf(out, "[Date \"%4d.%02d.%02d\"]\n", year, month, day);
  tag("Round", PgnRound);
  tag("White", PgnWhite);
  tag("WhiteElo", PgnWhiteElo);
  tag("Black", PgnBlack);
  tag("BlackElo", PgnBlackElo);
  tag("Result", GameResult);
}

int CommandRead(SearchBlock* block) {
  if (Busy()) return kRefused;
  const bool append = std::strcmp(CommandKeyword, "reada") == 0;
  SplitForFileName(" \t=");
  ForgetLastSearch();
  std::FILE* file = kPgnConsole;
  if (CommandArgCount >= 2) {
    file = OpenRegularFile(CommandArgs[1]);
    if (!file) {
      std::printf("file %s does not exist.\n", CommandArgs[1]);
      std::fflush(stdout);
      return kDone;
    }
  } else {
    Say("type \"exit\" to terminate.\n");
  }
  const bool from_file = file != kPgnConsole;
  if (!append) {
    StartGameFromInitialPosition(block);
    ResetTimeControlCounts();
  }
  ReadPGNItem(nullptr, 0);
  if (append) PgnContinueCurrentGame();
  // Every game of the file is replayed from its own start ("reada" continues the current game with the
  // first): the first tag of a game empties the stored start position (a FEN tag then sets its own), and
  // once moves have been read the game starts anew.
  int game = PgnGameNumber;
  bool moves_read = false;
  bool skipping = false;   // the rest of a game after a move that cannot be read
  bool line_open = false;  // move texts written since the last line break
  for (;;) {
    if (!from_file) {
      std::printf("read.%s(%d): ", WhiteToMove ? "White" : "Black", MoveNumber);
      std::fflush(stdout);
    }
    int item = ReadPGNItem(file, 0);
    if (PgnGameNumber != game) {
      game = PgnGameNumber;
      skipping = false;
      if (moves_read || !append) {
        StartGameFromInitialPosition(block);
        ResetTimeControlCounts();
        moves_read = false;
      }
    }
    if (item == kPgnEnd) break;
    if (item != kPgnMove) continue;
    int parsed = ParsePGNMoveToken(block, CommandLine, 0, WhiteToMove);
    if (parsed < 0) break;
    if (skipping) continue;
    if (parsed == 0) {
      if (PgnResultToken(CommandLine)) continue;
      // The moves after it would be played by the wrong side: the game stops at its last legal move.
      if (line_open) std::printf("\n");
      line_open = false;
      ReportIllegalPgnToken(MoveNumber, CommandLine);
      if (!from_file) break;
      skipping = true;
      continue;
    }
    Move move = static_cast<Move>(parsed);
    char text[16];
    std::snprintf(text, sizeof text, "%s", MoveToSan(block, move, 0, WhiteToMove));
    if (from_file) {
      std::printf("%s ", text);
      line_open = true;
      if (!WhiteToMove && MoveNumber % 8 == 0) {
        std::printf("\n");
        line_open = false;
      }
    }
    WriteHistorySlot(HistoryFile, HistorySlotIndex(MoveNumber, WhiteToMove), text);
    MakeGameMove(block, move, WhiteToMove);
    AccountTimeControl(0, WhiteToMove);
    WhiteToMove ^= 1;
    if (WhiteToMove) ++MoveNumber;
    moves_read = true;
  }
  MovesOutOfBook = 0;
  std::printf("NOTICE: %d moves to next time control\n", MovesToTimeControl[RootWhiteToMove]);
  RootWhiteToMove = WhiteToMove ? 0 : 1;
  if (from_file) {
    std::printf("\n");
    std::fclose(file);
  }
  std::fflush(stdout);
  return kDone;
}

int CommandLoad(SearchBlock*) {
  if (Busy()) return kRefused;
  SplitForFileName(" \t=");
  if (CommandArgCount < 3) {
    Say("usage:  input <filename> title\n");
    return kDone;
  }
  std::FILE* file = OpenRegularFile(CommandArgs[1]);
  if (!file) {
    Say("file does not exist.\n");
    return kDone;
  }
  char title[kArgSize];
  std::snprintf(title, sizeof title, "%s", CommandArgs[2]);
  // Lines of at most 127 characters; the words of a line are split into a table of our own, so that
  // the command's words stay as they are until a setboard line runs.
  static char words[kMaxArgs][kArgSize];
  char line[kArgSize];
  auto next_line = [&]() -> int {
    if (!std::fgets(line, sizeof line, file)) return -1;
    if (char* newline = std::strchr(line, '\n')) *newline = '\0';
    if (char* cr = std::strchr(line, '\r')) *cr = ' ';
    return TokenizeLine(line, words, " \t;\n");
  };
  bool found = false;
  for (int n; !found && (n = next_line()) >= 0;)
    found = n > 0 && std::strcmp(words[0], "title") == 0 && std::strstr(line, title);
  if (found) {
    for (int n; (n = next_line()) >= 0;) {
      if (n > 0 && std::strcmp(words[0], "setboard") == 0) {
        RunCommandLine(line);
        break;
      }
    }
  }
  std::fclose(file);
  return kDone;
}

int CommandSavegame(SearchBlock*) {
  SplitForFileName(" \t;=");
  std::FILE* out = stdout;
  if (CommandArgCount >= 2) {
    out = std::fopen(CommandArgs[1], "w");
    if (!out) {
      std::printf("unable to open %s for write.\n", CommandArgs[1]);
      std::fflush(stdout);
      return kDone;
    }
  }
  WriteTagSection(out);
  char word[16];
  bool black_first = false;
  if (!(MoveNumber == 1 && WhiteToMove) && ReadHistorySlot(HistoryFile, 0, word, sizeof word))
    black_first = std::strcmp(word, "pass") == 0;
  if (InitialPositionText[0]) {
    std::fprintf(out, "[FEN \"%s\"]\n[SetUp \"1\"]\n", FenTagText(InitialPositionText).c_str());
  } else if (black_first) {
    std::fprintf(out, "[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\"]\n[SetUp \"1\"]\n");
  }
  std::fprintf(out, "\n");
  std::string line;
  if (black_first) line = "1... ";
  const int last = 2 * MoveNumber - WhiteToMove - 2;
  for (int i = black_first ? 1 : 0; i <= last; ++i) {
    ReadHistorySlot(HistoryFile, i, word, sizeof word);
    if (i % 2 == 0) line += std::to_string(i / 2 + 1) + ". ";
    line += word;
    line += ' ';
    if (line.size() >= 60) {
      std::fprintf(out, "%s\n", line.c_str());
      line.clear();
    }
  }
  std::fprintf(out, "%s%s\n", line.c_str(), GameResult);
  if (out != stdout) std::fclose(out);
  Say("PGN save complete.\n");
  return kDone;
}

int CommandPgn(SearchBlock*) {
  if (CommandArgCount < 3) {
    Say("usage:  pgn <tag> <value>\n");
    return kDone;
  }
  const char* tag = CommandArgs[1];
  char* all_words = nullptr;
  char* one_word = nullptr;
  if (std::strcmp(tag, "Event") == 0) all_words = PgnEvent;
  if (std::strcmp(tag, "Site") == 0) all_words = PgnSite;
  if (std::strcmp(tag, "White") == 0) all_words = PgnWhite;
  if (std::strcmp(tag, "Black") == 0) all_words = PgnBlack;
  if (std::strcmp(tag, "Round") == 0) one_word = PgnRound;
  if (std::strcmp(tag, "WhiteElo") == 0) one_word = PgnWhiteElo;
  if (std::strcmp(tag, "BlackElo") == 0) one_word = PgnBlackElo;
  if (all_words) {
    std::string value;
    for (int i = 2; i < CommandArgCount; ++i) {
      value += CommandArgs[i];
      value += ' ';
    }
    SetGameInfo(all_words, value.c_str());
  } else if (one_word) {
    SetGameInfo(one_word, CommandArgs[2]);
  }
  return kDone;
}

int CommandTags(SearchBlock*) {
  WriteTagSection(stdout);
  std::fflush(stdout);
  return kDone;
}

}  // namespace tolvak
