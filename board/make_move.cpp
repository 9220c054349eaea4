#include "board/make_move.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "board/board.h"

namespace tolvak {

namespace {
// Entries dropped at once when a repetition list is full, so that a search running at the edge does
// not shift the list at every move.
constexpr int kRepetitionsDropped = 32;
}  // namespace

int DropOldestRepetitions(SearchBlock* block, int side) {
  std::uint64_t* list = block->rep_list[side];
  int kept = kRepListSize - kRepetitionsDropped;
  std::memmove(list, list + kRepetitionsDropped, sizeof(list[0]) * kept);
  block->rep_index[side] = kept;
  return kept;
}

#if defined(TOLVAK_DEBUG_CHECKS)
// A side that castled inside the search holds no rights.
void CheckIncrementalState(const SearchBlock* block, int ply, Move move, const char* where) {
  // One per thread, freed when the thread ends (helper threads of the parallel search come and go).
  struct Scratch {
    SearchBlock* block = static_cast<SearchBlock*>(::operator new(sizeof(SearchBlock)));
    ~Scratch() { ::operator delete(block); }
  };
  static thread_local Scratch holder;
  SearchBlock* scratch = holder.block;
  std::memcpy(&scratch->pos, &block->pos, sizeof(Position));
  PositionState state = block->position_state[ply];
  for (auto& castle : state.castle)
    if (castle < 0) castle = 0;
  scratch->position_state[0] = state;
  RebuildBitboards(scratch);
  if (std::memcmp(&scratch->pos, &block->pos, sizeof(Position)) != 0) {
    std::fprintf(stderr, "%s of move %06x at ply %d left the position inconsistent\n", where,
                 static_cast<unsigned>(move), ply);
    std::abort();
  }
}
#endif

void MakeMove(SearchBlock* block, int ply, Move move, int wtm) {
  if (wtm)
    MakeMoveFor<1>(block, ply, move);
  else
    MakeMoveFor<0>(block, ply, move);
}

void UnmakeMove(SearchBlock* block, int ply, Move move, int wtm) {
  if (wtm)
    UnmakeMoveFor<1>(block, ply, move);
  else
    UnmakeMoveFor<0>(block, ply, move);
}

void MakeGameMove(SearchBlock* block, Move move, int wtm) {
  MakeMove(block, 0, move, wtm);
  PositionState& after = block->position_state[1];
  for (auto& castle : after.castle)
    if (castle < 0) castle = 0;
  // After a capture or a pawn move no earlier position can come back.
  if (after.rule_50_moves == 0) block->rep_index[0] = block->rep_index[1] = 0;
  block->position_state[0] = after;
}

void ClearRepetitionLists() {
  SearchBlock* root = SearchBlocks[0];
  std::memset(root->killers, 0, sizeof(root->killers));
  std::memset(root->rep_list, 0, sizeof(root->rep_list));
}

}  // namespace tolvak
