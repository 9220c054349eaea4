#include "main/startup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "board/board.h"
#include "board/game_state.h"
#include "board/output.h"
#include "platform/memory.h"
#include "board/setup.h"
#include "book/book_file.h"
#include "board/tables.h"
#include "platform/fatal_exit.h"
#include "egtb/enumerations.h"
#include "epd/glue.h"
#include "evaluate/evaluate.h"
#include "main/game_commands.h"
#include "main/game_records.h"
#include "main/input.h"
#include "main/interpreter.h"
#include "main/main_loop.h"
#include "main/thinking_input.h"
#include "platform/input.h"
#include "platform/process.h"
#include "search/parallel.h"
#include "search/search_state.h"
#include "search/search.h"
#include "search/transref.h"

namespace tolvak {

namespace {

std::thread::id ProgramThread;  // the thread that runs main()

// A path setting keeps at most 127 characters.
void SetPath(char* setting, const char* text) {
  std::size_t length = strnlen(text, kPathSize - 1);
  std::memcpy(setting, text, length);
  setting[length] = 0;
}

void CopyEnvironment(const char* name, char* setting) {
  if (const char* value = std::getenv(name)) SetPath(setting, value);
}

// One command-line argument as a command line; an argument that is no command is reported.
void RunArgument(const char* argument) {
  SetCommandLine(argument);
  if (ExecuteOption(SearchBlocks[0]) == kNoCommand) {
    std::printf("ERROR \"%s\" is unknown command-line option\n", CommandLine);
    std::fflush(stdout);
  }
}

// One pass over the start-up file: the lines that contain "path" (first pass) or the others (second
// pass). Ends at the end of the file or when a line has made standard input current again.
void RunStartupFile(bool path_lines) {
  char name[kPathSize + 16];
  std::snprintf(name, sizeof name, "%s/tolvak.rc", RcPath);
  // A directory or device in its place is no start-up file: its reads would fail or never end.
  std::FILE* file = OpenCommandSource(name);
  if (!file) return;
  InputStream = file;
  while (ReadInputLine(1, CommandLine) > 0) {
    bool has_path = std::strstr(CommandLine, "path") != nullptr;
    if (has_path == path_lines && ExecuteOption(SearchBlocks[0]) == kNoCommand) {
      std::printf("ERROR \"%s\" is unknown rc-file option\n", CommandLine);
      std::fflush(stdout);
    }
    if (InputIsStandard()) break;
  }
}

}  // namespace

int ProgramMain(int argc, char** argv) {
  ResetProgramSettings();
  IgnoreBrokenPipe();
  InstallSearchHooks();
  // Messages written straight to standard output reach a front end on a pipe line by line.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  CopyEnvironment("TOLVAK_BOOK_PATH", BookPath);
  CopyEnvironment("TOLVAK_LOG_PATH", LogPath);
  CopyEnvironment("TOLVAK_TB_PATH", TablebasePath);
  CopyEnvironment("TOLVAK_RC_PATH", RcPath);
  if (std::getenv("TOLVAK_XBOARD") || (argc > 1 && std::strcmp(argv[1], "xboard") == 0)) {
    Print(kDisplayAlways, "feature done=0\n");
    FeatureDoneSent = 0;
  }

  SearchBlock* root = nullptr;
  AlignedMalloc(&root, 2048, sizeof(SearchBlock));
  if (!root) {
    std::printf("ERROR, unable to allocate the root search block, exiting\n");
    return 1;
  }
  root = new (root) SearchBlock();
  root->used = 1;
  root->stop = 0;
  root->split_ply = 1;
  root->nprocs = 0;
  root->thread_id = 0;
  SearchBlocks[0] = root;
  InputStream = nullptr;
  // The search's calls upward; the in-search input handling is set by the game loop.
  SearchInputPending = InputPending;
  SearchExitProgram = ExitProgram;
  // Faults found in the lower rooms leave through the same exit.
  ProgramThread = std::this_thread::get_id();
  FatalExitHook = ExitProgram;
  InstallPgnReaderHooks();
  // The command argument buffers are static (CommandArgs).

  for (int i = 1; i < argc; ++i) {
    if (std::strstr(argv[i], "path") || std::strstr(argv[i], "log")) {
      RunArgument(argv[i]);
      DisplayPosition = root->pos;
    }
  }
  RunStartupFile(true);
  StartupInitialize();
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "c") != 0 && !std::strstr(argv[i], "path")) RunArgument(argv[i]);
  DisplayPosition = root->pos;
  StartupComplete = 1;
  MoveMadeInGame = 0;
  RunStartupFile(false);
  InputStream = nullptr;

  int cpus = SmpMaxThreads;
  if (cpus < 1) cpus = 1;
  if (cpus >= 2)
    Print(kDisplayGeneral, "\nTolvak v%s (%d cpus)\n\n", Version, cpus);
  else
    Print(kDisplayGeneral, "\nTolvak v%s (%d cpu)\n\n", Version, cpus);
  StartNewGame(1);

  if (std::FILE* personality = std::fopen("tolvak.tpf", "r")) {
    std::fclose(personality);
    Print(kDisplayAlways, "using default personality file \"tolvak.tpf\"\n");
    RunCommandLine("personality load tolvak.tpf");
  }
  MainLoop();
}

bool OpenNumberedPair(std::FILE** log, std::FILE** history) {
  for (;;) {
    const int n = NextLogFileNumber();
    if (!n) {
      std::printf("ERROR, no free log number (001 to %03d) in %s\n", kLastLogNumber, LogPath);
      std::fflush(stdout);
      return false;
    }
    std::snprintf(LogFileName, sizeof LogFileName, "%s/log.%03d", LogPath, n);
    std::snprintf(HistoryFileName, sizeof HistoryFileName, "%s/game.%03d", LogPath, n);
    // Created, never truncated: a file that appeared since the probe sends us on to the next number.
    *history = std::fopen(HistoryFileName, "w+x");
    if (!*history) {
      if (errno == EEXIST) continue;
      std::printf("ERROR, unable to create %s: %s\n", HistoryFileName, std::strerror(errno));
      std::fflush(stdout);
      return false;
    }
    *log = std::fopen(LogFileName, "wx");  // no log is not worth a message
    return true;
  }
}

void OpenLogPair() {
  if (!OpenNumberedPair(&LogFile, &HistoryFile)) {
    std::printf("ERROR, unable to open game history file, exiting\n");
    ExitProgram(1);
  }
}

void StartupInitialize() {
  SearchBlock* root = SearchBlocks[0];
  for (std::size_t i = 1; i < std::size(SearchBlocks); ++i) SearchBlocks[i] = nullptr;
  // The masks and attack tables are constants; the slider tables carry mobility weights.
  InitializeMagicTables();
  ResetSmpLocks();
  // The tablebase index tables are built once here; the tablebase start-up finds them built.
  TbInitEnumerations();
  SetInitialPosition(root);
  ClearRepetitionLists();
  // Files opened from here on are read and written byte for byte: nothing to switch on this system.
  EGInit();
  root->move_list_end[1] = root->move_list_end[2] = root->move_list;
  OpenBookFiles();
  OpenLogPair();
  AllocateHashTables();
  AllocThreadBlocks(0);
  SmpThreadsStarted = 1;  // the main thread
  ClearHashTables();
  BuildKingSafetyTable();
}

namespace {

bool FileExists(const char* name) {
  std::FILE* f = std::fopen(name, "r");
  if (f) std::fclose(f);
  return f || errno != ENOENT;
}

}  // namespace

int NextLogFileNumber() {
  char log_name[sizeof LogFileName], history_name[sizeof HistoryFileName];
  for (int n = NextLogNumber ? NextLogNumber : 1; n >= 1 && n <= kLastLogNumber; ++n) {
    std::snprintf(log_name, sizeof log_name, "%s/log.%03d", LogPath, n);
    std::snprintf(history_name, sizeof history_name, "%s/game.%03d", LogPath, n);
    if (!FileExists(log_name) && !FileExists(history_name)) {
      NextLogNumber = n + 1;
      return n;
    }
  }
  return 0;
}

int CommandPath(SearchBlock*) {
  if ((MatchKeyword("logpath", CommandArgs[0]) || MatchKeyword("bookpath", CommandArgs[0])) && LogFile)
    Print(kDisplayAlways, "ERROR -- this must be used on command line only\n");
  // Again with the path delimiters only: ';' separates a list and '/' is part of a path.
  CommandArgCount = TokenizeLine(CommandLine, CommandArgs, " \t=");
  if (CommandArgCount < 2) {
    std::printf("usage:  bookpath|perspath|logpath|tbpath <path>\n");
    std::fflush(stdout);
    return kDone;
  }
  char* setting = nullptr;
  if (std::strstr(CommandArgs[0], "bookpath"))
    setting = BookPath;
  else if (std::strstr(CommandArgs[0], "logpath"))
    setting = LogPath;
  else if (std::strstr(CommandArgs[0], "tbpath"))
    setting = TablebasePath;
  if (!setting) return kDone;
  char* path = CommandArgs[1];
  if (std::strchr(path, '(')) {
    char* close = std::strchr(path, ')');
    if (!close) {
      Print(kDisplayAlways, "ERROR multiple paths must be enclosed in ( and )\n");
      return kDone;
    }
    *close = 0;
    SetPath(setting, path + 1);
  } else {
    SetPath(setting, path);
  }
  return kDone;
}

void ExitProgram(int code) {
  // Helpers still searching (an exit from inside a search) give up their copies first.
  if (Thinking || Pondering) AbortSearch = 1;
  // A helper thread that fails (its blocks cannot be had) cannot wait for itself to stop.
  if (std::this_thread::get_id() == ProgramThread) StopHelperThreads(1);
  std::fflush(stdout);
  if (LogFile) std::fflush(LogFile);
  if (HistoryFile) std::fflush(HistoryFile);
  CloseBookFiles();
  std::exit(code);
}

}  // namespace tolvak
