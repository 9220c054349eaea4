// The transposition (trans/ref) table, and the sizing of both hash tables (main/hash_commands.cpp holds
// the commands). Every search
// thread probes and stores without a lock: an entry is two 64-bit words, read and written as relaxed
// atomics, and the check word is the data XOR the key, so an entry torn by two writers matches nothing.
#pragma once

#include <cstdint>

#include "board/search_block.h"
#include "evaluate/pawn_hash.h"
#include "search/search_state.h"

namespace tolvak {

// data: bits 0-16 score + 65536, 17-31 draft, 32-58 move, 59-60 bound, 61-63 age. check: data ^ key.
struct alignas(16) TransRefEntry {
  std::uint64_t data;
  std::uint64_t check;
};
static_assert(sizeof(TransRefEntry) == 16);
static_assert(offsetof(TransRefEntry, data) == 0 && offsetof(TransRefEntry, check) == 8);

inline constexpr int kBoundNone = 0;
inline constexpr int kBoundLower = 1;
inline constexpr int kBoundUpper = 2;
inline constexpr int kBoundExact = 3;
// Draft of an exact tablebase value.
inline constexpr int kTablebaseDraft = 256;
// The data bits other than score and bound.
inline constexpr std::uint64_t kTransRefKeepMask = 0xE7FFFFFFFFFE0000ull;

inline TransRefEntry* TransRefTable = nullptr;
inline std::uint64_t TransRefEntries = 65536;
inline std::uint64_t TransRefMask = 16383;  // buckets - 1
inline int TransRefAge = 0;                 // 0-7, advanced by every search
inline int TrojanPrevious = 0;
// Cleared by "hash" with a size: the protocol's memory feature no longer sizes the tables.
inline int XboardMemoryAllowed = 1;

// The table key of a position: the position key, complemented when black is to move.
inline std::uint64_t TransRefKey(const SearchBlock* block, int wtm) {
  return wtm ? block->pos.hash_key : ~block->pos.hash_key;
}

// First of the four entries (one 64-byte line) that can hold the key.
inline TransRefEntry* TransRefBucket(std::uint64_t key) {
  return TransRefTable + ((key & 0xFFFFFFFFull) & TransRefMask) * 4;
}

inline constexpr int kTransRefAgeShift = 61;

// The data word with its age field set to age.
inline std::uint64_t TransRefWithAge(std::uint64_t data, int age) {
  return (data & ~(std::uint64_t{7} << kTransRefAgeShift)) | (static_cast<std::uint64_t>(age) << kTransRefAgeShift);
}

inline std::uint64_t TransRefPack(int age, int bound, Move move, int depth, int score) {
  return (static_cast<std::uint64_t>(age) << kTransRefAgeShift) | (static_cast<std::uint64_t>(bound) << 59) |
         (static_cast<std::uint64_t>(move) << 32) | (static_cast<std::uint64_t>(depth) << 17) |
         static_cast<std::uint64_t>(score + 65536);
}
inline int TransRefScore(std::uint64_t data) { return static_cast<int>(data & 0x1FFFF) - 65536; }
inline int TransRefDraft(std::uint64_t data) { return static_cast<int>((data >> 17) & 0x7FFF); }
inline Move TransRefMove(std::uint64_t data) { return static_cast<Move>((data >> 32) & kMoveMask); }
inline int TransRefBound(std::uint64_t data) { return static_cast<int>((data >> 59) & 3); }
inline int TransRefEntryAge(std::uint64_t data) { return static_cast<int>(data >> kTransRefAgeShift); }

// Mate scores are kept relative to the node that stores them.
inline int TransRefScoreToTable(int score, int ply) {
  if (score > kMateBound) return score + ply - 1;
  if (score < -kMateBound) return score - ply + 1;
  return score;
}
inline int TransRefScoreFromTable(int score, int ply) {
  if (score > kMateBound) return score - (ply - 1);
  if (score < -kMateBound) return score + (ply - 1);
  return score;
}

// Probe results.
inline constexpr int kProbeNone = 0;
inline constexpr int kProbeLowerCut = 1;   // lower bound >= beta
inline constexpr int kProbeUpperCut = 2;   // upper bound <= alpha
inline constexpr int kProbeExact = 3;      // exact value, alpha set
inline constexpr int kProbeAvoidNull = 4;  // a null move would fail low here
inline constexpr int kProbeTablebase = 5;  // exact tablebase value, alpha set

// The data of the entry in key's bucket that holds key, its age made the current one (a hit keeps the
// entry young); false when no entry holds it.
inline bool TransRefFind(std::uint64_t key, std::uint64_t* found) {
  TransRefEntry* bucket = TransRefBucket(key);
  for (int i = 0; i < 4; ++i) {
    TransRefEntry& e = bucket[i];
    std::uint64_t data = RelaxedLoad(e.data);
    if ((data ^ RelaxedLoad(e.check)) != key) continue;
    if (TransRefEntryAge(data) != TransRefAge) {
      data = TransRefWithAge(data, TransRefAge);
      RelaxedStore(e.data, data);
      RelaxedStore(e.check, data ^ key);
    }
    *found = data;
    return true;
  }
  return false;
}

// Looks the position up; sets hash_move[ply] (0 on a miss) and, for an exact hit, *alpha.
inline int TransRefProbe(SearchBlock* block, int ply, int depth, int wtm, int* alpha, int beta) {
  block->hash_move[ply] = 0;
  std::uint64_t data;
  if (!TransRefFind(TransRefKey(block, wtm), &data)) return kProbeNone;
  block->hash_move[ply] = TransRefMove(data);
  int score = TransRefScore(data);
  int draft = TransRefDraft(data);
  int bound = TransRefBound(data);
  int result = (bound & 2) && depth - NullMoveReduction - 1 <= draft && score < beta ? kProbeAvoidNull : kProbeNone;
  if (depth > draft) return result;
  score = TransRefScoreFromTable(score, ply);
  switch (bound) {
    case kBoundExact:
      *alpha = score;
      return draft == kTablebaseDraft ? kProbeTablebase : kProbeExact;
    case kBoundUpper:
      if (score <= *alpha) return kProbeUpperCut;
      break;
    case kBoundLower:
      if (score >= beta) return kProbeLowerCut;
      break;
    default:
      break;
  }
  return result;
}

// The entry of a store into key's bucket: the entry of the same position (*same set), else the
// shallowest entry of an older search, else the shallowest entry; ties go to the first entry.
inline TransRefEntry* TransRefReplacement(TransRefEntry* bucket, std::uint64_t key, bool* same) {
  TransRefEntry* victim = nullptr;
  TransRefEntry* old_victim = nullptr;
  int draft = 0, old_draft = 0;
  for (int i = 0; i < 4; ++i) {
    TransRefEntry& e = bucket[i];
    std::uint64_t d = RelaxedLoad(e.data);
    if ((d ^ RelaxedLoad(e.check)) == key) {
      *same = true;
      return &e;
    }
    int entry_draft = TransRefDraft(d);
    if (TransRefEntryAge(d) != TransRefAge && (!old_victim || entry_draft < old_draft)) {
      old_victim = &e;
      old_draft = entry_draft;
    }
    if (!victim || entry_draft < draft) {
      victim = &e;
      draft = entry_draft;
    }
  }
  *same = false;
  return old_victim ? old_victim : victim;
}

// Stores a result into the entry TransRefReplacement picks.
inline void TransRefStore(SearchBlock* block, int ply, int depth, int wtm, int bound, int value, Move move) {
  value = TransRefScoreToTable(value, ply);
  std::uint64_t data = TransRefPack(TransRefAge, bound, move, depth, value);
  std::uint64_t key = TransRefKey(block, wtm);
  bool same;
  TransRefEntry* victim = TransRefReplacement(TransRefBucket(key), key, &same);
  RelaxedStore(victim->data, data);
  RelaxedStore(victim->check, data ^ key);
}

// Makes move the hash move of the block's position: a matching entry keeps everything but its move, else
// the replacement victim gets the move with score 0, draft 0, no bound and the current age.
inline void TransRefInstallMove(SearchBlock* block, int wtm, Move move) {
  std::uint64_t key = TransRefKey(block, wtm);
  bool same;
  TransRefEntry* e = TransRefReplacement(TransRefBucket(key), key, &same);
  std::uint64_t data = TransRefPack(TransRefAge, kBoundNone, move & kMoveMask, 0, 0);
  if (same) {
    data = RelaxedLoad(e->data);
    data = (data & ~(std::uint64_t{0x7FFFFFF} << 32)) | (static_cast<std::uint64_t>(move & kMoveMask) << 32);
  }
  RelaxedStore(e->data, data);
  RelaxedStore(e->check, data ^ key);
}

// The move of the entry that holds the block's position (its age refreshed), 0 when none does.
inline Move TransRefLookupMove(SearchBlock* block, int wtm) {
  std::uint64_t data;
  return TransRefFind(TransRefKey(block, wtm), &data) ? TransRefMove(data) : 0;
}

// Every trans/ref and pawn hash entry := 0; age := 0.
void ClearHashTables();
// Scores and bounds of every trans/ref entry := 0 / none; moves, drafts and ages stay.
void ClearHashScores();
// Before every search: the trojan-horse pattern test, and the score clears that go with it.
void TrojanCheckAndHashClear(SearchBlock* block);
// Start-up: both tables at their current sizes (the minimum tables when that fails), cleared.
void AllocateHashTables();

// "64K", "1m", "100000": bytes (K and M multiply, both may apply).
std::int64_t ParseMemorySize(const char* text);
// "%5d" bytes, "%4dK" or "%4dM"; static buffer.
const char* FormatMemorySize(std::int64_t bytes);
// The sizes "memory <megabytes>" gives the two tables; pawn_bytes 0 when the rest is too small.
void SplitMemorySize(std::int64_t megabytes, std::int64_t* hash_bytes, std::int64_t* pawn_bytes);

// The smallest tables "hash" and "hashp" accept.
inline constexpr std::int64_t kMinTransRefBytes = 65536;
inline constexpr std::int64_t kMinPawnHashBytes = 16384;

// Replaces a table by a cleared one of `bytes` (rounded down to a power of two), through AlignedRemalloc;
// 0 when the allocation failed and the old table was kept (and cleared). The size must be at least the
// table's minimum.
int ResizeTransRefTable(std::int64_t bytes);
int ResizePawnHashTable(std::int64_t bytes);

}  // namespace tolvak
