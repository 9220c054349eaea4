// The pawn hash table: the shared cache of pawn-structure evaluations. The evaluation reads and writes
// it; the hash table commands size and clear it. Every search thread uses it without a lock: a slot is
// four 64-bit words read and written as relaxed atomics, and its key word is stored XORed with the
// three data words, so a slot torn by two writers matches no pawn key and is only a miss.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "board/search_block.h"

namespace tolvak {

static_assert(offsetof(PawnHashEntry, key) == 0 && offsetof(PawnHashEntry, score_mg) == 8 &&
              offsetof(PawnHashEntry, score_eg) == 12 && offsetof(PawnHashEntry, shelter) == 16 &&
              offsetof(PawnHashEntry, pawn_files) == 24 && offsetof(PawnHashEntry, passed_files) == 26 &&
              offsetof(PawnHashEntry, unused) == 28);

// One table slot, the words of a PawnHashEntry: [0] key ^ [1] ^ [2] ^ [3], [1] both scores,
// [2] the shelter counts, [3] the file sets and the four unread bytes.
struct alignas(32) PawnHashSlot {
  std::uint64_t word[4];
};
static_assert(sizeof(PawnHashSlot) == 32 && sizeof(PawnHashSlot) == sizeof(PawnHashEntry));

inline PawnHashSlot* PawnHashTable = nullptr;
inline std::uint64_t PawnHashEntries = 16384;
inline std::uint64_t PawnHashMask = 16383;

inline std::uint64_t RelaxedLoad(const std::uint64_t& word) {
  return std::atomic_ref<std::uint64_t>(const_cast<std::uint64_t&>(word)).load(std::memory_order_relaxed);
}
inline void RelaxedStore(std::uint64_t& word, std::uint64_t value) {
  std::atomic_ref<std::uint64_t>(word).store(value, std::memory_order_relaxed);
}

// Copies the slot of the pawn key into `entry` (key word as stored); returns its unscrambled key.
inline std::uint64_t PawnHashRead(std::uint64_t pawn_key, PawnHashEntry* entry) {
  const PawnHashSlot& slot = PawnHashTable[pawn_key & PawnHashMask];
  std::uint64_t w[4];
  for (int i = 0; i < 4; ++i) w[i] = RelaxedLoad(slot.word[i]);
  std::memcpy(static_cast<void*>(entry), w, sizeof w);
  return w[0] ^ w[1] ^ w[2] ^ w[3];
}

// Stores `entry` (whose key is the plain pawn key) into its slot, the key scrambled with the data.
inline void PawnHashWrite(const PawnHashEntry& entry) {
  std::uint64_t w[4];
  std::memcpy(w, &entry, sizeof w);
  PawnHashSlot& slot = PawnHashTable[entry.key & PawnHashMask];
  RelaxedStore(slot.word[0], w[0] ^ w[1] ^ w[2] ^ w[3]);
  for (int i = 1; i < 4; ++i) RelaxedStore(slot.word[i], w[i]);
}

}  // namespace tolvak
