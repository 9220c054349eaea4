#include "main/evaluation_commands.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "board/command_number.h"
#include "board/game_state.h"
#include "board/output.h"
#include "evaluate/evaluate.h"
#include "evaluate/personality.h"
#include "main/input.h"
#include "main/interpreter.h"
#include "main/smp_commands.h"
#include "search/search_state.h"
#include "search/transref.h"

namespace tolvak {


namespace {

struct Share {
  int mg = 0, eg = 0;
};

// One row of the breakdown: the shares of White and Black blended by the phase.
void PrintRow(const char* label, Share white, Share black, int phase) {
  auto comp = [phase](Share s) { return (s.mg * phase + s.eg * (62 - phase)) / 62; };
  char t[7][16];
  const int values[7] = {comp(white) + comp(black), comp(white), white.mg, white.eg, comp(black), black.mg, black.eg};
  for (int i = 0; i < 7; ++i) std::snprintf(t[i], sizeof t[i], "%s", FormatScore(values[i], 1));
  Print(kDisplayGeneral, "%s%s  | %s %s %s  | %s %s %s  |\n", label, t[0], t[1], t[2], t[3], t[4], t[5], t[6]);
}

}  // namespace

int CommandScore(SearchBlock* block) {
  if (Thinking || Pondering) return kRefused;
  const Position& p = block->pos;
  Print(kDisplayGeneral, "note: scores are for the white side\n");
  Print(kDisplayGeneral, "                       ");
  Print(kDisplayGeneral, " +-----------white----------+");
  Print(kDisplayGeneral, "-----------black----------+\n");

  block->score_mg = block->score_eg = 0;
  EvaluateMaterial(block, WhiteToMove);
  Print(kDisplayGeneral, "material.......%s", FormatScore(block->score_mg, 1));
  Print(kDisplayGeneral, "  |    comp     mg      eg   |");
  Print(kDisplayGeneral, "    comp     mg      eg   |\n");

  RootWhiteToMove = WhiteToMove ? 0 : 1;
  block->position_state[1] = block->position_state[0];
  TrojanCheckAndHashClear(block);
  int total = EvaluatePosition(block, 1, WhiteToMove, -99999, 99999);
  if (!WhiteToMove) total = -total;

  block->score_mg = block->score_eg = 0;
  block->tropism[kBlack] = block->tropism[kWhite] = 0;
  block->pawn_score.score_mg = block->pawn_score.score_eg = 0;

  const int phase = std::min(p.piece_count[kWhite][0] + p.piece_count[kBlack][0], 62);
  Share share[2];
  for (int c = kBlack; c <= kWhite; ++c) {
    const int mg = block->pawn_score.score_mg, eg = block->pawn_score.score_eg;
    EvaluatePawns(block, c);
    share[c] = {block->pawn_score.score_mg - mg, block->pawn_score.score_eg - eg};
  }
  PrintRow("pawns..........", share[kWhite], share[kBlack], phase);
  // The entry now holds this structure's terms (whether or not the evaluation above reached the pawns):
  // give it this structure's key, or the next evaluation of the structure the key names reads these.
  block->pawn_score.key = p.pawn_hash_key;

  using Term = void (*)(SearchBlock*, int);
  static constexpr struct {
    const char* label;
    Term term;
  } kRows[] = {
      {"passed pawns...", EvaluatePassedPawns},
      {"knights........", EvaluateKnights},
      {"bishops........", EvaluateBishops},
      {"rooks..........", EvaluateRooks},
      {"queens.........", EvaluateQueens},
      {"kings..........", [](SearchBlock* b, int c) { EvaluateKings(b, 1, c); }},
      {"development....", [](SearchBlock* b, int c) { EvaluateDevelopment(b, 1, c); }},
  };
  for (const auto& row : kRows) {
    for (int c = kBlack; c <= kWhite; ++c) {
      const int mg = block->score_mg, eg = block->score_eg;
      row.term(block, c);
      share[c] = {block->score_mg - mg, block->score_eg - eg};
    }
    PrintRow(row.label, share[kWhite], share[kBlack], phase);
  }

  int races = 0;
  if ((p.piece_count[kWhite][0] == 0 && block->pawn_score.passed_files[kBlack]) ||
      (p.piece_count[kBlack][0] == 0 && block->pawn_score.passed_files[kWhite])) {
    const int eg = block->score_eg;
    EvaluatePassedPawnRaces(block, WhiteToMove);
    races = block->score_eg - eg;
  }
  Print(kDisplayGeneral, "pawn races.....%s", FormatScore(races, 1));
  Print(kDisplayGeneral, "  +--------------------------+--------------------------+\n");
  Print(kDisplayGeneral, "total..........%s\n", FormatScore(total, 1));
  return kDone;
}

namespace {

// Personality files loading personality files: stop well before the stack is in danger.
constexpr int kMaxLoadNesting = 8;
int load_nesting = 0;

// Whether the interpreter would run the line as "exit": the same split and the same keyword rows, so
// that no spelling it accepts ("ex", "exit/", ...) slips past the loader.
bool IsExitLine(const char* line) {
  static char words[kMaxArgs][kArgSize];
  int slashes = 0;
  for (const char* p = line; *p; ++p) slashes += *p == '/';
  if (TokenizeLine(line, words, slashes >= 7 ? " \t;=" : " \t;=/") == 0) return false;
  const KeywordRow* row = FindKeywordRow(words[0], words[1]);
  return row && row->handler == CommandExit;
}

bool IsShellEscape(const char* line) {
  while (*line == ' ' || *line == '\t') ++line;
  return *line == '!';
}

enum class PersonalityLine { kNothing, kSetting, kOther };

// A personality file may come from anywhere and is read before the protocol is known, so it may only
// set terms (or load another such file); any other command, "input" among them, would run with the
// rights of whoever started the program.
PersonalityLine ClassifyPersonalityLine(const char* line) {
  static char words[kMaxArgs][kArgSize];
  int slashes = 0;
  for (const char* p = line; *p; ++p) slashes += *p == '/';
  if (TokenizeLine(line, words, slashes >= 7 ? " \t;=" : " \t;=/") == 0 || words[0][0] == '#')
    return PersonalityLine::kNothing;
  const KeywordRow* row = FindKeywordRow(words[0], words[1]);
  if (!row || row->handler != CommandPersonality) return PersonalityLine::kOther;
  if (std::strcmp(words[1], "save") == 0 || std::strcmp(words[1], "list") == 0) return PersonalityLine::kOther;
  return PersonalityLine::kSetting;
}

// Adds ".tpf" unless the name already holds it.
void PersonalityFileName(const char* name, char* out, std::size_t size) {
  std::snprintf(out, size, "%s%s", name, std::strstr(name, ".tpf") ? "" : ".tpf");
}

void PersonalityLoad(SearchBlock* block, const char* typed) {
  char name[256];
  PersonalityFileName(typed, name, sizeof name);
  Print(kDisplayGeneral, "Loading personality file %s\n", name);
  if (load_nesting >= kMaxLoadNesting) {
    Print(kDisplayAlways, "ERROR.  personality files nested too deeply, %s not loaded\n", name);
    return;
  }
  std::FILE* file = std::fopen(name, "r");
  if (!file) return;
  ++load_nesting;
  char line[4096];
  while (std::fgets(line, sizeof line, file)) {
    if (char* p = std::strchr(line, '\n')) *p = 0;
    if (char* p = std::strstr(line, "->")) *p = 0;
    if (char* p = std::strchr(line, '\r')) *p = ' ';
    // The saver ends every file with "exit"; running it would close the caller's input file.
    if (IsExitLine(line)) break;
    if (IsShellEscape(line)) {
      Print(kDisplayAlways, "ERROR.  shell escape refused in personality file %s\n", name);
      continue;
    }
    const PersonalityLine kind = ClassifyPersonalityLine(line);
    if (kind == PersonalityLine::kNothing) continue;
    if (kind == PersonalityLine::kOther) {
      Print(kDisplayAlways, "ERROR.  \"%s\" is no personality setting, skipped in personality file %s\n", line, name);
      continue;
    }
    std::snprintf(CommandLine, sizeof CommandLine, "%s", line);
    ExecuteOption(block);
  }
  --load_nesting;
  std::fclose(file);
}

void PersonalitySave(const char* typed) {
  char name[256];
  PersonalityFileName(typed, name, sizeof name);
  std::FILE* file = std::fopen(name, "w");
  if (!file) {
    std::printf("ERROR.  Unable to open %s for writing\n", typed);
    return;
  }
  std::printf("saving to file \"%s\"\n", name);
  PersonalityWrite(file);
  std::fclose(file);
}

}  // namespace

int CommandPersonality(SearchBlock* block) {
  int words = CommandArgCount;
  if (words == 2 && std::strcmp(CommandArgs[1], "list") == 0) {
    PersonalityList(stdout);
    std::fflush(stdout);
    return kDone;
  }
  // File names keep their '/': split such lines again without it.
  if (std::strcmp(CommandArgs[1], "load") == 0 || std::strcmp(CommandArgs[1], "save") == 0)
    words = CommandArgCount = TokenizeLine(CommandLine, CommandArgs, " \t;=");
  if (std::strcmp(CommandArgs[1], "load") == 0) {
    if (HelpersSearching()) return kRefused;
    char name[kArgSize];
    std::snprintf(name, sizeof name, "%s", CommandArgs[2]);
    PersonalityLoad(block, name);
    return kDone;
  }
  if (words == 3 && std::strcmp(CommandArgs[1], "save") == 0) {
    PersonalitySave(CommandArgs[2]);
    std::fflush(stdout);
    return kDone;
  }
  const char* values[kPersonalityValueWords];
  int given = words - 2 < 0 ? 0 : words - 2;
  if (given > kPersonalityValueWords) given = kPersonalityValueWords;
  for (int i = 0; i < given; ++i) values[i] = CommandArgs[2 + i];
  int n = -1;
  if (!ParseCommandInt(CommandArgs[1], INT_MIN, INT_MAX, &n)) {
    Print(kDisplayAlways, "ERROR.  evaluation term %s is not defined\n", CommandArgs[1]);
    std::fflush(stdout);
    return kDone;
  }
  // New piece values must reach the game position's material, which the search owns while it runs.
  if (n >= 11 && n <= 15 && (Thinking || Pondering)) return kRefused;
  if (given > 0 && HelpersSearching()) return kRefused;
  PersonalitySet(n, values, words - 2 < 0 ? 0 : words - 2);
  std::fflush(stdout);
  return kDone;
}

}  // namespace tolvak
