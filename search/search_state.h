// Search-wide variables: the state of the running (or last) search and the search settings. Written by
// the search driver and the settings commands on the main thread; read by every search thread and by
// the evaluation (which needs the side to move at the root for its trojan-horse term). The game-state
// flags shared with the game loop (Thinking, Pondering, AbortSearch, TimeAbort, DrawScore, LastPV,
// ExitPending, ...) live in board/game_state.h.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/position.h"
#include "board/search_block.h"
#include "evaluate/search_terms.h"
#include "platform/cache_line.h"

namespace tolvak {

// ---------------------------------------------------------------- score conventions
inline constexpr int MATE = 32768;
// Scores beyond this magnitude are mate scores.
inline constexpr int kMateBound = 32468;
// Widest window bounds ("-infnty"/"+infnty").
inline constexpr int kInfinity = 32769;
// The root side mated at the root, and a mate given by the root move.
inline constexpr int kMatedAtRoot = -32767;
inline constexpr int kMateByRootMove = 32766;

// ---------------------------------------------------------------- root move list
// RootMove status bits.
inline constexpr std::uint32_t kRootFailLow1 = 0x001;
inline constexpr std::uint32_t kRootFailLow2 = 0x002;
inline constexpr std::uint32_t kRootFailLow3 = 0x004;
inline constexpr std::uint32_t kRootFailLowBits = 0x007;
inline constexpr std::uint32_t kRootFailHigh1 = 0x008;
inline constexpr std::uint32_t kRootFailHigh2 = 0x010;
inline constexpr std::uint32_t kRootFailHigh3 = 0x020;
inline constexpr std::uint32_t kRootFailHighBits = 0x038;
inline constexpr std::uint32_t kRootBigTree = 0x040;     // large subtree last iteration: never reduced
inline constexpr std::uint32_t kRootFirstQuarter = 0x080; // in the first quarter of the list: never reduced
inline constexpr std::uint32_t kRootSearched = 0x100;    // searched in the current pass

struct RootMove {
  std::uint64_t nodes;  // nodes of the move's subtree in the current iteration
  Move move;
  std::uint32_t status;
};
static_assert(sizeof(RootMove) == 16);

inline constexpr int kMaxRootMoves = 256;
inline RootMove RootMoves[kMaxRootMoves];
inline int RootMoveCount = 0;

// ---------------------------------------------------------------- the running search
inline int IterationDepth = 0;     // current iteration, 1 to 60
inline int RootAlpha = -kInfinity;  // the aspiration window
inline int RootBeta = kInfinity;
// Best value at the root in the current pass; helpers searching root moves raise it under RootLock.
inline OwnCacheLine<std::atomic<int>> RootValue{0};
inline int LastRootValue = 0;      // value of the last iteration that ended inside its window
// RootWhiteToMove and TrojanCheck, which the evaluation reads, are in evaluate/search_terms.h.

// Clock readings in centiseconds.
inline std::uint32_t SearchStartTime = 0;  // reset by a ponder hit
inline std::uint32_t SearchTimeUsed = 0;   // the last time check or output line
inline std::uint32_t SearchEntryTime = 0;  // driver entry, never reset
inline std::uint32_t SearchBeginTime = 0;  // driver entry (reset by a ponder hit); the clocks charge from it
inline std::uint32_t SearchEndTime = 0;

// Only the main thread counts it down, at every node: its own cache line.
inline OwnCacheLineOf<int> NodeCountdownLine{100000};
inline int& NodeCountdown = NodeCountdownLine.value;
inline int NodesBetweenTimeChecks = 1000000;
inline int NodesPerSecond = 1000000;
inline int NoiseLevel = 200000;   // no lines during a search below this many nodes
inline int NoiseExceeded = 0;
inline int NextStatusLineTime = 1500;

// Time allocation results.
inline int TimeLimit = 100;
inline int AbsoluteTimeLimit = 0;
inline int EasyMove = 0;

// Limits; 0 = off.
inline int SearchTimeLimit = 0;         // centiseconds per move ("st")
inline std::int64_t SearchNodeLimit = 0;  // "sn"
inline int SearchDepthLimit = 0;        // "sd"/"depth"
inline Move SearchOnlyMove = 0;         // "search"; lasts one search
inline int SearchTablebaseLimit = 0;    // men up to which the tree probes tablebases in this search

inline int SwindleActive = 0;
inline int TablebaseRootAllDraw = 0;
inline int BookMovePlayed = 0;
inline int BestMoveDepth = 0;
inline int LastSearchScore = 0;
// 0 until a root move of this search is complete: before that the node limit may not end the search, or
// the caller would find no move at all.
inline int FirstRootMoveDone = 0;

// Text of the last principal variation (at most 511 characters), for the kibitz and thinking lines.
inline constexpr int kKibitzTextSize = 512;
inline char KibitzText[kKibitzTextSize] = "";


// ---------------------------------------------------------------- search weights
// The search weights and AbsoluteDrawScore are in evaluate/search_terms.h: the personality table names them.

// ---------------------------------------------------------------- time control
inline int MovesToTimeControl[2] = {60, 60};  // [colour]
inline int PrimaryMoves = 60;
inline int PrimaryTime = 180000;
inline int SecondaryMoves = 30;
inline int SecondaryTime = 90000;
inline int TimeIncrement = 0;
inline int SuddenDeathMode = 0;  // 0 moves per control, 1 sudden death, 2 sudden death after the first control
inline int TimeSurplusThreshold = 0;  // "surplus"
inline int TimebookFactor = 0;        // percent ("timebook")
inline int TimebookSpan = 0;          // moves
inline int OperatorTime = 0;          // overhead per move ("operator")
inline int UsagePercent = 0;          // -50..50 ("usage")
inline int TournamentMode = 0;        // "mode tournament"
inline int ComputerOpponent = 0;      // the opponent is a program

// Expected moves still to play by the non-pawn material of both sides in pawn units (0..63).
inline constexpr int MovesLeftTable[64] = {18, 18, 18, 18, 18, 18, 18, 18, 19, 19, 19, 19, 20, 20, 20, 20,
                                           21, 21, 21, 21, 22, 22, 22, 22, 23, 23, 23, 23, 24, 24, 24, 24,
                                           25, 25, 25, 25, 26, 26, 26, 26, 27, 27, 27, 27, 28, 28, 28, 28,
                                           29, 29, 29, 29, 30, 30, 30, 30, 31, 31, 31, 31, 32, 32, 32, 32};
inline constexpr double BehindOnTimeRatios[6] = {32.0, 16.0, 8.0, 4.0, 2.0, 1.5};
inline constexpr int BehindOnTimeDivisors[6] = {96, 48, 24, 12, 6, 3};

// ---------------------------------------------------------------- game loop, pondering, analysis
inline Move LastGameMove = 0;   // the opponent's last game move
inline int PredictedMoves = 0;  // predicted opponent moves (and book moves) this game
inline int PonderingEnabled = 1;
// Set while the short search for a move to ponder on ("puzzling") runs.
inline int FindingPonderMove = 0;
inline int PonderSearchValue = 0;
inline char HintText[16] = "none";
inline int AnnotateActive = 0;        // the annotation tool is searching
inline int BookSearchRestricted = 0;  // the driver runs the book probe's own search

// Test suites: the solutions of the current position.
inline constexpr int kMaxSolutions = 10;
inline Move SolutionMoves[kMaxSolutions];
inline int SolutionCount = 0;
inline int AvoidSolutions = 0;  // the solutions are moves to avoid
inline int TestExitCount = 99;   // right answers in a row that end the search

// ---------------------------------------------------------------- tablebases
inline int TablebasePieceLimit = 0;  // men up to which tablebases exist (0 = none)

// ---------------------------------------------------------------- settings commands
inline int SwindleMode = 1;
inline std::int64_t AdaptiveNps = 0;  // 0 = adaptive sizing off
inline std::int64_t AdaptiveHashMin = 0;
inline std::int64_t AdaptiveHashMax = 0;
inline std::int64_t AdaptivePawnHashMin = 0;
inline std::int64_t AdaptivePawnHashMax = 0;
inline int TraceLevel = 0;

// ---------------------------------------------------------------- output
inline int PostMode = 0;        // thinking lines for the front end ("post")
inline int KibitzLevel = 0;     // low four bits the level, 0x10 whisper
inline int IcsChannel = 0;
inline char IcsChannelTitle[32] = "";
inline int WhiteScoreView = 0;  // set for good by the first "white"

// ---------------------------------------------------------------- parallel search
// Settings: written by the commands on the main thread, read by every search thread.
inline std::atomic<int> SmpMaxThreads{0};     // threads including the main one; 0 or 1 = no helpers
inline std::atomic<int> SmpGroupSize{4};      // threads given work at one split below the root
inline std::atomic<int> SmpMinSplitNodes{1000};
inline std::atomic<int> SmpSplitAtRoot{1};
inline std::atomic<int> SmpNice{1};           // end the helpers after a search when pondering is off
// Thread counts and statistics, changed under SmpLock (atomic so that spins and reports may read them).
inline OwnCacheLine<std::atomic<int>> SmpIdleThreads{0};
inline std::atomic<int> SmpThreadsStarted{1};
inline std::atomic<int> SmpThreadsRunning{0};
inline OwnCacheLine<std::atomic<int>> SmpSplits{0};
inline OwnCacheLine<std::atomic<int>> SmpAborts{0};
inline OwnCacheLine<std::atomic<int>> SmpMaxBlocksUsed{0};
inline std::atomic<int> SmpBlockWarnings{0};  // never reset
// Per thread: null idle, a block = work, kThreadStopMark = end.
// Each on its own line: an idle thread spins on its entry while others are handed work.
inline OwnCacheLine<std::atomic<SearchBlock*>> ThreadSlots[kMaxThreads];
inline SearchBlock* const kThreadStopMark = reinterpret_cast<SearchBlock*>(~std::uintptr_t{0});
// Lock order: SmpLock before any block lock, a split point's lock before its helpers' blocks' locks,
// RootLock before a block lock, and a block lock before OutputLock.
inline OwnCacheLine<std::atomic<int>> SmpLock{0};
// Root progress and principal-variation output; the root bookkeeping of helpers.
inline OwnCacheLine<std::atomic<int>> OutputLock{0};
inline OwnCacheLine<std::atomic<int>> RootLock{0};
// Cleared by "smpmt": the protocol's "cores" no longer sets the thread count.
inline int XboardCoresAllowed = 1;

// Forgets what the last search left: the running-search values above, its results and expected reply,
// and the search flags of board/game_state.h (Thinking, Pondering, the stop flags, LastPV).
void ClearSearchState();
// Puts the search settings back to their start-up values (not the helper threads' counts, locks and
// slots), and clears the search state. Start-up and the test fixtures call it; "new" does not: no search
// setting is a per-game one.
void ResetSearchSettings();

}  // namespace tolvak
