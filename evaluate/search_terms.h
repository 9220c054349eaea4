// What the evaluation and the search share. The search weights are personality terms, so they live here,
// where the personality table and the search both reach them; the root facts are written by the search
// driver at every search start and read by the king safety term.
#pragma once

namespace tolvak {

// ---------------------------------------------------------------- search weights
// Named by the personality table (the table points at these very variables); "skill" scales the first
// four. Written by the personality and skill commands on the main thread; read by every search thread.
inline int CheckExtension = 1;
inline int NullMoveReduction = 3;
inline int LmrMinDistance = 1;
inline int LmrMinReduction = 1;
inline int LmrMaxReduction = 2;
inline int PruneDepth = 5;
// Futility margin by remaining depth; PruneDepth never exceeds its size.
inline constexpr int kPruneMarginSize = 8;
inline int PruneMargin[kPruneMarginSize] = {0, 125, 125, 300, 300, 400, 400, 500};
// Value of a draw for the program (personality term "draw score"); the driver turns it into DrawScore[]
// at every search start.
inline int AbsoluteDrawScore = 1;

// ---------------------------------------------------------------- root facts from the search driver
// Side to move at the root of the current or last search.
inline int RootWhiteToMove = 1;
// 1 when the trojan-horse pattern was found before the current search (the king safety term reads it).
// Cleared by a new game.
inline int TrojanCheck = 0;

}  // namespace tolvak
