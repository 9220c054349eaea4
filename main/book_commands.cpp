/*
 * Parses the console lines that build an opening book, tune how its moves are chosen and switch
 * its learning. The handlers read the shared CommandArgs and CommandArgCount and for the most part
 * just store a setting in a global, while creating a book, switching it on or off and clearing its
 * learning call into the book code. CommandBook splits CommandLine again by its own rules before
 * it looks at a word, so its count replaces the one left there before. The other handlers rely on
 * words that are already split when they start.
 */
#include "main/book_commands.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/command_number.h"
#include "board/game_state.h"
#include "board/output.h"
#include "book/book_create.h"
#include "book/book_file.h"
#include "book/book_learn.h"
#include "book/book_probe.h"
#include "main/interpreter.h"
#include "main/main_loop.h"

namespace tolvak {

namespace {

// A typed count; a word that is no number in range reads as 0, as the usage of these settings expects.
int TypedInt(const char* word) {
  // Both limits lie inside a 32-bit int, so 3000000000 is refused by the parser and becomes 0
  // here, not a wrapped value.
  int value = 0;
  if (!ParseCommandInt(word, -1000000000, 1000000000, &value)) value = 0;
  return value;
}

// A win/lose percentage, read as atof reads it; refused when it is negative or does not fit a double.
bool ReadWinLosePercent(const char* word, double* percent) {
  // The null end pointer means that trailing text is ignored: "50%" gives 50, and a word that
  // starts with no number gives 0, which is accepted.
  const double value = std::strtod(word, nullptr);
  // An overflow such as 1e999 comes back as infinity, and strtod also reads "inf" and "nan";
  // isfinite stops them before percent is written.
  if (!std::isfinite(value) || value < 0) return false;
  *percent = value;
  return true;
}

// "<book> create <pgn> <maxply> [minplay] [win/lose %]".
void CreateBookCommand(SearchBlock* block, int n) {
  int max_ply = 0, min_play = 0;
  double win_lose = 0;
  // n counts the book name as word 0, so four words are the least. The short-circuit tests read an
  // optional word only if it was typed: "b.bin create g.pgn 60 5" has n = 5 and gives max_ply 60,
  // min_play 5 and win_lose 0.
  const bool ok = n >= 4 && ParseCommandInt(CommandArgs[3], 0, INT_MAX, &max_ply) &&
                  (n < 5 || ParseCommandInt(CommandArgs[4], 0, INT_MAX, &min_play)) &&
                  (n < 6 || ReadWinLosePercent(CommandArgs[5], &win_lose));
  if (!ok) {
    Print(kDisplayAlways, "usage:  <binfile> create <pgn-filename> ");
    Print(kDisplayAlways, "maxply [minplay] [win/lose %%]\n");
    return;
  }
  CreateBook(block, CommandArgs[2], CommandArgs[0], max_ply, min_play, win_lose);
}

}  // namespace

int CommandBook(SearchBlock* block) {
  // File names may hold '/' and '=': split at blanks, tabs and ';' only.
  int n = CommandArgCount = TokenizeLine(CommandLine, CommandArgs, " \t;");
  const char* option = CommandArgs[1];
  // In this form word 0 is the book file to build; for the options below it is just the command
  // name.
  if (std::strcmp(option, "create") == 0) {
    CreateBookCommand(block, n);
    return kDone;
  }
  if (std::strcmp(option, "on") == 0) {
    BookOn();
  } else if (std::strcmp(option, "off") == 0) {
    BookOff();
  } else if (std::strcmp(option, "mask") == 0) {
    if (n < 4) {
      Print(kDisplayAlways, "usage:  book mask accept|reject value\n");
    } else if (std::strcmp(CommandArgs[2], "accept") == 0) {
      BookAcceptMask = PGNAnnotationMask(CommandArgs[3]);
      // The newer mask wins, so no annotation bit is both accepted and rejected: accepting 12
      // against a reject mask of 6 leaves 2 to reject.
      BookRejectMask &= ~BookAcceptMask;
    } else if (std::strcmp(CommandArgs[2], "reject") == 0) {
      BookRejectMask = PGNAnnotationMask(CommandArgs[3]);
      BookAcceptMask &= ~BookRejectMask;
    } else {
      Print(kDisplayAlways, "usage:  book mask accept|reject value\n");
    }
  } else if (std::strcmp(option, "random") == 0) {
    if (n < 3) {
      Print(kDisplayAlways, "usage:  book random <n>\n");
    } else {
      // A word that is no number stores 0, the same as asking for the best line after the search.
      BookRandom = TypedInt(CommandArgs[2]);
      if (BookRandom == 0)
        Print(kDisplayAlways, "play best book line after search.\n");
      else if (BookRandom == 1)
        Print(kDisplayAlways, "choose from book moves randomly (using weights.)\n");
      else
        Print(kDisplayAlways, "valid options are 0-1.\n");
    }
  } else if (std::strcmp(option, "trigger") == 0) {
    if (n < 3) {
      Print(kDisplayAlways, "usage:  book trigger <n>\n");
    } else {
      BookTrigger = TypedInt(CommandArgs[2]);
      Print(kDisplayAlways, "search book moves if the most popular was not played\n");
      Print(kDisplayAlways, "at least %d times.\n", BookTrigger);
    }
  } else if (std::strcmp(option, "width") == 0) {
    if (n < 3) {
      Print(kDisplayAlways, "usage:  book width <n>\n");
    } else {
      BookWidth = TypedInt(CommandArgs[2]);
      Print(kDisplayAlways, "choose from %d best moves.\n", BookWidth);
    }
  } else {
    Print(kDisplayAlways, "usage:  book [option] [filename] [maxply] [minplay]\n");
  }
  return kDone;
}

int CommandBookWeights(SearchBlock*) {
  if (CommandArgCount < 2) {
    Print(kDisplayGeneral, "frequency (freq)..............%4.2f\n", BookFrequencyWeight);
    Print(kDisplayGeneral, "static evaluation (eval)......%4.2f\n", BookEvalWeight);
    Print(kDisplayGeneral, "learning (learn)..............%4.2f\n", BookLearnWeight);
    return kDone;
  }
  // atof turns text that is no number into 0. A name other than the three below changes nothing
  // and prints nothing.
  const float value = static_cast<float>(std::atof(CommandArgs[2]));
  if (std::strcmp(CommandArgs[1], "freq") == 0)
    BookFrequencyWeight = value;
  else if (std::strcmp(CommandArgs[1], "eval") == 0)
    BookEvalWeight = value;
  else if (std::strcmp(CommandArgs[1], "learn") == 0)
    BookLearnWeight = value;
  return kDone;
}

int CommandBk(SearchBlock*) {
  std::printf("\t%s\n\n", BookReplyText);
  // Output to a pipe waits in a buffer, so without the flush a front end could be left waiting for
  // a reply already written.
  std::fflush(stdout);
  return XboardMode ? kDone : kNoCommand;
}

int CommandShow(SearchBlock*) {
  if (CommandArgCount < 2) {
    Say("usage:  show book\n");
    return kDone;
  }
  if (MatchKeyword("book", CommandArgs[1])) {
    ShowBookStats = !ShowBookStats;
    Print(kDisplayGeneral, ShowBookStats ? "show book statistics\n" : "don't show book statistics\n");
  }
  return kDone;
}

int CommandLearn(SearchBlock*) {
  if (CommandArgCount != 2) return kDone;
  // Tested before the number, since TypedInt would read "clear" as 0 and turn learning off
  // instead.
  if (MatchKeyword("clear", CommandArgs[1])) {
    ClearBookLearning();
    return kDone;
  }
  BookLearningEnabled = TypedInt(CommandArgs[1]);
  Print(kDisplayGeneral, BookLearningEnabled ? "book learning enabled\n" : "book learning disabled\n");
  return kDone;
}

}  // namespace tolvak
