/*
 * Turns the text in CommandLine into a handler call and passes the handler's result code back. The
 * line is split into CommandArgs; comments, EPD commands and shell lines are dealt with first, and
 * then the words are tried against an ordered table whose rows pair a keyword and a way of
 * matching with a handler. CommandLine, CommandArgs and CommandKeyword are shared state: a handler
 * may split the line again with other delimiters or run a nested command, which overwrites them,
 * so it must first copy what it still needs.
 */
#include "main/interpreter.h"

#include <cstdio>
#include <cstring>

#include "board/game_state.h"
#include "epd/glue.h"
#include "platform/process.h"
// Headers that declare the row handlers, one per topic.
#include "main/analyze.h"
#include "main/annotate.h"
#include "main/benchmark.h"
#include "main/board_editor.h"
#include "main/book_commands.h"
#include "main/clock_commands.h"
#include "main/display_commands.h"
#include "main/evaluation_commands.h"
#include "main/evtest.h"
#include "main/game_commands.h"
#include "main/game_records.h"
#include "main/hash_commands.h"
#include "main/input.h"
#include "main/opponent_commands.h"
#include "main/perft.h"
#include "main/position_commands.h"
#include "main/search_commands.h"
#include "main/smp_commands.h"
#include "main/startup.h"
#include "main/tablebase_commands.h"
#include "main/test_suite.h"

namespace tolvak {

namespace {

using enum KeywordMatch;

// The keyword chain, one row per line, in test order: the first row that fits runs. The order decides
// what every abbreviation means, so rows never move; wire a command by changing its handler only.
constexpr KeywordRow kKeywordRows[] = {
    {  1, ".",           kPrefix,           CommandStatus},
    {  2, "accepted",    kPrefix,           CommandAccepted},
    {  3, "adaptive",    kPrefix,           CommandAdaptive},
    {  4, "alarm",       kPrefix,           CommandAlarm},
    {  5, "analyze",     kPrefix,           CommandAnalyze},
    {  6, "annotate",    kPrefix,           CommandAnnotate},
    {  7, "annotateh",   kPrefix,           CommandAnnotate},
    {  8, "annotatet",   kPrefix,           CommandAnnotate},
    {  9, "batch",       kPrefix,           CommandBatch},
    { 10, "beep",        kPrefix,           CommandIgnoredInProtocol},
    { 11, "bench",       kPrefix,           CommandBench},
    { 12, "bench1",      kPrefix,           CommandBench},
    { 13, "bench-1",     kPrefix,           CommandBench},
    { 14, "bench2",      kPrefix,           CommandBench},
    { 15, "bench-2",     kPrefix,           CommandBench},
    { 16, "bench+1",     kPrefix,           CommandBench},
    { 17, "bench+2",     kPrefix,           CommandBench},
    { 18, "bk",          kPrefix,           CommandBk},
    { 19, "white",       kExact,            CommandWhiteExact},
    { 20, "black",       kExact,            CommandBlack},
    { 21, "bogus",       kPrefix,           CommandIgnoredInProtocol},
    { 22, "bookw",       kExact,            CommandBookWeights},
    { 23, "book",        kExact,            CommandBook},
    { 24, "create",      kSecondWordCreate, CommandBook},
    { 25, "channel",     kPrefix,           CommandChannel},
    { 26, "cache",       kPrefix,           CommandCache},
    { 27, "clock",       kPrefix,           CommandClock},
    { 28, "computer",    kPrefix,           CommandComputer},
    { 29, "display",     kPrefix,           CommandDisplay},
    { 30, "depth",       kExact,            CommandDepth},
    { 31, "draw",        kPrefix,           CommandDraw},
    { 32, "easy",        kPrefix,           CommandEasy},
    { 33, "echo",        kPrefix,           CommandAccepted},
    { 34, "title",       kPrefix,           CommandAccepted},
    { 35, "edit",        kPrefixNotEd,      CommandEdit},
    { 36, "egtb",        kPrefix,           CommandEgtb},
    { 37, "end",         kPrefix,           CommandEnd},
    { 38, "quit",        kPrefix,           CommandEnd},
    { 39, "eot",         kPrefix,           CommandAccepted},
    { 40, "evtest",      kPrefix,           CommandEvtest},
    { 41, "exit",        kPrefix,           CommandExit},
    { 42, "flag",        kExact,            CommandFlag},
    { 43, "flip",        kPrefix,           CommandFlip},
    { 44, "flop",        kPrefix,           CommandFlop},
    { 45, "force",       kPrefix,           CommandForce},
    { 46, "go",          kPrefix,           CommandGo},
    { 47, "move",        kPrefix,           CommandGo},
    { 48, "history",     kPrefix,           CommandHistory},
    { 49, "hard",        kPrefix,           CommandHard},
    { 50, "hash",        kPrefix,           CommandHash},
    { 51, "hashp",       kPrefix,           CommandHashp},
    { 52, "help",        kPrefix,           CommandHelp},
    { 53, "hint",        kExact,            CommandHint},
    { 54, "input",       kPrefix,           CommandInput},
    { 55, "info",        kPrefix,           CommandInfo},
    { 56, "kibitz",      kPrefix,           CommandKibitz},
    { 57, "learn",       kPrefix,           CommandLearn},
    { 58, "level",       kPrefix,           CommandLevel},
    { 59, "linelength",  kPrefix,           CommandLinelength},
    { 60, "list",        kPrefix,           CommandList},
    { 61, "load",        kPrefix,           CommandLoad},
    { 62, "log",         kPrefix,           CommandLog},
    { 63, "smpgroup",    kPrefix,           CommandSmpGroup},
    { 64, "smpmt",       kPrefix,           CommandSmpMt},
    { 65, "mt",          kPrefix,           CommandSmpMt},
    { 66, "cores",       kPrefix,           CommandSmpMt},
    { 67, "smpnice",     kPrefix,           CommandSmpNice},
    { 68, "smproot",     kPrefix,           CommandSmpRoot},
    { 69, "smpsn",       kPrefix,           CommandSmpSn},
    { 70, "memory",      kPrefix,           CommandMemory},
    { 71, "mn",          kPrefix,           CommandMn},
    { 72, "mode",        kPrefix,           CommandMode},
    { 73, "name",        kPrefix,           CommandName},
    { 74, "new",         kPrefix,           CommandNew},
    { 75, "noise",       kPrefix,           CommandNoise},
    { 76, "operator",    kPrefix,           CommandOperator},
    { 77, "otime",       kPrefix,           CommandOtime},
    { 78, "output",      kPrefix,           CommandOutput},
    { 79, "personality", kPrefix,           CommandPersonality},
    { 80, "logpath",     kPrefix,           CommandPath},
    { 81, "bookpath",    kPrefix,           CommandPath},
    { 82, "tbpath",      kPrefix,           CommandPath},
    { 83, "perf",        kPrefix,           CommandPerf},
    { 84, "perft",       kPrefix,           CommandPerft},
    { 85, "pgn",         kPrefix,           CommandPgn},
    { 86, "ping",        kExact,            CommandPing},
    { 87, "playother",   kExact,            CommandPlayother},
    { 88, "ponder",      kPrefix,           CommandPonder},
    { 89, "post",        kExact,            CommandPost},
    { 90, "nopost",      kExact,            CommandNopost},
    { 91, "protover",    kExact,            CommandProtover},
    { 92, "random",      kPrefix,           CommandIgnoredInProtocol},
    { 93, "rating",      kPrefix,           CommandRating},
    { 94, "remove",      kExact,            CommandRemove},
    { 95, "reset",       kPrefix,           CommandReset},
    { 96, "read",        kPrefix,           CommandRead},
    { 97, "reada",       kPrefix,           CommandRead},
    { 98, "rejected",    kPrefix,           CommandRejected},
    { 99, "resign",      kPrefix,           CommandResign},
    {100, "result",      kPrefix,           CommandResult},
    {101, "savegame",    kPrefix,           CommandSavegame},
    {102, "savepos",     kPrefix,           CommandSavepos},
    {103, "scale",       kExact,            CommandScale},
    {104, "search",      kPrefix,           CommandSearch},
    {105, "settc",       kPrefix,           CommandSettc},
    {106, "setboard",    kPrefix,           CommandSetboard},
    {  0, "",            kBareFen,          CommandFenLine},
    {107, "score",       kPrefix,           CommandScore},
    {108, "sd",          kPrefix,           CommandDepth},
    {109, "show",        kPrefix,           CommandShow},
    {110, "skill",       kPrefix,           CommandSkill},
    {111, "sn",          kPrefix,           CommandSn},
    {112, "speech",      kPrefix,           CommandSpeech},
    {113, "st",          kExact,            CommandSt},
    {114, "surplus",     kPrefix,           CommandSurplus},
    {115, "swindle",     kPrefix,           CommandSwindle},
    {116, "tags",        kPrefix,           CommandTags},
    {117, "test",        kPrefix,           CommandTest},
    {118, "time",        kPrefix,           CommandTime},
    {119, "timebook",    kPrefix,           CommandTimebook},
    {120, "timeleft",    kPrefix,           CommandTimeleft},
    {121, "trace",       kPrefix,           CommandTrace},
    {122, "tt",          kPrefix,           CommandTt},
    {123, "undo",        kExact,            CommandUndo},
    {124, "usage",       kPrefix,           CommandUsage},
    {125, "variant",     kPrefix,           CommandVariant},
    {126, "whisper",     kPrefix,           CommandWhisper},
    {127, "wild",        kPrefix,           CommandWild},
    {128, "white",       kPrefix,           CommandWhite},
    {129, "xboard",      kPrefix,           CommandXboard},
    {130, "winboard",    kPrefix,           CommandXboard},
    {131, "?",           kPrefix,           CommandAccepted},
};

// Only kSecondWordCreate looks at the second word, and it ignores the first. Rows 1 to 23 are
// tested before it, so "a create" still runs the "accepted" row. Neither word may be null.
bool RowFits(const KeywordRow& row, const char* first, const char* second) {
  switch (row.match) {
    case kPrefix:
      return MatchKeyword(row.keyword, first);
    case kExact:
      return std::strcmp(row.keyword, first) == 0;
    // The word "ed" is kept out and fits no later keyword, while "edi" and "edit" fit. A plain "e"
    // has already gone to "easy".
    case kPrefixNotEd:
      return MatchKeyword(row.keyword, first) && std::strcmp(first, "ed") != 0;
    case kSecondWordCreate:
      return std::strcmp(second, "create") == 0;
    // A full placement has seven slashes; more than three in the first word are enough here. No
    // keyword contains a slash, so no earlier prefix or exact row can claim such a word.
    case kBareFen: {
      int slashes = 0;
      for (const char* p = first; *p; ++p) slashes += *p == '/';
      return slashes > 3;
    }
  }
  return false;
}

}  // namespace

// Splits at runs of delimiters, so empty words never appear: "hash=64" with '=' as a delimiter
// gives "hash" and "64". Words beyond kMaxArgs are dropped, as is text beyond kTokenizeLimit. The
// work buffer is static, so two threads must not be in here at once.
int TokenizeLine(const char* line, char (*args)[kArgSize], const char* delimiters) {
  // Own copy first: line may be one of the buffers written below, or CommandLine that a handler reuses.
  static char work[kTokenizeLimit + 1];
  std::size_t length = strnlen(line, kTokenizeLimit);
  std::memcpy(work, line, length);
  work[length] = 0;
  // Every entry is emptied, not only those filled below: ExecuteOption passes CommandArgs[1] to
  // the row search even for a one-word line and must not find a word of the previous command
  // there.
  for (int i = 0; i < kMaxArgs; ++i) args[i][0] = 0;
  int count = 0;
  char* p = work;
  while (count < kMaxArgs) {
    p += std::strspn(p, delimiters);
    if (!*p) break;
    std::size_t word = std::strcspn(p, delimiters);
    // An over-long word keeps its first kArgSize - 1 characters. Further down p still moves by the
    // full length, so the cut tail does not turn up as a word of its own.
    std::size_t kept = word < kArgSize - 1 ? word : kArgSize - 1;
    std::memcpy(args[count], p, kept);
    args[count][kept] = 0;
    ++count;
    p += word;
  }
  return count;
}

// Gives 1 when word is the beginning of keyword or all of it; upper and lower case differ. A
// longer word never fits, which is how "hashp" gets past the "hash" row to its own, while "ha"
// ends at the earlier "hard". An empty word fits every keyword, so ExecuteOption returns before
// the lookup when there are no words.
int MatchKeyword(const char* keyword, const char* word) {
  std::size_t length = std::strlen(word);
  if (length > std::strlen(keyword)) return 0;
  return std::strncmp(keyword, word, length) == 0 ? 1 : 0;
}

// An early prefix row hides later ones: "wh" runs "whisper", and "whit" is needed to reach the
// prefix row of "white". The result points into a constant table and stays valid; nullptr means
// that no row fits.
const KeywordRow* FindKeywordRow(const char* first_word, const char* second_word) {
  for (const KeywordRow& row : kKeywordRows)
    if (RowFits(row, first_word, second_word)) return &row;
  return nullptr;
}

// The order of the tests sets the priority: empty lines and '#' comments, EPD commands, shell
// lines, then the keyword table. The result is kNoCommand when no row fits, and the handler's own
// code when one does.
int ExecuteOption(SearchBlock* block) {
  int slashes = 0;
  // Counted over the whole line, as it is not split yet. In "read games/a.pgn" the count is 1, so
  // the path breaks into two words, and CommandRead has to split the line again without '/'.
  for (const char* p = CommandLine; *p; ++p) slashes += *p == '/';
  // With a whole FEN placement on the line, '/' must stay inside the word.
  CommandArgCount = TokenizeLine(CommandLine, CommandArgs, slashes >= 7 ? " \t;=" : " \t;=/");
  if (CommandArgCount == 0 || CommandArgs[0][0] == '#') return kDone;
  // An EPD command wins over a keyword of the same name, but only once StartupComplete is set.
  if (StartupComplete && EGIsEPDCommand(CommandLine)) {
    if (Thinking || Pondering) return kRefused;
    EGCommand(CommandLine);
    return kDone;
  }
  // This looks at the raw line, so a blank before the '!' sends it to the keyword table instead.
  // In xboard mode the line is dropped without a message and still counts as done.
  if (CommandLine[0] == '!') {
    if (!XboardMode) RunShellCommand(CommandLine + 1);
    return kDone;
  }
  const KeywordRow* row = FindKeywordRow(CommandArgs[0], CommandArgs[1]);
  if (!row) return kNoCommand;
  // Handlers shared by several rows learn from this which one fitted, in full spelling: "rea"
  // arrives as "read", and CommandRead tells "reada" apart by it. The bare FEN row has an empty
  // keyword, so the word itself is used; that pointer leads into CommandArgs, whose text changes
  // with the next split.
  CommandKeyword = row->match == kBareFen ? CommandArgs[0] : row->keyword;
  return row->handler(block);
}

// Longer text is cut to kCommandLineSize - 1 characters. The length is taken first and memmove
// allows overlap, so text may lie inside CommandLine itself.
void SetCommandLine(const char* text) {
  std::size_t length = strnlen(text, kCommandLineSize - 1);
  std::memmove(CommandLine, text, length);
  CommandLine[length] = 0;
}

// Runs text on SearchBlocks[0], whatever block the caller works with. The caller's CommandLine and
// CommandArgs are lost, so CommandLoad, for one, keeps its title in a local copy.
int RunCommandLine(const char* text) {
  SetCommandLine(text);
  return ExecuteOption(SearchBlocks[0]);
}

// Through ExecuteOption the placement arrives here as one word: a first word can hold slashes only
// if the line had at least seven and '/' was left out of the delimiters.
int CommandFenLine(SearchBlock* block) {
  return SetUpFromBareFenLine(block);
}

}  // namespace tolvak
