#include "main/interpreter.h"

#include <cstdio>
#include <cstring>

#include "board/game_state.h"
#include "epd/glue.h"
#include "platform/process.h"
// Headers that declare the row handlers, one per topic.
#include "main/evaluation_commands.h"
#include "main/evtest.h"
#include "main/hash_commands.h"
#include "main/input.h"
#include "main/perft.h"
#include "main/position_commands.h"
#include "main/search_commands.h"
#include "main/smp_commands.h"
#include "main/startup.h"
#include "main/tablebase_commands.h"

namespace tolvak {

namespace {

using enum KeywordMatch;

// The keyword chain, one row per line, in test order: the first row that fits runs. The order decides
// what every abbreviation means, so rows never move; wire a command by changing its handler only.
constexpr KeywordRow kKeywordRows[] = {
    {  1, ".",           kPrefix,           CommandNotAvailable},
    {  2, "accepted",    kPrefix,           CommandNotAvailable},
    {  3, "adaptive",    kPrefix,           CommandAdaptive},
    {  4, "alarm",       kPrefix,           CommandNotAvailable},
    {  5, "analyze",     kPrefix,           CommandNotAvailable},
    {  6, "annotate",    kPrefix,           CommandNotAvailable},
    {  7, "annotateh",   kPrefix,           CommandNotAvailable},
    {  8, "annotatet",   kPrefix,           CommandNotAvailable},
    {  9, "batch",       kPrefix,           CommandNotAvailable},
    { 10, "beep",        kPrefix,           CommandNotAvailable},
    { 11, "bench",       kPrefix,           CommandNotAvailable},
    { 12, "bench1",      kPrefix,           CommandNotAvailable},
    { 13, "bench-1",     kPrefix,           CommandNotAvailable},
    { 14, "bench2",      kPrefix,           CommandNotAvailable},
    { 15, "bench-2",     kPrefix,           CommandNotAvailable},
    { 16, "bench+1",     kPrefix,           CommandNotAvailable},
    { 17, "bench+2",     kPrefix,           CommandNotAvailable},
    { 18, "bk",          kPrefix,           CommandNotAvailable},
    { 19, "white",       kExact,            CommandNotAvailable},
    { 20, "black",       kExact,            CommandNotAvailable},
    { 21, "bogus",       kPrefix,           CommandNotAvailable},
    { 22, "bookw",       kExact,            CommandNotAvailable},
    { 23, "book",        kExact,            CommandNotAvailable},
    { 24, "create",      kSecondWordCreate, CommandNotAvailable},
    { 25, "channel",     kPrefix,           CommandNotAvailable},
    { 26, "cache",       kPrefix,           CommandCache},
    { 27, "clock",       kPrefix,           CommandNotAvailable},
    { 28, "computer",    kPrefix,           CommandNotAvailable},
    { 29, "display",     kPrefix,           CommandNotAvailable},
    { 30, "depth",       kExact,            CommandDepth},
    { 31, "draw",        kPrefix,           CommandNotAvailable},
    { 32, "easy",        kPrefix,           CommandNotAvailable},
    { 33, "echo",        kPrefix,           CommandNotAvailable},
    { 34, "title",       kPrefix,           CommandNotAvailable},
    { 35, "edit",        kPrefixNotEd,      CommandNotAvailable},
    { 36, "egtb",        kPrefix,           CommandNotAvailable},
    { 37, "end",         kPrefix,           CommandNotAvailable},
    { 38, "quit",        kPrefix,           CommandNotAvailable},
    { 39, "eot",         kPrefix,           CommandNotAvailable},
    { 40, "evtest",      kPrefix,           CommandEvtest},
    { 41, "exit",        kPrefix,           CommandExit},
    { 42, "flag",        kExact,            CommandNotAvailable},
    { 43, "flip",        kPrefix,           CommandFlip},
    { 44, "flop",        kPrefix,           CommandFlop},
    { 45, "force",       kPrefix,           CommandNotAvailable},
    { 46, "go",          kPrefix,           CommandNotAvailable},
    { 47, "move",        kPrefix,           CommandNotAvailable},
    { 48, "history",     kPrefix,           CommandNotAvailable},
    { 49, "hard",        kPrefix,           CommandNotAvailable},
    { 50, "hash",        kPrefix,           CommandHash},
    { 51, "hashp",       kPrefix,           CommandHashp},
    { 52, "help",        kPrefix,           CommandNotAvailable},
    { 53, "hint",        kExact,            CommandNotAvailable},
    { 54, "input",       kPrefix,           CommandInput},
    { 55, "info",        kPrefix,           CommandNotAvailable},
    { 56, "kibitz",      kPrefix,           CommandNotAvailable},
    { 57, "learn",       kPrefix,           CommandNotAvailable},
    { 58, "level",       kPrefix,           CommandNotAvailable},
    { 59, "linelength",  kPrefix,           CommandNotAvailable},
    { 60, "list",        kPrefix,           CommandNotAvailable},
    { 61, "load",        kPrefix,           CommandNotAvailable},
    { 62, "log",         kPrefix,           CommandNotAvailable},
    { 63, "smpgroup",    kPrefix,           CommandSmpGroup},
    { 64, "smpmt",       kPrefix,           CommandSmpMt},
    { 65, "mt",          kPrefix,           CommandSmpMt},
    { 66, "cores",       kPrefix,           CommandSmpMt},
    { 67, "smpnice",     kPrefix,           CommandSmpNice},
    { 68, "smproot",     kPrefix,           CommandSmpRoot},
    { 69, "smpsn",       kPrefix,           CommandSmpSn},
    { 70, "memory",      kPrefix,           CommandMemory},
    { 71, "mn",          kPrefix,           CommandNotAvailable},
    { 72, "mode",        kPrefix,           CommandNotAvailable},
    { 73, "name",        kPrefix,           CommandNotAvailable},
    { 74, "new",         kPrefix,           CommandNotAvailable},
    { 75, "noise",       kPrefix,           CommandNoise},
    { 76, "operator",    kPrefix,           CommandOperator},
    { 77, "otime",       kPrefix,           CommandNotAvailable},
    { 78, "output",      kPrefix,           CommandOutput},
    { 79, "personality", kPrefix,           CommandPersonality},
    { 80, "logpath",     kPrefix,           CommandPath},
    { 81, "bookpath",    kPrefix,           CommandPath},
    { 82, "tbpath",      kPrefix,           CommandPath},
    { 83, "perf",        kPrefix,           CommandPerf},
    { 84, "perft",       kPrefix,           CommandPerft},
    { 85, "pgn",         kPrefix,           CommandNotAvailable},
    { 86, "ping",        kExact,            CommandNotAvailable},
    { 87, "playother",   kExact,            CommandNotAvailable},
    { 88, "ponder",      kPrefix,           CommandNotAvailable},
    { 89, "post",        kExact,            CommandPost},
    { 90, "nopost",      kExact,            CommandNopost},
    { 91, "protover",    kExact,            CommandNotAvailable},
    { 92, "random",      kPrefix,           CommandNotAvailable},
    { 93, "rating",      kPrefix,           CommandNotAvailable},
    { 94, "remove",      kExact,            CommandNotAvailable},
    { 95, "reset",       kPrefix,           CommandNotAvailable},
    { 96, "read",        kPrefix,           CommandNotAvailable},
    { 97, "reada",       kPrefix,           CommandNotAvailable},
    { 98, "rejected",    kPrefix,           CommandNotAvailable},
    { 99, "resign",      kPrefix,           CommandNotAvailable},
    {100, "result",      kPrefix,           CommandNotAvailable},
    {101, "savegame",    kPrefix,           CommandNotAvailable},
    {102, "savepos",     kPrefix,           CommandSavepos},
    {103, "scale",       kExact,            CommandNotAvailable},
    {104, "search",      kPrefix,           CommandSearch},
    {105, "settc",       kPrefix,           CommandNotAvailable},
    {106, "setboard",    kPrefix,           CommandSetboard},
    {  0, "",            kBareFen,          CommandFenLine},
    {107, "score",       kPrefix,           CommandScore},
    {108, "sd",          kPrefix,           CommandDepth},
    {109, "show",        kPrefix,           CommandNotAvailable},
    {110, "skill",       kPrefix,           CommandSkill},
    {111, "sn",          kPrefix,           CommandSn},
    {112, "speech",      kPrefix,           CommandNotAvailable},
    {113, "st",          kExact,            CommandSt},
    {114, "surplus",     kPrefix,           CommandSurplus},
    {115, "swindle",     kPrefix,           CommandSwindle},
    {116, "tags",        kPrefix,           CommandNotAvailable},
    {117, "test",        kPrefix,           CommandNotAvailable},
    {118, "time",        kPrefix,           CommandNotAvailable},
    {119, "timebook",    kPrefix,           CommandTimebook},
    {120, "timeleft",    kPrefix,           CommandNotAvailable},
    {121, "trace",       kPrefix,           CommandTrace},
    {122, "tt",          kPrefix,           CommandNotAvailable},
    {123, "undo",        kExact,            CommandNotAvailable},
    {124, "usage",       kPrefix,           CommandUsage},
    {125, "variant",     kPrefix,           CommandNotAvailable},
    {126, "whisper",     kPrefix,           CommandNotAvailable},
    {127, "wild",        kPrefix,           CommandNotAvailable},
    {128, "white",       kPrefix,           CommandNotAvailable},
    {129, "xboard",      kPrefix,           CommandNotAvailable},
    {130, "winboard",    kPrefix,           CommandNotAvailable},
    {131, "?",           kPrefix,           CommandNotAvailable},
};

bool RowFits(const KeywordRow& row, const char* first, const char* second) {
  switch (row.match) {
    case kPrefix:
      return MatchKeyword(row.keyword, first);
    case kExact:
      return std::strcmp(row.keyword, first) == 0;
    case kPrefixNotEd:
      return MatchKeyword(row.keyword, first) && std::strcmp(first, "ed") != 0;
    case kSecondWordCreate:
      return std::strcmp(second, "create") == 0;
    case kBareFen: {
      int slashes = 0;
      for (const char* p = first; *p; ++p) slashes += *p == '/';
      return slashes > 3;
    }
  }
  return false;
}

}  // namespace

int TokenizeLine(const char* line, char (*args)[kArgSize], const char* delimiters) {
  // Own copy first: line may be one of the buffers written below, or CommandLine that a handler reuses.
  static char work[kTokenizeLimit + 1];
  std::size_t length = strnlen(line, kTokenizeLimit);
  std::memcpy(work, line, length);
  work[length] = 0;
  for (int i = 0; i < kMaxArgs; ++i) args[i][0] = 0;
  int count = 0;
  char* p = work;
  while (count < kMaxArgs) {
    p += std::strspn(p, delimiters);
    if (!*p) break;
    std::size_t word = std::strcspn(p, delimiters);
    std::size_t kept = word < kArgSize - 1 ? word : kArgSize - 1;
    std::memcpy(args[count], p, kept);
    args[count][kept] = 0;
    ++count;
    p += word;
  }
  return count;
}

int MatchKeyword(const char* keyword, const char* word) {
  std::size_t length = std::strlen(word);
  if (length > std::strlen(keyword)) return 0;
  return std::strncmp(keyword, word, length) == 0 ? 1 : 0;
}

const KeywordRow* FindKeywordRow(const char* first_word, const char* second_word) {
  for (const KeywordRow& row : kKeywordRows)
    if (RowFits(row, first_word, second_word)) return &row;
  return nullptr;
}

int ExecuteOption(SearchBlock* block) {
  int slashes = 0;
  for (const char* p = CommandLine; *p; ++p) slashes += *p == '/';
  // With a whole FEN placement on the line, '/' must stay inside the word.
  CommandArgCount = TokenizeLine(CommandLine, CommandArgs, slashes >= 7 ? " \t;=" : " \t;=/");
  if (CommandArgCount == 0 || CommandArgs[0][0] == '#') return kDone;
  if (StartupComplete && EGIsEPDCommand(CommandLine)) {
    if (Thinking || Pondering) return kRefused;
    EGCommand(CommandLine);
    return kDone;
  }
  if (CommandLine[0] == '!') {
    if (!XboardMode) RunShellCommand(CommandLine + 1);
    return kDone;
  }
  const KeywordRow* row = FindKeywordRow(CommandArgs[0], CommandArgs[1]);
  if (!row) return kNoCommand;
  CommandKeyword = row->match == kBareFen ? CommandArgs[0] : row->keyword;
  return row->handler(block);
}

void SetCommandLine(const char* text) {
  std::size_t length = strnlen(text, kCommandLineSize - 1);
  std::memmove(CommandLine, text, length);
  CommandLine[length] = 0;
}

int RunCommandLine(const char* text) {
  SetCommandLine(text);
  return ExecuteOption(SearchBlocks[0]);
}

int CommandNotAvailable(SearchBlock*) {
  std::printf("command \"%s\" is not available yet\n", CommandKeyword);
  std::fflush(stdout);
  return kDone;
}

int CommandFenLine(SearchBlock* block) {
  return SetUpFromBareFenLine(block);
}

}  // namespace tolvak
