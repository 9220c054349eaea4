// The one way out of the program from a fault found in any room. The lower rooms cannot reach the
// program's own exit (it stops the helper threads and flushes the log and the game history), so main/
// points FatalExitHook at it at start-up; before that, and in tools that never set it, the process ends
// with std::exit.
#pragma once

namespace tolvak {

inline void (*FatalExitHook)(int code) = nullptr;

// Flushes standard output and leaves through FatalExitHook; never returns.
[[noreturn]] void FatalExit(int code);

}  // namespace tolvak
