// The main loop: waits for the opponent's move while pondering, takes command lines and moves, records
// each move in the game-history file, charges the clocks, claims draws and, unless force mode is on,
// searches for and plays the program's own move.
#pragma once

#include <cstdint>

#include "board/search_block.h"

namespace tolvak {

// Clock readings (centiseconds) of the loop: the start of each pass, and when the line in work was
// handed over (also set by a ponder hit).
inline std::uint32_t WaitStartTime = 0;
inline std::uint32_t InputTime = 0;
// The text "bk" shows: the expected reply after the program's last book move.
inline char BookReplyText[16] = "";

[[noreturn]] void MainLoop();

// After every own search; value from the program's point of view. Offers a draw or resigns.
void DecideResignOrDraw(SearchBlock* block, int value);

// The draw claims after a half-move: by the program (after_my_move) or by its opponent. Returns 1 when
// the fifty-move or repetition rule was claimed.
int ClaimDraws(SearchBlock* root, int after_my_move);

// Runs the speech program with the word; nothing when speech is off or the program is missing.
void Speak(const char* word);

}  // namespace tolvak
