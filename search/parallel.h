// The parallel search: helper threads that share a search tree by splitting nodes. A node with enough
// work left hands copies of itself to idle threads; every thread (the owner too) takes the node's next
// move under the node's lock, searches it in its own copy and merges its result back; a fail high stops
// the other copies. There is no work queue: each thread polls its own entry of ThreadSlots, and an
// owner whose helpers are still busy helps at other split points meanwhile.
#pragma once

#include "board/search_block.h"

namespace tolvak {

inline constexpr int kBlocksPerThread = 64;

// NUMA state, filled once by NumaSetup.
inline int NumaInitialized = 0;
inline int NumaEnabled = 0;       // blocks and threads placed by node
inline int NumaHighestNode = 0;   // at most 255
inline int NumaNextNode = 0;      // node of the last helper started

// Start-up: the locks free.
void ResetSmpLocks();
// Thread t's 64 blocks exist (allocated on its node when there are nodes) and are free.
void AllocThreadBlocks(int t);
// The one-time NUMA detection and its messages.
void NumaSetup();
// The driver's step before a search: starts the missing helpers and waits until all have started.
// A helper that cannot be created lowers the thread count to the threads running.
void StartHelperThreads();
// The driver's step after a search: ends the helpers when "smpnice" asks for it.
void StopHelpersAfterSearch();
// Puts the stop mark into the entries of helpers first..1023 and waits until they have ended, so that
// a later start never finds an old thread still on its number. No search may run.
void StopHelperThreads(int first);

// Body of helper thread t.
void ThreadMain(int t);
// Spins until every thread of the count has started.
void WaitForAllThreadsStarted();
// The idle loop of thread t: waiting is null for a helper, else the split point whose owner t is (the
// loop then returns when all its helpers are done).
int ThreadWait(int t, SearchBlock* waiting);

// Hands the remaining moves of block's node to idle threads; 1 when it split (the result is then in the
// block's split_value / cutmove), 0 when it did not.
int SplitSearch(SearchBlock* block);
// The split-point set-up of a node at ply with the window alpha..beta after `completed` moves, then
// SplitSearch.
inline int OfferSplit(SearchBlock* block, int ply, int alpha, int beta, int wtm, int depth, int completed) {
  block->split_alpha = alpha;
  block->split_beta = beta;
  block->split_value_in = alpha;
  block->split_wtm = wtm;
  block->split_depth = depth;
  block->split_ply = ply;
  block->moves_searched = completed;
  return SplitSearch(block);
}
// A free block for thread t holding a copy of block's split node; null when none is free. Under SmpLock.
SearchBlock* AcquireSplitBlock(SearchBlock* block, int t);
// A helper's search of the split point's moves in its copy.
int SearchSplitPoint(SearchBlock* copy, int alpha, int beta, int wtm, int depth, int ply);
// Stops block and every copy below it.
void StopSplitBlockTree(SearchBlock* block);
// Folds a finished copy into its split point and frees it. Under SmpLock and the parent's lock.
void MergeSplitResult(SearchBlock* parent, SearchBlock* child, int value);
// 1 when the root may be split now.
int RootSplitAllowed();

}  // namespace tolvak
