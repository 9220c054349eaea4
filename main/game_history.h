// The game-history file: one 10-byte slot per half-move, the move text right-aligned in nine characters
// and a newline ("%9s\n"); White's move of move n in slot 2(n-1), Black's in slot 2(n-1)+1; "pass" for a
// null half-move. Every writer and reader of the file goes through these helpers, so the layout lives
// in one place and the stream is always positioned before it is read or written.
#pragma once

#include <cstddef>
#include <cstdio>

namespace tolvak {

inline constexpr int kHistorySlotSize = 10;

// Slot of the half-move that is about to be played.
inline int HistorySlotIndex(int move_number, int white_to_move) {
  return (move_number - 1) * 2 + (1 - white_to_move);
}

// Writes text (at most nine characters are kept) into a slot; nothing without a file.
void WriteHistorySlot(std::FILE* file, int slot, const char* text);
// Reads the word of a slot into word (size bytes); false when the slot holds no word or there is no file.
bool ReadHistorySlot(std::FILE* file, int slot, char* word, std::size_t size);

// A null half-move for the side to move: "pass" in its slot and the move goes to the other side; a pass
// right after a pass takes the first one back instead. The board is not changed.
void PassMove();

}  // namespace tolvak
