// Search-wide variables: the state of the running (or last) search and the search settings. Written by
// the search driver and the settings commands on the main thread; read by every search thread and by
// the evaluation (which needs the side to move at the root for its trojan-horse term).
#pragma once

#include <cstdint>

#include "board/position.h"

namespace tolvak {

// Side to move at the root of the current or last search.
inline int RootWhiteToMove = 1;
// 1 when the trojan-horse pattern was found before the current search (the king safety term reads it).
inline int TrojanCheck = 0;
// Target time of this search in centiseconds (time allocation writes it).
inline int TimeLimit = 100;
// Value of a draw for the program; the driver turns it into DrawScore[] at every search start.
inline int AbsoluteDrawScore = 1;

// Search weights named by the personality table (the table points at these very variables).
inline int CheckExtension = 1;
inline int NullMoveReduction = 3;
inline int LmrMinDistance = 1;
inline int LmrMinReduction = 1;
inline int LmrMaxReduction = 2;
inline int PruneDepth = 5;
// Futility margin by remaining depth; PruneDepth never exceeds its size.
inline constexpr int kPruneMarginSize = 8;
inline int PruneMargin[kPruneMarginSize] = {0, 125, 125, 300, 300, 400, 400, 500};

// Score conventions of the search.
inline constexpr int MATE = 32768;
// Scores beyond this magnitude are mate scores.
inline constexpr int kMateBound = 32468;

}  // namespace tolvak
