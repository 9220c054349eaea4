// libFuzzer harness: every input is one or more command lines typed at the console. Each line runs
// through ExecuteOption; a line that is no command is read as a move of the side to move (SanToMove),
// written back (MoveToSan), read again, and played. After every line the board is cross-checked.
//
// The engine starts once, its paths in a scratch directory. Lines that would touch the file system, run a
// shell or take long are skipped (see Skipped). Build with tools/fuzz/build.sh.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "board/board.h"
#include "board/command_number.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/setup.h"
#include "evaluate/evaluate.h"
#include "evaluate/personality.h"
#include "main/evaluation_commands.h"
#include "main/evtest.h"
#include "main/hash_commands.h"
#include "main/input.h"
#include "main/interpreter.h"
#include "main/perft.h"
#include "main/position_commands.h"
#include "main/startup.h"
#include "board/output.h"
#include "platform/memory.h"
#include "search/transref.h"

using namespace tolvak;

namespace {

struct SavedTerm {
  int* value;
  std::vector<int> values;
};
std::vector<SavedTerm> saved_personality;

constexpr std::int64_t kMaxFuzzTableBytes = 16 << 20;

bool Skipped(const char* line) {
  if (line[0] == '!') return true;
  static char words[kMaxArgs][kArgSize];
  int slashes = 0;
  for (const char* p = line; *p; ++p) slashes += *p == '/';
  int n = TokenizeLine(line, words, slashes >= 7 ? " \t;=" : " \t;=/");
  if (n == 0 || words[0][0] == '#') return false;
  const KeywordRow* row = FindKeywordRow(words[0], words[1]);
  if (!row) return false;
  CommandHandler h = row->handler;
  if (h == CommandInput || h == CommandPath || h == CommandPerf || h == CommandEvtest) return true;
  // These take a file name with '/' kept.
  char kept[kMaxArgs][kArgSize];
  int k = TokenizeLine(line, kept, " \t;=");
  if (h == CommandSavepos) return k >= 2 && std::strcmp(kept[1], "*") != 0;
  if (h == CommandPersonality)
    return std::strcmp(words[1], "load") == 0 || std::strcmp(words[1], "save") == 0;
  int depth;
  if (h == CommandPerft) return n >= 2 && ParseCommandInt(words[1], 4, INT_MAX, &depth);
  if (h == CommandHash || h == CommandHashp) return n >= 2 && ParseMemorySize(words[1]) > kMaxFuzzTableBytes;
  std::int64_t megabytes;
  if (h == CommandMemory)
    return n >= 2 && ParseCommandNumber(words[1], (kMaxFuzzTableBytes >> 20) + 1, INT64_MAX, &megabytes);
  return false;
}

void Check(bool ok, const char* what, const char* line) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s (line \"%s\")\n", what, line);
  std::abort();
}

// Every legal move of the side to move is written and read back as the same move.
void CheckNotationRoundTrip(SearchBlock* root, const char* line) {
  Move list[kMaxMovesPerPosition];
  root->position_state[1] = root->position_state[0];
  Move* end = GenerateCaptures(root, 1, WhiteToMove, list);
  end = GenerateNonCaptures(root, 1, WhiteToMove, end);
  for (Move* m = list; m < end; ++m) {
    if (!MoveIsLegal(root, 0, WhiteToMove, *m)) continue;
    char text[32];
    std::snprintf(text, sizeof text, "%s", MoveToSan(root, *m, 0, WhiteToMove));
    Move back = SanToMove(root, text, 0, WhiteToMove, 1, 0);
    if (back != *m) {
      char fen[128];
      PositionFields(root, WhiteToMove, fen, sizeof fen);
      std::fprintf(stderr, "position %s: move %06x written \"%s\" reads back as %06x\n", fen, *m,
                   MoveToSan(root, *m, 0, WhiteToMove), back);
    }
    Check(back == *m, "MoveToSan/SanToMove round trip", line);
  }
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
  ValidatePosition(root, 0, 0, "fuzz");
  Check(InputStream == nullptr, "input stream left open", line);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/tolvak-fuzz-XXXXXX";
  if (!mkdtemp(dir)) {
    std::perror("scratch directory");
    std::abort();
  }
  // The log pair and any other file the engine makes go to the scratch directory; the working
  // directory stays libFuzzer's (corpus and crash files).
  for (char* path : {LogPath, BookPath, RcPath, TablebasePath}) std::snprintf(path, kPathSize, "%s", dir);
  if (!std::getenv("TOLVAK_FUZZ_VERBOSE") && !std::freopen("/dev/null", "w", stdout)) std::abort();
  SearchBlock* root = nullptr;
  AlignedMalloc(&root, 2048, sizeof(SearchBlock));
  root = new (root) SearchBlock();
  root->used = 1;
  root->split_ply = 1;
  SearchBlocks[0] = root;
  InputStream = nullptr;
  StartupInitialize();
  StartupComplete = 1;
  // The log would grow by a board per set-up for the whole run.
  if (LogFile) std::fclose(LogFile);
  LogFile = nullptr;
  MoveMadeInGame = 0;
  for (PersonalityTerm& t : PersonalityTerms)
    if (t.value) saved_personality.push_back({t.value, std::vector<int>(t.value, t.value + (t.count > 1 ? t.count : 1))});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return -1;
  SearchBlock* root = SearchBlocks[0];
  // Each input starts from the same state.
  for (const SavedTerm& s : saved_personality) std::memcpy(s.value, s.values.data(), s.values.size() * sizeof(int));
  BuildKingSafetyTable();
  InitialPositionText[0] = 0;
  SetInitialPosition(root);
  ClearRepetitionLists();
  MoveNumber = 1;
  LongOutput = 0;
  InputStream = nullptr;
  ClearPendingInput();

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
  CheckNotationRoundTrip(root, "(end of input)");
  return 0;
}
