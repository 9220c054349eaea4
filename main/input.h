// Command input: one pending-input buffer filled with raw reads from the current input stream, the line
// taker, the non-blocking input test, and the "input" and "exit" commands.
#pragma once

#include "board/search_block.h"

namespace tolvak {

inline constexpr int kPendingInputSize = 4352;
// Read but not yet taken: a NUL-terminated text of whole lines and perhaps an incomplete last one.
inline char PendingInput[kPendingInputSize];
// "batch": input is never polled during a search.
inline int BatchMode = 0;

// 1 when InputStream is standard input.
bool InputIsStandard();
// One raw read of at most 2,048 bytes from InputStream into PendingInput: 1 when bytes were added (or the
// buffer is full), 0 at the end of the stream. A file is then closed and standard input made current
// with the lines it had sent before the file; the end of a file named from standard input gives 1.
int ReadInputBlock();
// Takes one line into out (at least 4,352 bytes): 1 done; 0 when wait is 0 and no whole line is there;
// -1 when wait is non-zero and the input has ended.
int ReadInputLine(int wait, char* out);
// Non-zero when input is waiting; never blocks. During the program's own search a script is not
// polled (nor anything in batch mode); a ponder search or an analysis polls every source.
int InputPending();
// 1 once standard input, the current source, has reported its end.
int InputEnded();
// Drops what the current source has pending; lines standard input sent before a file stay.
void ClearPendingInput();
// The input layer as at start-up, end of standard input forgotten too (start-up and the test fixtures).
void ResetInputState();

int CommandInput(SearchBlock* block);
int CommandExit(SearchBlock* block);

}  // namespace tolvak
