/*
 * Sorts the search variables into two lists, one for what a search leaves behind and one for the
 * settings, so that each group can be put back in a single call. ClearSearchState restores the
 * first list, and ResetSearchSettings restores both. A variable named in neither list keeps its
 * value through both calls, so a new one has to be entered here by hand.
 */
#include "board/game_state.h"
#include "board/output.h"
#include "search/search_state.h"
#include "search/transref.h"
#include "platform/startup_values.h"

namespace tolvak {

namespace {

// What one search leaves behind: its root, clocks, results and expected reply.
const StartupValues kSearchStateAtStartup(
    RootMoveCount, IterationDepth, RootAlpha, RootBeta, RootValue, LastRootValue, SearchStartTime,
    SearchTimeUsed, SearchEntryTime, SearchBeginTime, SearchEndTime, NodeCountdownLine, NoiseExceeded,
    NextStatusLineTime, TimeLimit, AbsoluteTimeLimit, EasyMove, SearchOnlyMove, SearchTablebaseLimit,
    SwindleActive, TablebaseRootAllDraw, BookMovePlayed, BestMoveDepth, LastSearchScore, FirstRootMoveDone,
    KibitzText, LastGameMove, FindingPonderMove, PonderSearchValue, HintText, SolutionCount, TrojanPrevious,
    TrojanCheck, Thinking, Pondering, AbortSearch, TimeAbort, ponder_move, LastPV);

// The settings. The thread counts, locks and slots follow the helper threads themselves
// (StopHelperThreads).
const StartupValues kSearchSettingsAtStartup(
    NodesBetweenTimeChecks, NodesPerSecond, NoiseLevel, SearchTimeLimit, SearchNodeLimit, SearchDepthLimit,
    MovesToTimeControl, PrimaryMoves, PrimaryTime, SecondaryMoves, SecondaryTime, TimeIncrement, SuddenDeathMode,
    TimeSurplusThreshold, TimebookFactor, TimebookSpan, OperatorTime, UsagePercent, TournamentMode,
    ComputerOpponent, PredictedMoves, PonderingEnabled, AnnotateActive, BookSearchRestricted, AvoidSolutions,
    TestExitCount, TablebasePieceLimit, SwindleMode, AdaptiveNps, AdaptiveHashMin, AdaptiveHashMax,
    AdaptivePawnHashMin, AdaptivePawnHashMax, TraceLevel, PostMode, KibitzLevel, IcsChannel, IcsChannelTitle,
    WhiteScoreView, SmpMaxThreads, SmpGroupSize, SmpMinSplitNodes, SmpSplitAtRoot, SmpNice,
    XboardCoresAllowed, XboardMemoryAllowed);

}  // namespace

// RootMoves and SolutionMoves are not in the list and keep their contents; RootMoveCount and
// SolutionCount, back at 0, put the old entries out of use.
void ClearSearchState() { kSearchStateAtStartup.Restore(); }

// The two lists have no variable in common, so neither restore overwrites the other.
void ResetSearchSettings() {
  kSearchSettingsAtStartup.Restore();
  ClearSearchState();
}

}  // namespace tolvak
