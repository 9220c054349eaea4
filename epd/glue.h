// Entries of the EPD toolkit that start-up and the command interpreter call.
#pragma once

namespace tolvak {

// Starts the toolkit; prints its revision line.
void EGInit();
// 1 when the first word of line is one of the EPD commands (exact words, no abbreviations).
int EGIsEPDCommand(const char* line);
// Runs an EPD command line; 1 done, 0 failed.
int EGCommand(const char* line);

}  // namespace tolvak
