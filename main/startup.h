// Program entry and start-up: directories, command-line and start-up-file passes around the one-time
// initialisation, the numbered log and game-history files.
#pragma once

#include <cstdio>

#include "board/search_block.h"

namespace tolvak {

inline int StartupComplete = 0;  // from here on the EPD commands are recognised
inline int FeatureDoneSent = 1;  // 0 while "feature done=1" is owed to the front end
inline int NextLogNumber = 0;    // 0 = no number chosen yet
inline char LogFileName[256];
inline char HistoryFileName[256];

int ProgramMain(int argc, char** argv);
// The main room's settings (draws, resignation, switches, per-game defaults, pending clocks, opponent
// lists) back to their start-up values.
void ResetMainSettings();
// Every room's reset, lowest room first: what start-up begins with and what a test fixture calls to
// leave nothing behind for the next case.
void ResetProgramSettings();
void StartupInitialize();
// The numbers stay three digits wide.
inline constexpr int kLastLogNumber = 999;
// The first number from NextLogNumber (or 1) on at which neither log.NNN nor game.NNN exists; 0 when
// every number up to kLastLogNumber is taken.
int NextLogFileNumber();
// Creates the next numbered pair (an existing file is never truncated) into *log and *history, and
// names them in LogFileName and HistoryFileName. False, after a message naming the directory or the
// file, when no history file could be created; *log may then be null.
bool OpenNumberedPair(std::FILE** log, std::FILE** history);
// The same into LogFile and HistoryFile; no history file ends the program.
void OpenLogPair();
// "logpath", "bookpath", "tbpath".
int CommandPath(SearchBlock* block);

// The only orderly end of the process.
[[noreturn]] void ExitProgram(int code);

}  // namespace tolvak
