// The principal-variation bookkeeping shared by the tree and the quiescence searches.
#pragma once

#include <cstring>

#include "board/search_block.h"
#include "evaluate/pawn_hash.h"
#include "search/search_state.h"
#include "search/transref.h"

namespace tolvak {

// The line from ply - 1 is the move curmv[ply - 1] alone; pathh says how it ends.
inline void SetOneMoveLine(SearchBlock* block, int ply, int pathh) {
  PrincipalVariation& line = block->pv[ply - 1];
  line.path[ply - 1] = block->curmv[ply - 1];
  line.pathl = static_cast<std::uint8_t>(ply - 1);
  line.pathh = static_cast<std::uint8_t>(pathh);
  line.pathd = static_cast<std::uint8_t>(IterationDepth);
}

// No move from ply on.
inline void SetEmptyLine(SearchBlock* block, int ply) {
  PrincipalVariation& line = block->pv[ply];
  line.pathl = static_cast<std::uint8_t>(ply - 1);
  line.pathh = 0;
  line.pathd = static_cast<std::uint8_t>(IterationDepth);
}

// The line from ply - 1 is curmv[ply - 1] followed by the line from ply.
inline void BackUpLine(SearchBlock* block, int ply) {
  const PrincipalVariation& from = block->pv[ply];
  PrincipalVariation& to = block->pv[ply - 1];
  if (from.pathl >= ply)
    std::memcpy(&to.path[ply], &from.path[ply], sizeof(Move) * static_cast<std::size_t>(from.pathl - ply + 1));
  to.pathh = from.pathh;
  to.pathl = from.pathl;
  to.pathd = from.pathd;
  to.path[ply - 1] = block->curmv[ply - 1];
}

// Starts loading the table lines the next node reads (the probes of a child wait on memory otherwise).
inline void PrefetchTransRef(const SearchBlock* block, int wtm) {
  __builtin_prefetch(TransRefBucket(TransRefKey(block, wtm)));
}
inline void PrefetchPawnHash(const SearchBlock* block) {
  __builtin_prefetch(PawnHashTable + (block->pos.pawn_hash_key & PawnHashMask));
}

}  // namespace tolvak
