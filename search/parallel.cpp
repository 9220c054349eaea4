/*
 * Runs one search tree on several threads by giving idle ones private copies of a node.
 * StartHelperThreads creates the helpers, which allocate their own blocks and then poll in
 * ThreadWait. SplitSearch fills copies through AcquireSplitBlock and publishes them in
 * ThreadSlots; each receiving thread runs SearchSplitPoint, which picks moves from the parent, and
 * MergeSplitResult folds the outcome back. SmpLock guards the slots and the block pool, and a
 * block's lock guards its move picking and its siblings. Where both are needed SmpLock is taken
 * first, and RootLock likewise comes before a parent's lock.
 */
#include "search/parallel.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sched.h>

#include "board/attacks.h"
#include "board/board.h"
#include "board/game_state.h"
#include "board/output.h"
#include "board/tables.h"
#include "platform/fatal_exit.h"
#include "platform/numa.h"
#include "platform/spin_lock.h"
#include "platform/thread.h"
#include "search/reduction.h"
#include "search/search.h"
#include "search/search_state.h"

namespace tolvak {

namespace {

constexpr int kMaxNumaNodes = 256;
std::atomic<int> NumaLock{0};
cpu_set_t NumaNodeMasks[kMaxNumaNodes];

// Blocks are 128-byte aligned: a split copies whole cache lines, and neighbours never share one.
constexpr std::size_t kBlockAlignment = 128;
// Rounded up because aligned_alloc wants a multiple of the alignment: a size of 1000 becomes 1127
// / 128 = 8 lines, or 1024 bytes.
constexpr std::size_t kBlockBytes = (sizeof(SearchBlock) + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;

// One step of a wait loop. Threads may outnumber processors ("smpmt" up to 1024, a busy machine): after a
// while a waiting thread offers its processor to others, without ever sleeping.
inline void WaitStep(int& spins) {
  // The first 255 steps only pause; the 256th yields the processor and starts the count again.
  if (++spins < 256) {
    CpuPause();
  } else {
    spins = 0;
    sched_yield();
  }
}

inline bool Stopped(const SearchBlock* block) {
  return AbortSearch.load(std::memory_order_relaxed) || block->stop.load(std::memory_order_relaxed);
}

// Negamax step: the child sees the window negated and swapped, so 20..21 is passed as -21..-20 and
// its value is negated back. With no depth left the quiescence search takes over.
inline int SearchChild(SearchBlock* block, int alpha, int beta, int wtm, int depth, int ply) {
  return depth > 0 ? -AlphaBetaSearch(block, -beta, -alpha, wtm ^ 1, depth, ply + 1, 1)
                   : -QuiescenceWithChecks(block, -beta, -alpha, wtm ^ 1, ply + 1);
}

// The lowest 64 processors of a set as one number, for the start-up line.
unsigned long long MaskNumber(const cpu_set_t& cpus) {
  // Processors 0 and 2 give 5; processors from 64 up are left out.
  unsigned long long n = 0;
  for (int cpu = 0; cpu < 64; ++cpu)
    if (CPU_ISSET(cpu, &cpus)) n |= 1ull << cpu;
  return n;
}

// The root move entry of a move: helpers reorder the list while others search, so an index goes stale.
RootMove* RootEntryOf(Move move) {
  // Null when the move is not in the list, so callers test the result before writing through it.
  for (int i = 0; i < RootMoveCount; ++i)
    if (RootMoves[i].move == move) return &RootMoves[i];
  return nullptr;
}

void ClearBlock(SearchBlock* block) {
  // Constructs in place, so the pointer kept in SearchBlocks stays valid when a block is cleared
  // again.
  new (block) SearchBlock();
  for (Bitboard& key : block->knight_mobility_key) key = ~Bitboard{0};
}

bool StartHelperThread(int t) {
  NumaSetup();
  if (!NumaEnabled) return StartDetachedThread(ThreadMain, t, kHelperStackBytes, nullptr);
  // Helpers go round the nodes, beginning after node 0: with two nodes the first helper gets node
  // 1, the second node 0, and so on.
  int n = NumaNextNode + 1;
  if (n > NumaHighestNode) n = 0;
  NumaNextNode = n;
  std::printf("Starting thread on node %d CPU mask %lld\n", n, static_cast<long long>(MaskNumber(NumaNodeMasks[n])));
  std::fflush(stdout);
  const bool ok = StartDetachedThread(ThreadMain, t, kHelperStackBytes, &NumaNodeMasks[n]);
  // Whatever node the helper went to, the starting thread itself is bound to the first mask.
  SetThreadCpus(NumaNodeMasks[0]);
  return ok;
}

}  // namespace

void ResetSmpLocks() {
  SmpLock.store(0);
  OutputLock.store(0);
  RootLock.store(0);
  // The root block may not exist yet; the other blocks get their locks freed in AllocThreadBlocks.
  if (SearchBlocks[0]) SearchBlocks[0]->lock.store(0);
}

void NumaSetup() {
  if (NumaInitialized) return;
  AcquireSpinLock(NumaLock);
  // Tested again under the lock, since another thread may have done the detection while this one
  // waited.
  if (NumaInitialized) {
    ReleaseSpinLock(NumaLock);
    return;
  }
  std::printf("\nInitializing multiple threads.\n");
  NumaInitialized = 1;
  const int highest = NumaHighestNodeNumber();
  if (highest <= 0) {
    std::printf("System is SMP, not NUMA.\n");
    std::fflush(stdout);
    ReleaseSpinLock(NumaLock);
    return;
  }
  NumaEnabled = 1;
  // Clamped to the last index of NumaNodeMasks; the highest node is an index, so the node count is
  // one more.
  NumaHighestNode = highest < kMaxNumaNodes - 1 ? highest : kMaxNumaNodes - 1;
  std::printf("System is NUMA. %d nodes reported by Windows\n", NumaHighestNode + 1);
  for (int n = 0; n <= NumaHighestNode; ++n) {
    NumaNodeCpus(n, &NumaNodeMasks[n]);
    std::printf("Node %d CPUs: ", n);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &NumaNodeMasks[n])) std::printf("%d ", cpu);
    std::printf("\n");
    // A single node without processors turns placement off altogether, because a thread could not
    // be bound to an empty set.
    if (CPU_COUNT(&NumaNodeMasks[n]) == 0) NumaEnabled = 0;
  }
  const int c = CurrentCpu();
  std::printf("Current ideal CPU is %u\n", static_cast<unsigned>(c));
  // Makes the current processor's node number 0. Thread 0's blocks and the rebinding in
  // StartHelperThread both use mask 0, so the main thread stays where it already runs.
  if (c >= 0 && !CPU_ISSET(c, &NumaNodeMasks[0])) {
    for (int n = 1; n <= NumaHighestNode; ++n) {
      if (CPU_ISSET(c, &NumaNodeMasks[n])) {
        std::printf("Exchanging nodes 0 and %d\n", n);
        std::swap(NumaNodeMasks[0], NumaNodeMasks[n]);
        break;
      }
    }
  }
  std::fflush(stdout);
  ReleaseSpinLock(NumaLock);
}

// Block 0 is the root, so thread t owns t * 64 + 1 to t * 64 + 64: thread 0 has 1..64, thread 1
// has 65..128. Existing blocks are kept and only marked free, so no copy may be in use when this
// runs.
void AllocThreadBlocks(int t) {
  for (int i = t * kBlocksPerThread + 1; i <= t * kBlocksPerThread + kBlocksPerThread; ++i) {
    if (!SearchBlocks[i]) {
      NumaSetup();
      cpu_set_t old_cpus;
      // The calling thread moves to the target node for the allocation; its old processors are
      // restored below only if this succeeded.
      const bool bound = NumaEnabled && GetThreadCpus(&old_cpus) &&
                         SetThreadCpus(NumaNodeMasks[t % (NumaHighestNode + 1)]);
      // Touched here, so that the pages are committed on the thread's node.
      void* memory = std::aligned_alloc(kBlockAlignment, kBlockBytes);
      if (!memory) FatalExit(errno ? errno : ENOMEM);
      std::memset(memory, 0, kBlockBytes);
      SearchBlocks[i] = static_cast<SearchBlock*>(memory);
      ClearBlock(SearchBlocks[i]);
      if (bound) SetThreadCpus(old_cpus);
    }
    SearchBlock* b = SearchBlocks[i];
    b->used = 0;
    b->parent = nullptr;
    b->lock.store(0);
  }
}

void StartHelperThreads() {
  // The main thread's blocks come with start-up; a tool that set up its own root block has none yet.
  if (SmpMaxThreads.load() > 1 && !SearchBlocks[1]) AllocThreadBlocks(0);
  if (SmpIdleThreads.load() + 1 < SmpMaxThreads.load()) {
    // The main thread and the helpers already running will not count themselves again, so they are
    // entered here. With a count of 4 and one helper running this starts at 2, and the two new
    // threads bring it to 4.
    SmpThreadsStarted = 1 + SmpThreadsRunning.load();
    const int first = SmpThreadsRunning.load() + 1;
    const int count = SmpMaxThreads.load();
    for (int t = first; t < count; ++t) {
      Print(kDisplayGeneral, "starting thread %d\n", t);
      // Must precede the start: a stop mark left by StopHelperThreads would make the new thread
      // quit at once.
      ThreadSlots[t].store(nullptr);
      if (!StartHelperThread(t)) {
        // The threads running go on alone; those already started wait for the lowered count.
        Print(kDisplayAlways, "ERROR.  unable to start thread %d, using %d threads\n", t, t);
        SmpMaxThreads = t;
        break;
      }
      AcquireSpinLock(SmpLock);
      SmpThreadsRunning++;
      ReleaseSpinLock(SmpLock);
    }
  }
  for (int spins = 0; SmpThreadsStarted.load() < SmpMaxThreads.load();) WaitStep(spins);
}

void StopHelperThreads(int first) {
  // Entry 0 belongs to the main thread and never gets the stop mark.
  if (first < 1) first = 1;
  for (int t = first; t < kMaxThreads; ++t) ThreadSlots[t].store(kThreadStopMark, std::memory_order_release);
  // Helpers 1..running are the live ones; those from first on count themselves out.
  int keep = SmpThreadsRunning.load();
  // With three helpers running and first = 2, only helper 1 stays, so the wait ends when the
  // running count is down to 1.
  if (keep > first - 1) keep = first - 1;
  for (int spins = 0; SmpThreadsRunning.load() > keep;) {
    WaitStep(spins);
    // Only an exit during a search (an input error) finds helpers busy: each merge clears its slot, so
    // the mark goes in again once it has.
    for (int t = first; t < kMaxThreads; ++t) {
      SearchBlock* idle = nullptr;
      // Only an empty slot is marked here, so a copy that has just been handed over is not
      // overwritten.
      ThreadSlots[t].compare_exchange_strong(idle, kThreadStopMark, std::memory_order_acq_rel);
    }
  }
}

void StopHelpersAfterSearch() {
  // With pondering enabled the helpers stay, since a search may follow straight away.
  if (SmpNice && !PonderingEnabled && SmpThreadsRunning.load() > 0) {
    Print(kDisplayGeneral, "terminating SMP processes.\n");
    StopHelperThreads(1);
    SmpIdleThreads = 0;
  }
}

void ThreadMain(int t) {
  // The helper allocates its own blocks and counts itself as started only once they are cleared,
  // so the driver's wait also covers their set-up.
  AllocThreadBlocks(t);
  for (int i = t * kBlocksPerThread + 1; i <= t * kBlocksPerThread + kBlocksPerThread; ++i)
    ClearBlock(SearchBlocks[i]);
  AcquireSpinLock(SmpLock);
  SmpThreadsStarted++;
  ReleaseSpinLock(SmpLock);
  WaitForAllThreadsStarted();
  ThreadWait(t, nullptr);
  AcquireSpinLock(SmpLock);
  // The last thing the thread does with shared state: StopHelperThreads waits for this count
  // before the thread number may be used again.
  SmpThreadsRunning--;
  ReleaseSpinLock(SmpLock);
}

void WaitForAllThreadsStarted() {
  for (int spins = 0; SmpThreadsStarted.load() < SmpMaxThreads.load();) WaitStep(spins);
}

// Each round counts the thread as idle, polls without a lock, then settles under SmpLock what it
// found. An owner may pick up a copy of its own node or work from another split; after merging
// that it comes round again and leaves once nprocs is 0. A helper leaves only on the stop mark.
int ThreadWait(int t, SearchBlock* waiting) {
  for (;;) {
    AcquireSpinLock(SmpLock);
    SmpIdleThreads++;
    ReleaseSpinLock(SmpLock);
    for (int spins = 0;; WaitStep(spins)) {
      // The acquire pairs with the release store in SplitSearch, so a thread that sees the pointer
      // also sees the filled copy.
      if (ThreadSlots[t].load(std::memory_order_acquire)) break;
      if (waiting && waiting->nprocs.load(std::memory_order_acquire) == 0) break;
    }
    AcquireSpinLock(SmpLock);
    // Still null: the owner's helpers have all finished, and its slot shows it busy again.
    if (!ThreadSlots[t].load(std::memory_order_relaxed)) ThreadSlots[t].store(waiting, std::memory_order_relaxed);
    SmpIdleThreads--;
    SearchBlock* const work = ThreadSlots[t].load(std::memory_order_relaxed);
    ReleaseSpinLock(SmpLock);
    // Finding its own split point in the slot means the owner has nothing left to wait for.
    if (work == waiting || work == kThreadStopMark) return 0;

    const int value = SearchSplitPoint(work, work->split_alpha, work->split_beta, work->split_wtm, work->split_depth,
                                       work->split_ply);
    // Merging frees the copy, and the block pool is searched under SmpLock, so that lock is held
    // as well as the parent's.
    AcquireSpinLock(SmpLock);
    SearchBlock* const parent = work->parent;
    AcquireSpinLock(parent->lock);
    MergeSplitResult(parent, work, value);
    parent->siblings[t] = nullptr;
    // Counted down after the merge, so an owner that reads 0 finds every result already in its
    // block.
    parent->nprocs.fetch_sub(1, std::memory_order_release);
    ReleaseSpinLock(parent->lock);
    // An empty slot offers this thread to the next split.
    ThreadSlots[t].store(nullptr, std::memory_order_relaxed);
    ReleaseSpinLock(SmpLock);
  }
}

int SplitSearch(SearchBlock* block) {
  AcquireSpinLock(SmpLock);
  const int threads = SmpMaxThreads.load(std::memory_order_relaxed);
  bool idle = false;
  // A null slot means an idle thread; without one, or when this node has been stopped, the caller
  // simply searches on alone.
  for (int k = 0; k < threads && !idle; ++k) idle = ThreadSlots[k].load(std::memory_order_relaxed) == nullptr;
  if (!idle || block->stop.load(std::memory_order_relaxed)) {
    ReleaseSpinLock(SmpLock);
    return 0;
  }
  const int owner = block->thread_id;
  // The owner makes itself available: it is one of the candidates for a copy of its own node.
  ThreadSlots[owner].store(nullptr, std::memory_order_relaxed);
  block->nprocs.store(0, std::memory_order_relaxed);
  const int group = SmpGroupSize.load(std::memory_order_relaxed);
  int given = 0;
  for (int k = 0; k < threads; ++k) {
    // Away from the root a split takes at most the group size, the owner's copy included. A root
    // split takes every idle thread that can get a block.
    if (block->split_ply != 1 && given >= group) break;
    block->siblings[k] = nullptr;
    if (ThreadSlots[k].load(std::memory_order_relaxed)) continue;
    SearchBlock* c = AcquireSplitBlock(block, k);
    if (!c) continue;
    block->siblings[k] = c;
    c->thread_id = k;
    c->parent = block;
    block->nprocs.fetch_add(1, std::memory_order_relaxed);
    ++given;
  }
  // Results must beat this starting value to be merged, so a split in which nothing improves
  // returns the value it began with.
  block->split_value = block->split_value_in;
  if (!given) {
    // Back to busy before anyone else may look at the slot: a split elsewhere could hand a copy to it.
    ThreadSlots[owner].store(block, std::memory_order_relaxed);
    ReleaseSpinLock(SmpLock);
    return 0;
  }
  SmpSplits++;
  // Slots are filled only after all copies are made, so a helper starts with the sibling list and
  // nprocs complete.
  for (int k = 0; k < threads; ++k)
    if (block->siblings[k]) ThreadSlots[k].store(block->siblings[k], std::memory_order_release);
  ReleaseSpinLock(SmpLock);
  // Lower-numbered idle threads may have filled the group, leaving the owner without a copy; it
  // then waits here, open to work from other splits.
  ThreadWait(owner, block);
  return 1;
}

SearchBlock* AcquireSplitBlock(SearchBlock* block, int t) {
  SearchBlock* c = nullptr;
  // The thread's own blocks come first, as they lie on its node; any other free block is the
  // fallback. The messages stop after five shortages.
  for (int i = t * kBlocksPerThread + 1; i <= t * kBlocksPerThread + kBlocksPerThread && !c; ++i)
    if (SearchBlocks[i] && !SearchBlocks[i]->used) c = SearchBlocks[i];
  const int all = SmpMaxThreads.load(std::memory_order_relaxed) * kBlocksPerThread;
  if (!c) {
    if (++SmpBlockWarnings < 6) Print(kDisplayGeneral, "WARNING.  optimal SMP block cannot be allocated, thread %d\n", t);
    for (int i = 1; i <= all && !c; ++i)
      if (SearchBlocks[i] && !SearchBlocks[i]->used) c = SearchBlocks[i];
    if (!c) {
      if (SmpBlockWarnings < 6) Print(kDisplayGeneral, "ERROR.  no SMP block can be allocated\n");
      return nullptr;
    }
  }
  int in_use = 0;
  for (int i = 1; i <= all; ++i) in_use += SearchBlocks[i] && SearchBlocks[i]->used;
  if (in_use > SmpMaxBlocksUsed.load(std::memory_order_relaxed)) SmpMaxBlocksUsed = in_use;

  c->used = 1;
  c->stop.store(0, std::memory_order_relaxed);
  const int threads = SmpMaxThreads.load(std::memory_order_relaxed);
  for (int k = 0; k < threads; ++k) c->siblings[k] = nullptr;

  const int p = block->split_ply;
  c->pos = block->pos;
  c->pv[p - 1] = block->pv[p - 1];
  c->pv[p] = block->pv[p];
  c->next_status[p] = block->next_status[p];
  c->save_hash_key[p] = block->save_hash_key[p];
  c->save_pawn_hash_key[p] = block->save_pawn_hash_key[p];
  for (int side = 0; side < 2; ++side) {
    c->rep_index[side] = block->rep_index[side];
    // Only the entries in use are copied, which keeps the cost of a split down.
    std::memcpy(c->rep_list[side], block->rep_list[side], sizeof(std::uint64_t) * static_cast<std::size_t>(block->rep_index[side]));
  }
  c->hash_move[p] = block->hash_move[p];
  // Includes p + 1, the state after the last move made at the split node.
  for (int ply = 1; ply <= p + 1; ++ply) {
    c->position_state[ply] = block->position_state[ply];
    c->curmv[ply] = block->curmv[ply];
    c->in_check[ply] = block->in_check[ply];
    c->move_phase[ply] = block->move_phase[ply];
  }
  std::memcpy(c->killers[1], block->killers[1], sizeof(Move) * 2 * 64);
  c->split_alpha = block->split_alpha;
  c->split_beta = block->split_beta;
  c->split_value_in = block->split_value_in;
  c->split_wtm = block->split_wtm;
  c->split_depth = block->split_depth;
  c->split_ply = block->split_ply;
  std::memcpy(c->root_move_text, block->root_move_text, sizeof c->root_move_text);
  std::memcpy(c->remaining_text, block->remaining_text, sizeof c->remaining_text);
  // The node's own moves stay in the parent's list, where all threads pick them under its lock;
  // the copy's list is therefore free from its start for the plies below.
  c->move_list_end[p + 1] = c->move_list;
  // Counts start at zero because the merge adds them to the parent's.
  c->nodes_searched = 0;
  c->counters = SearchCounters{};
  c->split_value = 0;
  return c;
}

int SearchSplitPoint(SearchBlock* copy, int alpha, int beta, int wtm, int depth, int ply) {
  SearchBlock* const parent = copy->parent;
  Position& p = copy->pos;
  const bool in_check = copy->in_check[ply] != 0;
  Move interrupted = 0;
  for (;;) {
    AcquireSpinLock(parent->lock);
    int phase;
    if (ply == 1) {
      phase = PickNextRootMove(parent, copy, wtm);
      copy->root_move = parent->root_move;
    } else {
      phase = in_check ? SelectNextEvasion(parent, ply, wtm) : SelectNextMove(parent, ply, wtm);
    }
    // Read before the lock goes, as the next thread to pick overwrites the parent's current move.
    const Move move = parent->curmv[ply];
    ReleaseSpinLock(parent->lock);
    copy->move_phase[ply] = static_cast<std::int8_t>(phase);
    copy->curmv[ply] = move;
    if (!phase) break;

    MakeMove(copy, ply, move, wtm);
    copy->nodes_searched++;
    const std::uint64_t start_nodes = copy->nodes_searched;
    bool searched = false;
    // Generated moves may leave the king attacked, and those are skipped; when the side was in
    // check the test is not repeated.
    if (in_check || !Attacks(p, p.king_square[wtm], wtm ^ 1)) {
      int e = 0;
      if (Attacks(p, p.king_square[wtm ^ 1], wtm)) {
        copy->in_check[ply + 1] = 1;
        if (TargetSquareExchange(copy, move, wtm) <= 0) {
          e = CheckExtension;
          copy->counters.extensions_done++;
        }
      } else {
        copy->in_check[ply + 1] = 0;
      }
      bool reduced = false, pruned = false;
      if (phase == MovePhase::RemainingMoves && !in_check && e == 0) {
        const int r = LateMoveReduction(p, wtm, move, depth, parent->moves_searched.load(std::memory_order_relaxed));
        if (r > 0) {
          e = -r;
          reduced = true;
          copy->counters.reductions_done++;
        }
        const int material = wtm ? p.material : -p.material;
        // Prunes a quiet late move when material plus the margin cannot pass alpha: with alpha 50
        // and a margin of 100, material of -50 or less.
        if (depth < PruneDepth && depth < kPruneMarginSize && material + PruneMargin[depth] <= alpha) {
          copy->counters.moves_pruned++;
          pruned = true;
        }
      }
      if (!pruned) {
        // Up to three searches: at depth 6 with a reduction of 2, first a null window at depth 3,
        // then the same window at 5 if that beat alpha, then the full window at 5 if the value
        // lies inside it. An extension of 1 makes the first and last depth 6.
        int v = SearchChild(copy, alpha, alpha + 1, wtm, depth + e - 1, ply);
        if (!Stopped(copy) && v > alpha && reduced) v = SearchChild(copy, alpha, alpha + 1, wtm, depth - 1, ply);
        if (!Stopped(copy) && v > alpha && v < beta)
          v = SearchChild(copy, alpha, beta, wtm, depth + (e > 0 ? e : 0) - 1, ply);
        // A stopped search returns no usable value, so the move is taken back and nothing is
        // recorded.
        if (Stopped(copy)) {
          UnmakeMove(copy, ply, move, wtm);
          interrupted = move;
          break;
        }
        searched = true;
        if (ply == 1) {
          AcquireSpinLock(parent->lock);
          if (RootMove* entry = RootEntryOf(move)) entry->nodes = copy->nodes_searched - start_nodes;
          ReleaseSpinLock(parent->lock);
        }
        if (v > alpha) {
          // Raises alpha for this copy alone; the siblings keep their own.
          alpha = v;
          if (ply == 1) {
            AcquireSpinLock(RootLock);
            // Another copy may have stored a better root value since this one's alpha was set, so
            // the shared value decides.
            if (v > RootValue.load(std::memory_order_relaxed)) {
              // The root list is reordered: no other thread may pick from it meanwhile.
              AcquireSpinLock(parent->lock);
              RecordNewRootBest(copy, v, beta);
              ReleaseSpinLock(parent->lock);
              RootValue = v;
            }
            ReleaseSpinLock(RootLock);
          }
          if (v >= beta) {
            UnmakeMove(copy, ply, move, wtm);
            AcquireSpinLock(SmpLock);
            SmpAborts++;
            AcquireSpinLock(parent->lock);
            // If a sibling failed high first, this copy is already stopped and must not stop the
            // others again.
            if (!copy->stop.load(std::memory_order_relaxed)) {
              const int threads = SmpMaxThreads.load(std::memory_order_relaxed);
              for (int k = 0; k < threads; ++k)
                if (parent->siblings[k] && parent->siblings[k] != copy) StopSplitBlockTree(parent->siblings[k]);
            }
            ReleaseSpinLock(parent->lock);
            ReleaseSpinLock(SmpLock);
            return v;
          }
        }
      }
    }
    AcquireSpinLock(parent->lock);
    // Illegal and pruned moves are not counted; the count feeds the late move reduction of all
    // copies.
    if (searched) parent->moves_searched.fetch_add(1, std::memory_order_relaxed);
    ReleaseSpinLock(parent->lock);
    UnmakeMove(copy, ply, move, wtm);
    if (Stopped(copy)) break;
  }
  if (ply == 1 && interrupted && copy->stop.load(std::memory_order_relaxed)) {
    // Searched again by whoever picks next: a stopped copy's value is thrown away.
    AcquireSpinLock(parent->lock);
    if (RootMove* entry = RootEntryOf(interrupted)) entry->status &= ~kRootSearched;
    ReleaseSpinLock(parent->lock);
  }
  return alpha;
}

void StopSplitBlockTree(SearchBlock* block) {
  // Locks run from parent to child down the tree, and each is held while the copies below are
  // stopped, so none can leave the sibling list meanwhile.
  AcquireSpinLock(block->lock);
  block->stop.store(1, std::memory_order_relaxed);
  const int threads = SmpMaxThreads.load(std::memory_order_relaxed);
  for (int k = 0; k < threads; ++k)
    if (block->siblings[k]) StopSplitBlockTree(block->siblings[k]);
  ReleaseSpinLock(block->lock);
}

void MergeSplitResult(SearchBlock* parent, SearchBlock* child, int value) {
  // A stopped copy's value is ignored. From a start of 30, results of 55 and then 42 leave 55, as
  // only a strictly higher one replaces it.
  if (child->nodes_searched && !child->stop.load(std::memory_order_relaxed) && value > parent->split_value) {
    const int p = parent->split_ply;
    parent->pv[p] = child->pv[p];
    parent->split_value = value;
    std::memcpy(parent->killers[1], child->killers[1], sizeof(Move) * 2 * 64);
    parent->cutmove = child->curmv[p];
  }
  // The work counts even when the value does not, so stopped copies are included.
  parent->nodes_searched += child->nodes_searched;
  SearchCounters& to = parent->counters;
  const SearchCounters& from = child->counters;
  to.fail_high += from.fail_high;
  to.fail_high_first += from.fail_high_first;
  to.evaluations += from.evaluations;
  to.egtb_probes += from.egtb_probes;
  to.egtb_probes_successful += from.egtb_probes_successful;
  to.extensions_done += from.extensions_done;
  to.qchecks_done += from.qchecks_done;
  to.reductions_done += from.reductions_done;
  to.moves_pruned += from.moves_pruned;
  // Comes last, since from here on the block may be handed to another split.
  child->used = 0;
}

int RootSplitAllowed() {
  int i = 0;
  while (i < RootMoveCount && (RootMoves[i].status & kRootSearched)) ++i;
  // Every move searched: there is no next entry to look at.
  if (i < RootMoveCount && (RootMoves[i].status & kRootBigTree)) return 0;
  // Allowed when the value has dropped by at most 33 or over a third of the moves are done: after
  // 40 last time, 7 is enough; with 30 moves, 11 searched ones are.
  if (RootValue.load(std::memory_order_relaxed) >= LastRootValue - 33 || i > RootMoveCount / 3) return 1;
  return 0;
}

}  // namespace tolvak
