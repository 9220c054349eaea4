// What every libFuzzer target of the engine shares: the engine started once inside a scratch directory,
// the per-input reset, small file helpers, and the checks after a command.
//
// The process works inside its scratch directory, so whatever a command writes under a name taken from
// the input ("savegame x", "book.bin create ...", the sort runs) lands there and is removed before the next
// input. libFuzzer's own paths (corpus directories, the dictionary, artifacts) are made absolute first,
// and crash files go to the directory the fuzzer was started in unless -artifact_prefix says otherwise.
#pragma once

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "board/search_block.h"
#include "board/setup.h"
#include "evaluate/evaluate.h"
#include "evaluate/personality.h"
#include "main/input.h"
#include "main/interpreter.h"
#include "main/startup.h"
#include "platform/memory.h"

namespace tolvak_fuzz {

using namespace tolvak;

inline std::string scratch_directory;

struct SavedTerm {
  int* value;
  std::vector<int> values;
};
inline std::vector<SavedTerm> saved_personality;

inline std::string Absolute(const std::string& cwd, const std::string& path) {
  return path.empty() || path[0] == '/' ? path : cwd + "/" + path;
}

// libFuzzer reads its arguments after LLVMFuzzerInitialize: rewrite the relative ones.
inline void MakeFuzzerPathsAbsolute(int* argc, char*** argv) {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) std::abort();
  static std::vector<std::string> kept;
  kept.clear();
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  kept.push_back(n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string((*argv)[0]));
  bool artifact_prefix = false;
  for (int i = 1; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    if (arg[0] != '-') {
      kept.push_back(Absolute(cwd, arg));
      continue;
    }
    for (const char* option : {"-dict=", "-artifact_prefix=", "-exact_artifact_path=", "-merge_control_file=",
                               "-features_dir=", "-stop_file="}) {
      const std::size_t length = std::strlen(option);
      if (arg.compare(0, length, option) == 0 && arg.size() > length)
        arg = option + Absolute(cwd, arg.substr(length));
    }
    if (arg.compare(0, 17, "-artifact_prefix=") == 0 || arg.compare(0, 21, "-exact_artifact_path=") == 0)
      artifact_prefix = true;
    kept.push_back(arg);
  }
  if (!artifact_prefix) kept.push_back(std::string("-artifact_prefix=") + cwd + "/");
  static std::vector<char*> pointers;
  pointers.clear();
  for (std::string& s : kept) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(kept.size());
  *argv = pointers.data();
}

// Removes every file of the scratch directory.
inline void ClearScratch() {
  DIR* dir = opendir(".");
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : names) std::remove(name.c_str());
}

inline void WriteScratchFile(const char* name, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(name, "wb");
  if (!file) std::abort();
  if (size && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

// Starts the engine as main() would, inside a fresh scratch directory, with standard output discarded
// (TOLVAK_FUZZ_VERBOSE keeps it).
inline void StartEngine(int* argc, char*** argv) {
  MakeFuzzerPathsAbsolute(argc, argv);
  char dir[] = "/tmp/tolvak-fuzz-XXXXXX";
  if (!mkdtemp(dir)) {
    std::perror("scratch directory");
    std::abort();
  }
  scratch_directory = dir;
  if (chdir(dir) != 0) std::abort();
  std::atexit([] {
    ClearScratch();
    if (chdir("/") == 0) rmdir(scratch_directory.c_str());
  });
  for (char* path : {LogPath, BookPath, RcPath}) std::snprintf(path, kPathSize, "%s", dir);
  std::snprintf(TablebasePath, kPathSize, "%s/TB", dir);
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
    if (t.value)
      saved_personality.push_back({t.value, std::vector<int>(t.value, t.value + (t.count > 1 ? t.count : 1))});
}

// Each input starts from the same game state: the initial position, the start-up personality.
inline void ResetEngine() {
  SearchBlock* root = SearchBlocks[0];
  for (const SavedTerm& s : saved_personality) std::memcpy(s.value, s.values.data(), s.values.size() * sizeof(int));
  BuildKingSafetyTable();
  InitialPositionText[0] = 0;
  SetInitialPosition(root);
  ClearRepetitionLists();
  WhiteToMove = 1;
  MoveNumber = 1;
  LongOutput = 0;
  InputStream = nullptr;
  ClearPendingInput();
}

inline void Check(bool ok, const char* what, const char* detail) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s (%s)\n", what, detail);
  std::abort();
}

// The game position is sound after a command, which left no command file open.
inline void CheckEnginePosition(const char* after) {
  ValidatePosition(SearchBlocks[0], 0, 0, "fuzz");
  Check(InputStream == nullptr, "input stream left open", after);
}

// Every legal move of the side to move is written and read back as the same move.
inline void CheckNotationRoundTrip(const char* after) {
  SearchBlock* root = SearchBlocks[0];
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
    Check(back == *m, "MoveToSan/SanToMove round trip", after);
  }
}

}  // namespace tolvak_fuzz
