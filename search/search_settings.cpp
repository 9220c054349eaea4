#include "board/output.h"
#include "search/search_state.h"
#include "search/transref.h"
#include "platform/startup_values.h"

namespace tolvak {

namespace {

// The thread counts, locks and slots follow the helper threads themselves (StopHelperThreads), and
// the root list is rebuilt by every search.
const StartupValues kSearchAtStartup(
    RootMoveCount, IterationDepth, RootAlpha, RootBeta, RootValue, LastRootValue, SearchStartTime,
    SearchTimeUsed, SearchEntryTime, SearchBeginTime, SearchEndTime, NodeCountdownLine, NodesBetweenTimeChecks,
    NodesPerSecond, NoiseLevel, NoiseExceeded, NextStatusLineTime, TimeLimit, AbsoluteTimeLimit, EasyMove,
    SearchTimeLimit, SearchNodeLimit, SearchDepthLimit, SearchOnlyMove, SearchTablebaseLimit, SwindleActive,
    TablebaseRootAllDraw, BookMovePlayed, BestMoveDepth, LastSearchScore, FirstRootMoveDone, KibitzText,
    MovesToTimeControl, PrimaryMoves, PrimaryTime, SecondaryMoves, SecondaryTime, TimeIncrement, SuddenDeathMode,
    TimeSurplusThreshold, TimebookFactor, TimebookSpan, OperatorTime, UsagePercent, TournamentMode,
    ComputerOpponent, LastGameMove, PredictedMoves, PonderingEnabled, FindingPonderMove, PonderSearchValue,
    HintText, AnnotateActive, BookSearchRestricted, SolutionCount, AvoidSolutions, TestExitCount,
    TablebasePieceLimit, SwindleMode, AdaptiveNps, AdaptiveHashMin, AdaptiveHashMax, AdaptivePawnHashMin,
    AdaptivePawnHashMax, TraceLevel, PostMode, KibitzLevel, IcsChannel, IcsChannelTitle, WhiteScoreView,
    LineLength, SmpMaxThreads, SmpGroupSize, SmpMinSplitNodes, SmpSplitAtRoot, SmpNice, XboardCoresAllowed,
    TrojanPrevious, XboardMemoryAllowed);

}  // namespace

void ResetSearchSettings() { kSearchAtStartup.Restore(); }

}  // namespace tolvak
