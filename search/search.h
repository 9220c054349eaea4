// The search: the iterative deepening driver, the root move list and root search, the tree search, the
// quiescence searches, move ordering and the static exchange. IterativeDeepening is the one entry the
// rest of the program calls; the others are exposed for the parallel search and for tests.
#pragma once

#include <cstdint>

#include "board/search_block.h"
#include "search/search_state.h"

namespace tolvak {

// Stages of the move pickers; a picker returns the stage that produced the move, 0 when none is left.
// Scoped by the struct because two stages share their names with the generators.
struct MovePhase {
  enum : int {
    HashMove = 1,
    GenerateCaptures = 2,
    Captures = 3,
    Killer1 = 4,
    Killer2 = 5,
    GenerateQuiet = 6,
    GenerateEvasions = 7,
    RemainingMoves = 8,
  };
};

// Ordering values by kind: none, pawn, knight, bishop, rook, queen, king (and a spare 0).
inline constexpr int SeePieceValues[8] = {0, 100, 300, 300, 500, 900, 9900, 0};

// search_kind: 1 ordinary search, 2 the short search for a move to ponder on, 4 the annotation tool.
// root_list_ready: the caller has filled RootMoves. Result from the side to move's point of view; the
// best line is left in the root block's pv[0].
int IterativeDeepening(int wtm, int search_kind, int root_list_ready);

// The root.
void BuildRootMoveList(int wtm);
int RootSearch(SearchBlock* block, int alpha, int beta, int wtm, int depth);
int PickNextRootMove(SearchBlock* block, SearchBlock* text_block, int wtm);
void RecordNewRootBest(SearchBlock* block, int value, int beta);
// The root search the driver runs for each pass; tests may script it.
inline int (*RootSearchFunction)(SearchBlock* block, int alpha, int beta, int wtm, int depth) = RootSearch;
// Puts each move of the root block's pv[0] into the trans/ref table as the hash move of its position.
void InstallPrincipalVariation(SearchBlock* root, int wtm);

// The tree.
int AlphaBetaSearch(SearchBlock* block, int alpha, int beta, int wtm, int depth, int ply, int do_null);
// 2 fifty-move draw, 1 repetition, 0 neither.
int RepetitionOrFiftyMoveDraw(SearchBlock* block, int ply, int wtm);
// After the checking move of side wtm is made: the exchange value of capturing the checker, for the
// side in check.
int TargetSquareExchange(SearchBlock* block, Move move, int wtm);
void StoreKillerMove(SearchBlock* block, int ply, Move move);

// Quiescence.
int QuiescenceWithChecks(SearchBlock* block, int alpha, int beta, int wtm, int ply);
int QuiescenceCaptures(SearchBlock* block, int alpha, int beta, int wtm, int ply);
int QuiescenceInCheck(SearchBlock* block, int alpha, int beta, int wtm, int ply);

// Ordering. The caller sets next_status[ply].phase := HashMove before the first call.
int SelectNextMove(SearchBlock* block, int ply, int wtm);
int SelectNextEvasion(SearchBlock* block, int ply, int wtm);
int StaticExchange(SearchBlock* block, Move move, int wtm);

// Calls upward into the game loop, set by main at start-up; null means none (tests, tools).
// Non-zero when input waits; only the main thread asks.
inline int (*SearchInputPending)() = nullptr;
// Handles the waiting input during a search (may set AbortSearch).
inline void (*SearchProcessInput)(int ply) = nullptr;
// Ends the program when "end" arrived during a search.
inline void (*SearchExitProgram)(int code) = nullptr;

}  // namespace tolvak
