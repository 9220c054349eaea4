/*
 * Adjusts the program to the opponent it faces. CommandList fills the name lists, and CommandName
 * looks the opponent up in them to set book width, draw and resignation limits, kibitzing and a
 * personal book or personality, so the lists must be filled before the name arrives.
 * CommandComputer and CommandRating set limits without a list, and CommandMode switches tournament
 * behaviour and the book weights. The results land in globals such as AcceptDraws and
 * ResignThreshold, which the main loop reads after each search.
 */
#include "main/opponent_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "board/command_number.h"
#include "board/game_state.h"
#include "board/output.h"
#include "book/book_file.h"
#include "book/book_learn.h"
#include "book/book_probe.h"
#include "main/game_commands.h"
#include "main/interpreter.h"
#include "search/search_state.h"

namespace tolvak {

namespace {

constexpr int kListSlots = 128;
constexpr const char* kListNames[6] = {"AK", "B", "C", "GM", "IM", "SP"};
// Indexes into kListNames and player_lists; the order must match the names above.
enum { kAK, kB, kC, kGM, kIM, kSP };

// Names as typed; an empty string is an empty slot.
std::string player_lists[6][kListSlots];
// Slot i here and in the next array belongs to slot i of the SP list; an empty string means that
// the player has none.
std::string special_books[kListSlots];
std::string special_personalities[kListSlots];

// What "name" does for a player on the computer, GM or IM list, in this order. A titled player
// (GM, IM) also gets draws accepted, resignation at most at the cap, and no kibitz.
struct ListedOpponent {
  int list;
  const char* message;
  int book_width;
  int resign_threshold_cap, resign_count, draw_offer_count;  // titled players only
};
// A name on several lists gets each fitting row, the later one winning: on C and IM it ends with a
// book width of 4 but still counts as a computer.
constexpr ListedOpponent kListedOpponents[] = {
    {kC, "playing a computer!\n", 1, 0, 0, 0},
    {kGM, "playing a GM!\n", 3, 6, 4, 4},
    {kIM, "playing an IM!\n", 4, 9, 5, 4},
};

// Returns the first slot that holds exactly this name, or -1. Empty slots are skipped so that an
// empty name cannot match one.
int FindInList(int list, const char* name) {
  for (int i = 0; i < kListSlots; ++i)
    if (!player_lists[list][i].empty() && player_lists[list][i] == name) return i;
  return -1;
}

}  // namespace

void ResetOpponentLists() {
  for (auto& list : player_lists)
    for (std::string& name : list) name.clear();
  for (std::string& book : special_books) book.clear();
  for (std::string& personality : special_personalities) personality.clear();
}

int CommandComputer(SearchBlock*) {
  Print(kDisplayGeneral, "playing a computer!\n");
  // DecideResignOrDraw multiplies the threshold by 100, so 10 means scores below -1000.
  ResignThreshold = 10;
  ComputerOpponent = 1;
  AcceptDraws = 1;
  ResignCounter = 4;
  BookWidth = 1;
  UsagePercent = 0;
  SetActiveStartBook(ComputerBookFile ? ComputerBookFile : StartBookFile);
  return kDone;
}

// Sets the game tags, then applies AK, the computer and titled rows, and last the special player.
// Tournament mode keeps the tags but skips the lists.
int CommandName(SearchBlock*) {
  if (CommandArgCount < 2) {
    Say("usage:  name <name>\n");
    return kDone;
  }
  char name[kArgSize];
  std::snprintf(name, sizeof name, "%s", CommandArgs[1]);
  char program[kGameInfoSize];
  std::snprintf(program, sizeof program, "Tolvak %s", Version);
  // The side to move is taken to be the opponent's.
  if (WhiteToMove) {
    SetGameInfo(PgnWhite, name);
    SetGameInfo(PgnBlack, program);
  } else {
    SetGameInfo(PgnBlack, name);
    SetGameInfo(PgnWhite, program);
  }
  Print(kDisplayGeneral, "Tolvak %s vs %s\n", Version, name);
  // Lowered only after the tags and the message have used the name as typed; the lookups below see
  // the lower-case form.
  for (char* p = name; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  if (TournamentMode != 1) {
    if (FindInList(kAK, name) >= 0) KibitzLevel = 4;
    for (const ListedOpponent& o : kListedOpponents) {
      if (FindInList(o.list, name) < 0) continue;
      Print(kDisplayGeneral, "%s", o.message);
      BookWidth = o.book_width;
      if (o.list == kC) {
        UsagePercent = 0;
        ComputerOpponent = 1;
        // Leaves before the titled settings; the zeros of the computer row would otherwise reach
        // ResignCount and DrawOfferCount.
        continue;
      }
      AcceptDraws = 1;
      // The cap only lowers: against a GM 8 becomes 6 and 5 stays, and 0, which switches resigning
      // off, stays 0.
      if (ResignThreshold > o.resign_threshold_cap) ResignThreshold = o.resign_threshold_cap;
      ResignCount = o.resign_count;
      DrawOfferCount = o.draw_offer_count;
      KibitzLevel = 0;
    }
    int sp = FindInList(kSP, name);
    if (sp >= 0) {
      Print(kDisplayGeneral, "playing a special player!\n");
      if (!special_books[sp].empty()) {
        // If the file cannot be opened, the start book in use stays in place.
        if (std::FILE* book = std::fopen(special_books[sp].c_str(), "rb"))
          SetActiveStartBook(book);
        else
          Print(kDisplayAlways, "Error!  unable to open %s for player %s.\n", special_books[sp].c_str(), name);
      }
      if (!special_personalities[sp].empty()) {
        std::string line = "personality load " + special_personalities[sp];
        // Runs through the interpreter and so overwrites CommandLine and CommandArgs; name is a
        // separate copy.
        RunCommandLine(line.c_str());
      }
    }
  }
  if (SmpMaxThreads >= 2)
    std::printf("tellicsnoalias kibitz Hello from Tolvak v%s! (%d cpus)\n", Version, SmpMaxThreads.load());
  else
    std::printf("tellicsnoalias kibitz Hello from Tolvak v%s! (%d cpu)\n", Version, 1);
  std::fflush(stdout);
  return kDone;
}

// With only a list name it prints that list. Otherwise the words are handled from left to right,
// and a file that cannot be opened ends the command while earlier changes stay.
int CommandList(SearchBlock*) {
  int list = -1;
  for (int i = 0; i < 6; ++i)
    if (std::strcmp(CommandArgs[1], kListNames[i]) == 0) list = i;
  if (list < 0) {
    Say("usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n");
    return kDone;
  }
  const char* title = kListNames[list];
  if (CommandArgCount < 3) {
    Print(kDisplayGeneral, "%s List:\n", title);
    for (int i = 0; i < kListSlots; ++i) {
      if (player_lists[list][i].empty()) continue;
      Print(kDisplayGeneral, "%s", player_lists[list][i].c_str());
      if (list == kSP) {
        if (!special_books[i].empty()) Print(kDisplayGeneral, "  book=%s", special_books[i].c_str());
        if (!special_personalities[i].empty())
          Print(kDisplayGeneral, "  personality=%s", special_personalities[i].c_str());
      }
      Print(kDisplayGeneral, "\n");
    }
    return kDone;
  }
  // The words are copied first: loading nothing here, but the lists must not depend on CommandArgs later.
  const int words = CommandArgCount;
  int target = -1;  // the special player a "+name" of this line added
  for (int w = 2; w < words; ++w) {
    const char* word = CommandArgs[w];
    if (word[0] == '-') {
      int i = FindInList(list, word + 1);
      if (i >= 0) {
        player_lists[list][i].clear();
        Print(kDisplayGeneral, "%s removed from %s list.\n", word + 1, title);
      }
    } else if (word[0] == '+') {
      if (FindInList(list, word + 1) >= 0)
        Print(kDisplayGeneral, "Warning: %s is already in %s list.\n", word + 1, title);
      int slot = -1;
      for (int i = 0; i < kListSlots && slot < 0; ++i)
        if (player_lists[list][i].empty()) slot = i;
      // A full list skips this name only; the words after it are still handled.
      if (slot < 0) {
        Print(kDisplayGeneral, "ERROR!  %s list is full at 128 entries\n", title);
        continue;
      }
      player_lists[list][slot] = word + 1;
      Print(kDisplayGeneral, "%s added to %s list.\n", word + 1, title);
      if (list == kSP) target = slot;
    } else if (std::strcmp(word, "clear") == 0) {
      for (auto& entry : player_lists[list]) entry.clear();
    } else if (std::strcmp(word, "book") == 0 && target >= 0 && w + 1 < words) {
      const char* file = CommandArgs[++w];
      // The word gm becomes BookPath/gm.bin, while a name that already contains .bin gets no
      // second ending.
      std::string path = std::string(BookPath) + "/" + file + (std::strstr(file, ".bin") ? "" : ".bin");
      // Opened only to prove that it can be read. The path is what gets stored, and CommandName
      // opens the book when the player appears.
      std::FILE* f = std::fopen(path.c_str(), "r");
      if (!f) {
        Print(kDisplayAlways, "ERROR  book file %s can not be opened\n", path.c_str());
        return kDone;
      }
      std::fclose(f);
      special_books[target] = path;
    } else if (std::strcmp(word, "personality") == 0 && target >= 0 && w + 1 < words) {
      const char* file = CommandArgs[++w];
      // Unlike the book path, this one gets no directory in front.
      std::string path = std::string(file) + (std::strstr(file, ".tpf") ? "" : ".tpf");
      std::FILE* f = std::fopen(path.c_str(), "r");
      if (!f) {
        Print(kDisplayAlways, "ERROR  personality file %s can not be opened\n", path.c_str());
        return kDone;
      }
      std::fclose(f);
      special_personalities[target] = path;
    } else {
      // Also reached by "book" or "personality" without an added name before it on this line or
      // without a file after it.
      Say("error, name must be preceeded by +/- flag.\n");
    }
  }
  return kDone;
}

int CommandRating(SearchBlock*) {
  if (CommandArgCount < 3) {
    Say("usage:  rating <Tolvak> <opponent>\n");
    return kDone;
  }
  int own = 0, opponent = 0;
  // A word that does not parse counts as 0, and two zeros are replaced by the default pair below.
  if (!ParseCommandInt(CommandArgs[1], -100000, 100000, &own)) own = 0;
  if (!ParseCommandInt(CommandArgs[2], -100000, 100000, &opponent)) opponent = 0;
  OwnRating = own;
  OpponentRating = opponent;
  if (OwnRating == 0 && OpponentRating == 0) {
    OwnRating = 2500;
    OpponentRating = 2300;
  }
  if (ComputerOpponent) {
    AbsoluteDrawScore = 1;
  } else {
    const int d = OwnRating - OpponentRating;
    // A stronger opponent gives 20, near equality 1, and a growing lead lower values: the defaults
    // 2500 and 2300 give d = 200 and so -20. AnswerDrawOffer can accept a draw at or below this
    // score.
    AbsoluteDrawScore = d < 0 ? 20 : d < 100 ? 1 : d < 300 ? -20 : d < 500 ? -30 : -50;
  }
  if (LogFile) {
    std::fprintf(LogFile, "Tolvak's rating: %d.\n", OwnRating);
    std::fprintf(LogFile, "opponent's rating: %d.\n", OpponentRating);
    std::fflush(LogFile);
  }
  return kDone;
}

int CommandMode(SearchBlock*) {
  if (CommandArgCount < 2) {
    Say(TournamentMode == 1 ? "tournament mode.\n" : "normal mode.\n");
    return kDone;
  }
  const char* word = CommandArgs[1];
  if (std::strcmp(word, "tournament") == 0) {
    // This branch leaves the book weights as they are.
    TournamentMode = 1;
    Say("use 'settc' command if a game is restarted after Tolvak\n");
    Say("has been terminated for any reason.\n");
    Say("tournament mode.\n");
    return kDone;
  }
  // Any other word ends tournament mode; an unknown one prints the usage line and still gets the
  // normal weights.
  TournamentMode = 0;
  BookLearnWeight = 1.0f;
  if (std::strcmp(word, "match") == 0) {
    BookFrequencyWeight = 0.2f;
    BookEvalWeight = 0.1f;
  } else {
    if (std::strcmp(word, "normal") != 0) Say("usage:  mode normal|tournament|match\n");
    BookFrequencyWeight = 1.0f;
    BookEvalWeight = 0.5f;
  }
  Say("normal mode.\n");
  return kDone;
}

}  // namespace tolvak
