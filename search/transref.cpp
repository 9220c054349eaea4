#include "search/transref.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "board/command_number.h"
#include "board/game_state.h"
#include "board/output.h"
#include "platform/memory.h"

namespace tolvak {

namespace {

// Buckets are chosen by the low 32 bits of the key, so more than 2^32 buckets cannot be used.
constexpr std::int64_t kMaxTableBytes = std::int64_t{1} << 38;

// Used when even a start-up allocation fails, so that no probe ever meets a missing table.
alignas(64) TransRefEntry fallback_trans_ref[kMinTransRefBytes / sizeof(TransRefEntry)];
alignas(64) PawnHashSlot fallback_pawn_hash[kMinPawnHashBytes / sizeof(PawnHashSlot)];

// The block a table's pointer holds as AlignedRemalloc knows it: a fallback table was never recorded
// (the start-up allocation that failed recorded a null).
void* RecordedBlock(void* table) {
  return table == fallback_trans_ref || table == fallback_pawn_hash ? nullptr : table;
}

std::int64_t PowerOfTwoFloor(std::int64_t v) {
  if (v <= 0) return 0;
  std::int64_t p = 1;
  while (p <= v / 2) p *= 2;
  return p;
}

void ClearPawnHashTable() {
  if (PawnHashTable) std::memset(static_cast<void*>(PawnHashTable), 0, PawnHashEntries * sizeof(PawnHashSlot));
}

// Typed sizes can be any number: hold the product at the 64-bit limits instead of overflowing.
std::int64_t SaturatingMultiply(std::int64_t value, std::int64_t factor) {
  std::int64_t product;
  if (__builtin_mul_overflow(value, factor, &product)) return value < 0 ? INT64_MIN : INT64_MAX;
  return product;
}

}  // namespace

void ClearHashTables() {
  if (TransRefTable) std::memset(static_cast<void*>(TransRefTable), 0, TransRefEntries * sizeof(TransRefEntry));
  ClearPawnHashTable();
  TransRefAge = 0;
}

void ClearHashScores() {
  for (std::uint64_t i = 0; i < TransRefEntries; ++i) {
    TransRefEntry& e = TransRefTable[i];
    std::uint64_t data = RelaxedLoad(e.data);
    std::uint64_t key = data ^ RelaxedLoad(e.check);
    data = (data & kTransRefKeepMask) | 0x10000;
    RelaxedStore(e.data, data);
    RelaxedStore(e.check, data ^ key);
  }
}

void TrojanCheckAndHashClear(SearchBlock* block) {
  const Position& p = block->pos;
  auto has = [&p](int colour, int kind, int square) { return (p.piece_boards[colour][kind] >> square) & 1; };
  auto minor = [&](int colour, int square) { return has(colour, kKnight, square) || has(colour, kBishop, square); };
  auto attackers = [&p](int colour) { return p.piece_count[colour][kQueen] > 0 && p.piece_count[colour][kRook] > 0; };
  int wk = p.king_square[kWhite], bk = p.king_square[kBlack];
  bool found = false;
  if (attackers(kBlack)) {
    // g4 = 30, h3 = 23, h5 = 39; b4 = 25, a3 = 16, a5 = 32.
    if ((wk == 6 || wk == 7) && minor(kBlack, 30) && has(kWhite, kPawn, 23) && has(kBlack, kPawn, 39)) found = true;
    if ((wk == 0 || wk == 1) && minor(kBlack, 25) && has(kWhite, kPawn, 16) && has(kBlack, kPawn, 32)) found = true;
  }
  if (attackers(kWhite)) {
    // g5 = 38, h6 = 47, h4 = 31; b5 = 33, a6 = 40, a4 = 24.
    if ((bk == 62 || bk == 63) && minor(kWhite, 38) && has(kBlack, kPawn, 47) && has(kWhite, kPawn, 31)) found = true;
    if ((bk == 56 || bk == 57) && minor(kWhite, 33) && has(kBlack, kPawn, 40) && has(kWhite, kPawn, 24)) found = true;
  }
  TrojanCheck = found ? 1 : 0;
  if (TrojanCheck != TrojanPrevious) {
    if (TrojanCheck) Print(kDisplayGeneral, "              trojan check enabled\n");
    Print(kDisplayGeneral, "              clearing hash tables\n");
    ClearHashScores();
  }
  if (block->position_state[0].rule_50_moves > 80 && TimeLimit > 100) {
    ClearHashScores();
    Print(kDisplayGeneral, "              clearing hash tables (50 moves fix)\n");
  }
  TrojanPrevious = TrojanCheck;
}

void AllocateHashTables() {
  // New blocks come zeroed; only a fallback table, which may hold an earlier run's entries, is cleared.
  AlignedMalloc(&TransRefTable, 64, TransRefEntries * sizeof(TransRefEntry));
  if (!TransRefTable) {
    Print(kDisplayGeneral, "AlignedMalloc() failed, not enough memory (primary trans/ref table).\n");
    TransRefTable = fallback_trans_ref;
    TransRefEntries = sizeof fallback_trans_ref / sizeof(TransRefEntry);
    std::memset(static_cast<void*>(fallback_trans_ref), 0, sizeof fallback_trans_ref);
  }
  TransRefMask = TransRefEntries / 4 - 1;
  AlignedMalloc(&PawnHashTable, 32, PawnHashEntries * sizeof(PawnHashSlot));
  if (!PawnHashTable) {
    Print(kDisplayGeneral, "AlignedMalloc() failed, not enough memory (pawn hash table).\n");
    PawnHashTable = fallback_pawn_hash;
    PawnHashEntries = sizeof fallback_pawn_hash / sizeof(PawnHashSlot);
    std::memset(static_cast<void*>(fallback_pawn_hash), 0, sizeof fallback_pawn_hash);
  }
  PawnHashMask = PawnHashEntries - 1;
  TransRefAge = 0;
}

std::int64_t ParseMemorySize(const char* text) {
  std::int64_t size;
  // A number beyond 64 bits is no size: below every minimum.
  if (!ParseCommandNumber(text, INT64_MIN, INT64_MAX, &size)) return -1;
  if (std::strpbrk(text, "Kk")) size = SaturatingMultiply(size, 1024);
  if (std::strpbrk(text, "Mm")) size = SaturatingMultiply(size, 1048576);
  return size;
}

const char* FormatMemorySize(std::int64_t bytes) {
  static char text[24];
  if (bytes < 1024)
    std::snprintf(text, sizeof text, "%5" PRId64, bytes);
  else if (bytes < 1048576 || bytes % 1048576 != 0)
    std::snprintf(text, sizeof text, "%4" PRId64 "K", bytes / 1024);
  else
    std::snprintf(text, sizeof text, "%4" PRId64 "M", bytes / 1048576);
  return text;
}

void SplitMemorySize(std::int64_t megabytes, std::int64_t* hash_bytes, std::int64_t* pawn_bytes) {
  std::int64_t bytes = SaturatingMultiply(megabytes, 1048576);
  std::int64_t h = PowerOfTwoFloor(bytes);
  std::int64_t p = bytes - h < 1048576 ? 0 : PowerOfTwoFloor(bytes - h);
  *hash_bytes = h;
  *pawn_bytes = p;
}

int ResizeTransRefTable(std::int64_t bytes) {
  bytes = PowerOfTwoFloor(bytes < kMaxTableBytes ? bytes : kMaxTableBytes);
  void* block = RecordedBlock(TransRefTable);
  int ok = AlignedRemalloc(&block, 64, static_cast<std::size_t>(bytes));
  if (ok) {
    TransRefTable = static_cast<TransRefEntry*>(block);
    TransRefEntries = static_cast<std::uint64_t>(bytes) / sizeof(TransRefEntry);
  }
  TransRefMask = TransRefEntries / 4 - 1;
  // A new table comes zeroed: writing it again would only cost time (seconds for gigabytes).
  if (ok) {
    ClearPawnHashTable();
    TransRefAge = 0;
  } else {
    ClearHashTables();
  }
  return ok;
}

int ResizePawnHashTable(std::int64_t bytes) {
  bytes = PowerOfTwoFloor(bytes < kMaxTableBytes ? bytes : kMaxTableBytes);
  void* block = RecordedBlock(PawnHashTable);
  int ok = AlignedRemalloc(&block, 32, static_cast<std::size_t>(bytes));
  if (ok) {
    PawnHashTable = static_cast<PawnHashSlot*>(block);
    PawnHashEntries = static_cast<std::uint64_t>(bytes) / sizeof(PawnHashSlot);
  }
  PawnHashMask = PawnHashEntries - 1;
  if (!ok) ClearPawnHashTable();
  return ok;
}

}  // namespace tolvak
