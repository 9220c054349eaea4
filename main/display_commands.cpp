/*
 * Answers the commands that show the program's state or change how it reports, working on shared
 * globals and printing to the console. A table drives the display options: a typed word is looked
 * up in it, and the row found gives both the bit in DisplayOptions and the message to print. Help
 * text and move history are read from their files whenever they are asked for. The chess-server
 * settings are only stored here. No handler tests Busy(), so whatever is added here has to
 * tolerate a running search.
 */
#include "main/display_commands.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "board/game_state.h"
#include "board/output.h"
#include "book/book_probe.h"
#include "egtb/probe.h"
#include "evaluate/pawn_hash.h"
#include "main/game_history.h"
#include "main/input.h"
#include "main/interpreter.h"
#include "main/tool_number.h"
#include "platform/input.h"
#include "search/search_state.h"
#include "search/transref.h"

namespace tolvak {

namespace {

// One kind of output that can be switched: the word that turns it on, the word that turns it off,
// the reply to each, and the line that "display *" prints while it is on.
struct DisplayCategory {
  const char* word;
  const char* no_word;
  const char* set_message;
  const char* cleared_message;
  const char* listing;
};

// Bit 1 << i for row i.
constexpr DisplayCategory kDisplayCategories[10] = {
    {"time", "notime", "display time for moves played in game.\n",
     "don't display time for moves played in game.\n", "display time for moves\n"},
    {"changes", "nochanges", "display PV each time it changes.\n", "don't display PV each time it changes.\n",
     "display variation when it changes.\n"},
    {"variation", "novariation", "display PV at end of each iteration.\n",
     "don't display PV at end of each iteration.\n", "display variation at end of iteration.\n"},
    {"stats", "nostats", "display statistics at end of each search.\n",
     "don't display statistics at end of each search.\n", "display basic search stats.\n"},
    {"extstats", "noextstats", "display extended statistics at end of each search.\n",
     "don't display extended statistics at end of each search.\n", "display extended search stats.\n"},
    {"moves", "nomoves", "display ply-1 moves as they are searched.\n",
     "don't display ply-1 moves as they are searched.\n", "display ply-1 moves as they are searched.\n"},
    {"movenum", "nomovenum", "display move numbers in variations.\n",
     "don't display move numbers in variations.\n", "display move numbers in variations.\n"},
    {"general", "nogeneral", "display informational messages.\n", "don't display informational messages.\n",
     "display general messages.\n"},
    {"nodes", "nonodes", "display ply-1 node counts after each iteration.\n",
     "don't display ply-1 node counts after each iteration.\n", "display ply-1 node counts every iteration.\n"},
    {"ply1", "noply1", "display ply-1 moves/evaluations.\n", "don't display ply-1 moves/evaluations.\n",
     "display ply-1 moves and evaluations.\n"},
};

constexpr int kHelpPageLines = 23;

// Only a person at a terminal reads the pages; a front end or a script must not lose its next line.
bool PersonReadsPages() { return !XboardMode && InputIsStandard() && DescriptorIsTerminal(0); }

}  // namespace

// Row i gives 2 * i for its plain word and 2 * i + 1 for its "no" word: "nochanges" in row 1
// returns 3, which means clear bit 1 << 1. The first match wins, so row order decides an
// abbreviation that fits two words, as "move" fits "moves" and "movenum". Moving a row also
// changes its bit.
int FindDisplayWord(const char* word) {
  for (int i = 0; i < 10; ++i) {
    if (MatchKeyword(kDisplayCategories[i].word, word)) return 2 * i;
    if (MatchKeyword(kDisplayCategories[i].no_word, word)) return 2 * i + 1;
  }
  return -1;
}

int CommandDisplay(SearchBlock*) {
  if (CommandArgCount < 2) {
    DisplayBoard(stdout, DisplayPosition);
    std::fflush(stdout);
    return kDone;
  }
  const char* word = CommandArgs[1];
  if (std::strcmp(word, "*") == 0) {
    for (int i = 0; i < 10; ++i)
      if (DisplayOptions & (1 << i)) std::fputs(kDisplayCategories[i].listing, stdout);
    std::fflush(stdout);
    return kDone;
  }
  // An empty word is kept away from the lookup, since it is the beginning of any keyword. A word
  // that is not found is ignored without a message.
  int found = word[0] ? FindDisplayWord(word) : -1;
  if (found < 0) return kDone;
  const DisplayCategory& row = kDisplayCategories[found / 2];
  // Halving drops the on/off part and leaves the row, whose number is also the bit number: 14 and
  // 15 both give row 7 and bit 128.
  int bit = 1 << (found / 2);
  if (found % 2 == 0) {
    DisplayOptions |= bit;
    Print(kDisplayGeneral, "%s", row.set_message);
  } else {
    DisplayOptions &= ~bit;
    Print(kDisplayGeneral, "%s", row.cleared_message);
  }
  return kDone;
}

int CommandInfo(SearchBlock*) {
  Print(kDisplayGeneral, "Tolvak version %s\n", Version);
  Print(kDisplayGeneral, "number of threads =         %2d\n", SmpMaxThreads.load());
  Print(kDisplayGeneral, "hash table memory =      %s\n",
        FormatMemorySize(static_cast<std::int64_t>(TransRefEntries * 16)));
  Print(kDisplayGeneral, "pawn hash table memory = %s\n",
        FormatMemorySize(static_cast<std::int64_t>(PawnHashEntries * 32)));
  Print(kDisplayGeneral, "EGTB cache memory =      %s\n", FormatMemorySize(TablebaseCache().size));
  // The times are in centiseconds: 543000 gives 90 minutes here and 30 left-over seconds below.
  auto minutes = [](int time) { return time / 6000; };
  auto seconds = [](int time) { return (time / 100) % 60; };
  if (SuddenDeathMode == 0) {
    Print(kDisplayGeneral, "%d moves/%d minutes %d seconds primary time control\n", PrimaryMoves,
          minutes(PrimaryTime), seconds(PrimaryTime));
    Print(kDisplayGeneral, "%d moves/%d minutes %d seconds secondary time control\n", SecondaryMoves,
          minutes(SecondaryTime), seconds(SecondaryTime));
  } else if (SuddenDeathMode == 1) {
    Print(kDisplayGeneral, " game/%d minutes primary time control\n", minutes(PrimaryTime));
  } else {
    Print(kDisplayGeneral, "%d moves/%d minutes primary time control\n", PrimaryMoves, minutes(PrimaryTime));
    Print(kDisplayGeneral, "game/%d minutes secondary time control\n", minutes(SecondaryTime));
  }
  if (TimeIncrement != 0) Print(kDisplayGeneral, "increment %d seconds.\n", TimeIncrement / 100);
  Print(kDisplayGeneral, "book frequency (freq)..............%4.2f\n", BookFrequencyWeight);
  Print(kDisplayGeneral, "book static evaluation (eval)......%4.2f\n", BookEvalWeight);
  Print(kDisplayGeneral, "book learning (learn)..............%4.2f\n", BookLearnWeight);
  return kDone;
}

int CommandHelp(SearchBlock*) {
  // The name is relative, so the file is looked for in the current directory.
  std::FILE* file = std::fopen("tolvak.hlp", "r");
  if (!file) {
    Say("ERROR.  Unable to open \"tolvak.hlp\" -- help unavailable\n");
    return kDone;
  }
  char topic[kArgSize];
  std::snprintf(topic, sizeof topic, "%s", CommandArgCount > 1 ? CommandArgs[1] : "");
  char line[128];
  if (topic[0]) {
    bool found = false;
    // Skips to the first line that starts with '<' and holds the topic anywhere in it, with case
    // respected. The file then stands just after that line, and the loop further down prints from
    // there. Without a topic, printing starts at the top of the file.
    while (std::fgets(line, sizeof line, file))
      if (line[0] == '<' && std::strstr(line, topic)) {
        found = true;
        break;
      }
    if (!found) {
      std::printf("Sorry, no help available for \"%s\"\n", topic);
      std::fflush(stdout);
      std::fclose(file);
      return kDone;
    }
  }
  int shown = 0;
  // The pager's answer line is read into a buffer of its own: CommandLine still holds "help".
  static char answer[kCommandLineSize];
  while (std::fgets(line, sizeof line, file)) {
    // The newline has to go before the comparison, or "<end>" would not match. A line of more than
    // 127 characters arrives in pieces, and each piece is printed and counted as a line of its
    // own.
    if (char* newline = std::strchr(line, '\n')) *newline = 0;
    if (std::strcmp(line, "<end>") == 0) break;
    std::printf("%s\n", line);
    // The count goes back to 0 only after an answer. Where no person reads, it passes 23 once and
    // the rest of the text runs through without a stop.
    if (++shown == kHelpPageLines && PersonReadsPages()) {
      std::printf("<return> for more...");
      std::fflush(stdout);
      // The end of input ends only the listing, so the file is still closed below.
      if (ReadInputLine(1, answer) < 0) break;
      shown = 0;
    }
  }
  std::fflush(stdout);
  std::fclose(file);
  return kDone;
}

int CommandHistory(SearchBlock*) {
  if (!HistoryFile) return kDone;
  std::printf("    white       black\n");
  // The half-moves already played: at move 3 this is 4 with White to move and 5 with Black to
  // move. Even slots are White's and odd ones Black's, so slot 4 opens row 3.
  int half_moves = 2 * MoveNumber - WhiteToMove - 1;
  for (int i = 0; i < half_moves; ++i) {
    char text[16];
    ReadHistorySlot(HistoryFile, i, text, sizeof text);
    if (i % 2 == 0) std::printf("%3d", i / 2 + 1);
    std::printf("  %-10s", text);
    if (i % 2 == 1) std::printf("\n");
  }
  // With Black to move, the last row holds only White's move and has no newline yet; this fills
  // the gap and ends the row.
  if (!WhiteToMove) std::printf("  ...\n");
  std::fflush(stdout);
  return kDone;
}

int CommandBatch(SearchBlock*) {
  if (std::strcmp(CommandArgs[1], "on") == 0)
    BatchMode = 1;
  else if (std::strcmp(CommandArgs[1], "off") == 0)
    BatchMode = 0;
  else
    Say("usage:  batch on|off\n");
  return kDone;
}

int CommandLinelength(SearchBlock*) {
  if (CommandArgCount > 2) {
    Say("usage:  linelength <n>\n");
    return kDone;
  }
  // Without a number the test is skipped and the command just reports the present length.
  if (CommandArgCount == 2 && !ReadToolNumber(CommandArgs[1], 1, INT_MAX, &LineLength)) {
    Say("usage:  linelength <n>\n");
    return kDone;
  }
  std::printf("line length set to %d.\n", LineLength);
  std::fflush(stdout);
  return kDone;
}

int CommandKibitz(SearchBlock*) {
  int level;
  // The level goes into a local first, so a refused word leaves KibitzLevel as it was.
  if (CommandArgCount < 2 || !ReadToolNumber(CommandArgs[1], 0, 15, &level)) {
    Say("usage:  kibitz <level>\n");
    return kDone;
  }
  KibitzLevel = level;
  return kDone;
}

int CommandWhisper(SearchBlock*) {
  int level;
  if (CommandArgCount < 2 || !ReadToolNumber(CommandArgs[1], 0, 15, &level)) {
    Say("usage:  whisper <level>\n");
    return kDone;
  }
  // Both commands share KibitzLevel: 0 to 15 means kibitz and 16 to 31 whisper, so "whisper 3"
  // stores 19. The limit of 15 keeps the two ranges apart, and the later command replaces the
  // earlier one.
  KibitzLevel = level + 16;
  return kDone;
}

int CommandChannel(SearchBlock*) {
  // '/' and '=' stay inside the title.
  CommandArgCount = TokenizeLine(CommandLine, CommandArgs, " \t;");
  int channel;
  if (CommandArgCount < 2 || !ReadToolNumber(CommandArgs[1], INT_MIN, INT_MAX, &channel)) {
    Say("usage:  channel <n> [title]\n");
    return kDone;
  }
  // Channel 0 keeps the number already set, while the title below is still replaced.
  if (channel != 0) IcsChannel = channel;
  // The title setting holds 31 characters; a longer title is cut there.
  std::size_t kept = 0;
  // Asterisks are dropped and take up no room: "a*b" is kept as "ab". The size test leaves one
  // place for the closing zero. Blanks split words, so only the first word after the number
  // becomes the title.
  for (const char* p = CommandArgs[2]; *p && kept + 1 < sizeof IcsChannelTitle; ++p)
    if (*p != '*') IcsChannelTitle[kept++] = *p;
  IcsChannelTitle[kept] = 0;
  return kDone;
}

}  // namespace tolvak
