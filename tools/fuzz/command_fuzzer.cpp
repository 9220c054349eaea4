// libFuzzer harness: every input is one or more command lines typed at the console. Each line runs
// through ExecuteOption; a line that is no command is read as a move of the side to move (SanToMove),
// written back (MoveToSan), read again, and played. After every line the board is cross-checked.
//
// The engine starts once inside a scratch directory (fuzz_engine.h), where the writers put their files.
// Lines that would end the process, change the command source or the paths, run a shell or search for
// long are skipped (see Skipped). Build with tools/fuzz/build.sh.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/command_number.h"
#include "board/notation.h"
#include "main/analyze.h"
#include "main/annotate.h"
#include "main/benchmark.h"
#include "main/evaluation_commands.h"
#include "main/evtest.h"
#include "main/game_commands.h"
#include "main/hash_commands.h"
#include "main/perft.h"
#include "main/position_commands.h"
#include "main/test_suite.h"
#include "search/transref.h"
#include "tools/fuzz/fuzz_engine.h"

using namespace tolvak;
using tolvak_fuzz::Check;

namespace {

constexpr std::int64_t kMaxFuzzTableBytes = 16 << 20;

// Glue commands that search or enumerate for as long as the input asks, or wait for a referee.
constexpr const char* kLongGlueCommands[] = {"epdpfga", "epdenum", "epdcomm"};

bool Skipped(const char* line) {
  if (line[0] == '!') return true;
  static char words[kMaxArgs][kArgSize];
  int slashes = 0;
  for (const char* p = line; *p; ++p) slashes += *p == '/';
  int n = TokenizeLine(line, words, slashes >= 7 ? " \t;=" : " \t;=/");
  if (n == 0 || words[0][0] == '#') return false;
  for (const char* name : kLongGlueCommands)
    if (std::strcmp(words[0], name) == 0) return true;
  const KeywordRow* row = FindKeywordRow(words[0], words[1]);
  if (!row) return false;
  CommandHandler h = row->handler;
  // The end of the process, another command source, other directories, the speech program, and runs
  // that search or time for long.
  if (h == CommandEnd || h == CommandInput || h == CommandPath || h == CommandSpeech || h == CommandPerf ||
      h == CommandEvtest || h == CommandBench || h == CommandAnalyze || h == CommandAnnotate ||
      h == CommandTest)
    return true;
  int depth;
  if (h == CommandPerft) return n >= 2 && ParseCommandInt(words[1], 4, INT_MAX, &depth);
  if (h == CommandHash || h == CommandHashp) return n >= 2 && ParseMemorySize(words[1]) > kMaxFuzzTableBytes;
  std::int64_t megabytes;
  if (h == CommandMemory)
    return n >= 2 && ParseCommandNumber(words[1], (kMaxFuzzTableBytes >> 20) + 1, INT64_MAX, &megabytes);
  return false;
}

void RunLine(SearchBlock* root, const char* line) {
  if (Skipped(line)) return;
  SetCommandLine(line);
  if (ExecuteOption(root) == kNoCommand) {
    TokenizeLine(CommandLine, CommandArgs, " \t;");
    char text[kArgSize];
    std::snprintf(text, sizeof text, "%s", CommandArgs[0]);
    Move move = SanToMove(root, text, 0, WhiteToMove, 0, 0);
    if (move) {
      char san[32];
      std::snprintf(san, sizeof san, "%s", MoveToSan(root, move, 0, WhiteToMove));
      Check(SanToMove(root, san, 0, WhiteToMove, 1, 0) == move, "move read back from its own text", line);
      MakeGameMove(root, move, WhiteToMove);
      WhiteToMove ^= 1;
      if (WhiteToMove) ++MoveNumber;
    }
  }
  tolvak_fuzz::CheckEnginePosition(line);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tolvak_fuzz::StartEngine(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return -1;
  SearchBlock* root = SearchBlocks[0];
  // Each input starts from the same state, with no file an earlier input wrote.
  tolvak_fuzz::ClearScratch();
  tolvak_fuzz::ResetEngine();

  // Lines as the input layer hands them over: cut at '\n', the first '\r' made a blank.
  std::vector<char> text(data, data + size);
  text.push_back('\n');
  std::size_t start = 0;
  int lines = 0;
  for (std::size_t i = 0; i < text.size() && lines < 64; ++i) {
    if (text[i] != '\n') continue;
    std::string line(text.data() + start, i - start);
    start = i + 1;
    ++lines;
    std::size_t cr = line.find('\r');
    if (cr != std::string::npos) line[cr] = ' ';
    if (line.size() >= kPendingInputSize - 1) line.resize(kPendingInputSize - 1);
    RunLine(root, line.c_str());
  }
  tolvak_fuzz::CheckNotationRoundTrip("(end of input)");
  return 0;
}
