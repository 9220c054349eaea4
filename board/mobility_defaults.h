// Weights of the slider mobility tables. The board's table builders read them once at start-up (before
// any personality file), so later sets change nothing in play; the personality table names them too.
#pragma once

namespace tolvak {

// "bishop mobility/square table": weight of a reachable square by ring, edge ring first.
inline constexpr int kDefaultBishopMobilityWeights[4] = {1, 2, 3, 4};
// "rook mobility/square table": weight of a reachable square by file pair, a/h first.
inline constexpr int kDefaultRookMobilityWeights[4] = {1, 2, 3, 4};
// Rook mobility value by weighted square count.
inline constexpr int kDefaultRookMobilityCurve[48] = {
    -27, -23, -21, -19, -15, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 0,
    1,   2,   3,   4,   5,   6,   7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
    17,  18,  19,  20,  21,  22,  23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// The personality rows "bishop mobility/square table" (64) and "rook mobility/square table" (73) hold
// these values; the rook curve is kept beside them.
inline int BishopMobilityTerm[4] = {1, 2, 3, 4};
inline int RookMobilityTerm[4] = {1, 2, 3, 4};
inline int RookMobilityCurveTerm[48] = {
    -27, -23, -21, -19, -15, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 0,
    1,   2,   3,   4,   5,   6,   7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
    17,  18,  19,  20,  21,  22,  23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// What the table builders read: the personality rows themselves.
inline const int* BishopMobilityWeights = BishopMobilityTerm;
inline const int* RookMobilityWeights = RookMobilityTerm;
inline const int* RookMobilityCurve = RookMobilityCurveTerm;

}  // namespace tolvak
