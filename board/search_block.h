// SearchBlock: the whole state of one search thread or split point. The board code uses the position and
// per-ply board state at its head; the search, the evaluation and the parallel search own the rest.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/position.h"

namespace tolvak {

// The block's copy of a pawn hash entry (the table itself belongs to the hash tables).
struct PawnHashEntry {
  std::uint64_t key;  // in a table slot: pawn key XOR the three data words; in a block copy: the key
  std::int32_t score_mg;
  std::int32_t score_eg;
  std::uint8_t shelter[4][2];   // [wing][colour]
  std::uint8_t pawn_files[2];   // bit f: the colour has a pawn on file f
  std::uint8_t passed_files[2]; // bit f: the colour has a passed pawn on file f
  std::uint8_t unused[4];
};
static_assert(sizeof(PawnHashEntry) == 32);

struct NextStatus {
  std::int32_t phase;      // a move phase of the move pickers
  std::int32_t remaining;  // captures left to try
  Move* next;              // next entry of the ply's move list
};

struct PrincipalVariation {
  Move path[65];       // the move of ply i at index i
  std::uint8_t pathh;  // 0 plain, 1 ends in a hash hit, 2 ends in a tablebase hit
  std::uint8_t pathl;  // ply of the last move; p - 1 means an empty line from ply p
  std::uint8_t pathd;  // iteration depth that found the line
};

// 64-bit: long searches pass 2^31 fail highs and evaluations.
struct SearchCounters {
  std::uint64_t fail_high;
  std::uint64_t fail_high_first;
  std::uint64_t evaluations;
  std::uint64_t egtb_probes;
  std::uint64_t egtb_probes_successful;
  std::uint64_t extensions_done;
  std::uint64_t qchecks_done;
  std::uint64_t reductions_done;
  std::uint64_t moves_pruned;
};

// A count that only the block's thread writes, while others may read it as it runs (the progress
// line adds up the nodes of every block in use). Relaxed loads and stores: plain moves on x86.
class RelaxedCounter {
 public:
  RelaxedCounter& operator=(std::uint64_t v) {
    value_.store(v, std::memory_order_relaxed);
    return *this;
  }
  operator std::uint64_t() const { return value_.load(std::memory_order_relaxed); }
  std::uint64_t operator++(int) {
    const std::uint64_t v = value_.load(std::memory_order_relaxed);
    value_.store(v + 1, std::memory_order_relaxed);
    return v;
  }
  RelaxedCounter& operator+=(std::uint64_t n) {
    value_.store(value_.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
    return *this;
  }

 private:
  std::atomic<std::uint64_t> value_{0};
};

inline constexpr int kMoveListSize = 5120;
inline constexpr int kMaxThreads = 1024;

struct SearchBlock {
  Position pos;
  std::uint64_t save_hash_key[kPlyArraySize];
  std::uint64_t rep_list[2][kRepListSize];
  Bitboard all_pawns;
  RelaxedCounter nodes_searched;
  std::uint64_t save_pawn_hash_key[kPlyArraySize];
  Bitboard knight_mobility_key[64];
  PawnHashEntry pawn_score;
  PositionState position_state[kPlyArraySize];
  NextStatus next_status[65];
  PrincipalVariation pv[65];
  std::int32_t knight_mobility_score[64];
  std::int32_t rep_index[2];
  Move curmv[65];
  Move hash_move[64];
  Move* move_list_end[66];
  SearchCounters counters;
  Move killers[65][2];
  Move move_list[kMoveListSize];
  std::int32_t sort_value[256];
  std::int8_t in_check[65];
  std::int8_t move_phase[65];
  std::int32_t split_value;
  std::int32_t tropism[2];
  std::int32_t dangerous[2];
  std::int32_t score_mg, score_eg;
  std::int32_t root_move;
  std::atomic<std::int32_t> lock;
  std::int32_t thread_id;
  std::atomic<std::int32_t> stop;
  char root_move_text[16];
  char remaining_text[16];
  SearchBlock* siblings[kMaxThreads];
  SearchBlock* parent;
  std::atomic<std::int32_t> nprocs;  // helpers still searching copies of this split point
  std::int32_t split_alpha, split_beta, split_value_in, split_wtm, split_depth, split_ply;
  Move cutmove;
  std::atomic<std::int32_t> moves_searched;
  std::atomic<std::int32_t> used;  // taken by a split; changed under SmpLock
};

// End of the move list space of a block: generators never write at or past it.
inline Move* MoveListLimit(SearchBlock* block) { return block->move_list + kMoveListSize; }

// Slot 0 is the root block (allocated at start-up), then 64 blocks per helper thread.
inline SearchBlock* SearchBlocks[1 + 65536];

// Recomputes every derived field of the block's position from its board and position_state[0], and
// empties the repetition lists. For set-up only, never inside the search.
void RebuildBitboards(SearchBlock* block);

}  // namespace tolvak
