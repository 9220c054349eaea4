// Incremental make and unmake of one move for one ply, specialised on the moving colour. MakeMove and
// UnmakeMove (board.h) dispatch here; hot loops call these templates directly.
#pragma once

#include <bit>
#include <cstring>

#include "board/random.h"
#include "board/search_block.h"
#include "board/tables.h"

namespace tolvak {

// Makes room in a full repetition list by dropping its oldest entries (positions that old are beyond
// the fifty-move window and cannot repeat); returns the new number of entries.
int DropOldestRepetitions(SearchBlock* block, int side);

#if defined(TOLVAK_DEBUG_CHECKS)
// Debug builds: the incremental position must equal a rebuild from its board and the ply's state; ends
// the program when it does not. Called at the end of both templates, so every caller (search, perft,
// tests) is checked.
void CheckIncrementalState(const SearchBlock* block, int ply, Move move, const char* where);
#endif

// The shifts in MakeMoveFor need this byte order: enpassant in bits 0-7, castle[0] in 8-15,
// castle[1] in 16-23 and rule_50_moves in 24-31.
static_assert(std::endian::native == std::endian::little, "the per-ply state is handled as a little-endian word");

// Plays the move on the shared Position and writes the resulting state to position_state[ply + 1],
// leaving position_state[ply] as it was; UnmakeMoveFor depends on that. The kind, victim and
// promotion are taken from the move word without checking them against the board, so the word must
// fit the position. Whether the own king is left attacked is not tested here: callers look at that
// after the move and unmake it if need be.
template <int wtm>
[[gnu::always_inline]] inline void MakeMoveFor(SearchBlock* block, int ply, Move move) {
  constexpr int opp = wtm ^ 1;
  constexpr int kQueenCorner = wtm ? 0 : 56;
  constexpr int kKingCorner = wtm ? 7 : 63;
  constexpr int kBehind = wtm ? -8 : 8;  // from `to` to the square a double push passed over
  Position& p = block->pos;

  // The key stored is the one before the move, in the list of the side that moves. Each make adds
  // one entry and each unmake only steps the index back, so the two must stay paired.
  int rep = block->rep_index[wtm];
  if (rep >= kRepListSize) [[unlikely]]
    rep = DropOldestRepetitions(block, wtm);
  block->rep_list[wtm][rep] = p.hash_key;
  block->rep_index[wtm] = rep + 1;

  // The state is read and written as one 32-bit word (enpassant, castle[0], castle[1], rule_50_moves in
  // byte order): byte-wise stores followed by a whole-word load would stall the store forwarding. The
  // castle bytes stay in place unless a king or rook move, or a rook capture, changes one.
  std::uint32_t word;
  std::memcpy(&word, &block->position_state[ply], sizeof word);
  int enpassant = static_cast<int>(word & 0xFF);
  const int enpassant_before = enpassant;
  // Both castle bytes are carried over together; enpassant and the move counter are rebuilt
  // separately and joined again at the end.
  std::uint32_t castles = word & 0x00FFFF00u;
  constexpr int kOwnShift = 8 + 8 * wtm, kOppShift = 8 + 8 * opp;
  // The mask to 8 bits matters for negative values: -3 is stored as 0xFD, and without the mask its
  // sign bits would overwrite the higher bytes of the word.
  auto set_castle = [&castles](int shift, int value) {
    castles = (castles & ~(0xFFu << shift)) | ((static_cast<std::uint32_t>(value) & 0xFF) << shift);
  };
  int rule_50_moves = static_cast<int>(word >> 24) + 1;
  block->save_hash_key[ply] = p.hash_key;
  block->save_pawn_hash_key[ply] = p.pawn_hash_key;
  std::uint64_t key = p.hash_key;
  // Square 0 stands for no en passant square, which is unambiguous because a1 can never be one.
  // The right lasts for one move, so its key term is removed whatever is played.
  if (enpassant) {
    key ^= EnPassantRandom[enpassant];
    enpassant = 0;
  }

  const int from = From(move), to = To(move), piece = Piece(move);
  int captured = Captured(move);
  const int promote = Promote(move);

  const Bitboard from_to = SquareBit(from) | SquareBit(to);
  // One XOR clears `from` and sets `to`, since no own man stands on the target. On a capture the
  // enemy boards still hold the victim until the capture block below.
  p.piece_boards[wtm][piece] ^= from_to;
  p.piece_boards[wtm][0] ^= from_to;
  key ^= PieceRandom[wtm][piece][from] ^ PieceRandom[wtm][piece][to];
  p.board[from] = 0;
  // This overwrites a captured man, so from here on its kind is known only from the move word.
  p.board[to] = static_cast<std::int8_t>(wtm ? piece : -piece);

  switch (piece) {
    case kPawn:
      p.pawn_hash_key ^= PieceRandom[wtm][kPawn][from] ^ PieceRandom[wtm][kPawn][to];
      rule_50_moves = 0;
      // A pawn that takes a pawn on the en passant square takes the one beside it (unmake tests the same).
      if (captured == kPawn && to == enpassant_before) {
        // Example: white e5 (36) takes on d6 (43), and the victim stands on 43 - 8 = 35, d5.
        const int victim = to + kBehind;
        const Bitboard bit = SquareBit(victim);
        p.piece_boards[opp][kPawn] ^= bit;
        p.piece_boards[opp][0] ^= bit;
        key ^= PieceRandom[opp][kPawn][victim];
        p.pawn_hash_key ^= PieceRandom[opp][kPawn][victim];
        p.board[victim] = 0;
        p.material -= PieceValues[kPawn][opp];
        p.piece_count[opp][kPawn]--;
        p.TotalAllPieces--;
        // The victim is already gone and `to` was empty, so the general capture block must not run
        // for it as well.
        captured = 0;
      }
      // The pawn has already been moved to `to`; here it is swapped for the new piece. The colour
      // board needs no change because the square stays occupied by the same side. The pawn's key
      // terms for `to` cancel those added above.
      if (promote) {
        p.piece_count[wtm][kPawn]--;
        p.material -= PieceValues[kPawn][wtm];
        p.piece_boards[wtm][kPawn] &= ~SquareBit(to);
        p.pawn_hash_key ^= PieceRandom[wtm][kPawn][to];
        key ^= PieceRandom[wtm][kPawn][to] ^ PieceRandom[wtm][promote][to];
        p.board[to] = static_cast<std::int8_t>(PieceCodes[wtm][promote]);
        // Slot 0 of piece_count is a sum of MaterialUnits, not a number of men. Pawns are left out
        // of it, so the pawn removed above does not touch it.
        p.piece_count[wtm][0] += MaterialUnits[promote];
        p.piece_count[wtm][promote]++;
        p.material += PieceValues[promote][wtm];
        p.piece_boards[wtm][promote] |= SquareBit(to);
        if (promote <= kBishop)
          p.minors[wtm]++;
        else
          p.majors[wtm] += promote == kQueen ? 2 : 1;
      } else if (to - from == 16 || from - to == 16) {
        // The square is recorded only if an enemy pawn stands on one of the neighbour squares.
        // Otherwise the same placement would get a different key just because the last move was a
        // double push. Example: e2-e4 has to = 28 and records 20, e3.
        if (EnPassantNeighbours[to] & p.piece_boards[opp][kPawn]) {
          enpassant = to + kBehind;
          key ^= EnPassantRandom[to + kBehind];
        }
      }
      break;
    case kRook: {
      // The cast to int8_t restores the sign. Positive values are rights, bit 1 for the king side
      // and bit 2 for the queen side; zero or less means none are left.
      int castle_own = static_cast<std::int8_t>(castles >> kOwnShift);
      if (castle_own > 0) {
        // The key term is removed only when the bit is still set, as a second XOR would put it
        // back. Example: with rights 3, a rook leaving a1 leaves 1.
        if (from == kQueenCorner && (castle_own & 2)) {
          castle_own &= 1;
          key ^= CastleRandom[1][wtm];
        } else if (from == kKingCorner && (castle_own & 1)) {
          castle_own &= 2;
          key ^= CastleRandom[0][wtm];
        }
        set_castle(kOwnShift, castle_own);
      }
      break;
    }
    case kKing: {
      p.king_square[wtm] = to;
      int castle_own = static_cast<std::int8_t>(castles >> kOwnShift);
      if (castle_own > 0) {
        if (castle_own & 2) key ^= CastleRandom[1][wtm];
        if (castle_own & 1) key ^= CastleRandom[0][wtm];
        // The rook moves only if a right is still held, whereas UnmakeMoveFor goes by the
        // two-square step alone. A castling word must therefore never be played without the right,
        // or unmake would shift a rook that had not moved.
        if (to - from == 2 || from - to == 2) {
          // A negative value marks a side that castled during the search and at which ply; it
          // survives later moves because changes are made only to positive values. At ply 0 it is
          // simply 0, and MakeGameMove turns negative values into 0.
          castle_own = -ply;
          const int rook_from = to > from ? kKingCorner : kQueenCorner;
          const int rook_to = to > from ? kKingCorner - 2 : kQueenCorner + 3;
          const Bitboard rook_bits = SquareBit(rook_from) | SquareBit(rook_to);
          p.piece_boards[wtm][kRook] ^= rook_bits;
          p.piece_boards[wtm][0] ^= rook_bits;
          key ^= PieceRandom[wtm][kRook][rook_from] ^ PieceRandom[wtm][kRook][rook_to];
          p.board[rook_from] = 0;
          p.board[rook_to] = static_cast<std::int8_t>(PieceCodes[wtm][kRook]);
        } else {
          castle_own = 0;
        }
        set_castle(kOwnShift, castle_own);
      }
      break;
    }
    default:
      break;
  }

  // p.board[to] already holds the capturing man, so only the enemy's boards, counts, material and
  // keys are changed here.
  if (captured) {
    rule_50_moves = 0;
    p.TotalAllPieces--;
    key ^= PieceRandom[opp][captured][to];
    p.piece_boards[opp][captured] ^= SquareBit(to);
    p.piece_boards[opp][0] ^= SquareBit(to);
    p.material -= PieceValues[captured][opp];
    p.piece_count[opp][captured]--;
    switch (captured) {
      case kPawn:
        p.pawn_hash_key ^= PieceRandom[opp][kPawn][to];
        break;
      case kKnight:
      case kBishop:
        p.piece_count[opp][0] -= MaterialUnits[captured];
        p.minors[opp]--;
        break;
      case kRook: {
        p.piece_count[opp][0] -= MaterialUnits[kRook];
        // A rook taken on its home corner ends the enemy's right on that wing, even though neither
        // his king nor his rook has moved.
        int castle_opp = static_cast<std::int8_t>(castles >> kOppShift);
        if (castle_opp > 0) {
          constexpr int kOppQueenCorner = opp ? 0 : 56;
          constexpr int kOppKingCorner = opp ? 7 : 63;
          if (to == kOppQueenCorner && (castle_opp & 2)) {
            castle_opp &= 1;
            key ^= CastleRandom[1][opp];
          } else if (to == kOppKingCorner && (castle_opp & 1)) {
            castle_opp &= 2;
            key ^= CastleRandom[0][opp];
          }
          set_castle(kOppShift, castle_opp);
        }
        p.majors[opp]--;
        break;
      }
      case kQueen:
        p.piece_count[opp][0] -= MaterialUnits[kQueen];
        p.majors[opp] -= 2;
        break;
      default:  // a king: only in positions that were already lost
        p.piece_count[opp][0] -= MaterialUnits[captured];
        break;
    }
  }
  p.hash_key = key;
  // The counter is cut to 8 bits, so 255 + 1 would wrap to 0.
  word = static_cast<std::uint32_t>(enpassant) | castles | (static_cast<std::uint32_t>(rule_50_moves & 0xFF) << 24);
  std::memcpy(&block->position_state[ply + 1], &word, sizeof word);
#if defined(TOLVAK_DEBUG_CHECKS)
  CheckIncrementalState(block, ply + 1, move, "MakeMove");
#endif
}

// Takes back the last move made at this ply; move, ply and colour must be those given to
// MakeMoveFor, and moves come back in reverse order. Keys are copied from the saved values instead
// of being recomputed. Castling rights, en passant square and move counter need no work, because
// position_state[ply] was never changed.
template <int wtm>
[[gnu::always_inline]] inline void UnmakeMoveFor(SearchBlock* block, int ply, Move move) {
  constexpr int opp = wtm ^ 1;
  constexpr int kQueenCorner = wtm ? 0 : 56;
  constexpr int kKingCorner = wtm ? 7 : 63;
  constexpr int kBehind = wtm ? -8 : 8;
  Position& p = block->pos;
  p.hash_key = block->save_hash_key[ply];
  p.pawn_hash_key = block->save_pawn_hash_key[ply];
  block->rep_index[wtm]--;

  const int from = From(move), to = To(move), piece = Piece(move);
  int captured = Captured(move);
  const int promote = Promote(move);
  const Bitboard from_to = SquareBit(from) | SquareBit(to);
  p.piece_boards[wtm][piece] ^= from_to;
  p.piece_boards[wtm][0] ^= from_to;
  // The target is emptied first; the capture block below puts a victim back. After an en passant
  // capture it rightly stays empty.
  p.board[to] = 0;
  p.board[from] = static_cast<std::int8_t>(wtm ? piece : -piece);

  switch (piece) {
    case kPawn:
      // This reads the same en passant square that make saw before the move, so
      // position_state[ply] must not be altered in between.
      if (captured == kPawn && block->position_state[ply].enpassant == to) {
        const int victim = to + kBehind;
        const Bitboard bit = SquareBit(victim);
        p.piece_boards[opp][kPawn] |= bit;
        p.piece_boards[opp][0] |= bit;
        p.board[victim] = static_cast<std::int8_t>(PieceCodes[opp][kPawn]);
        p.material += PieceValues[kPawn][opp];
        p.piece_count[opp][kPawn]++;
        p.TotalAllPieces++;
        captured = 0;
      }
      if (promote) {
        // After a promotion the pawn board had neither square set, so the XOR above set both;
        // clearing `to` leaves just the pawn on `from`. The new piece is cleared from its own
        // board here too.
        const Bitboard keep = ~SquareBit(to);
        p.piece_count[wtm][kPawn]++;
        p.piece_boards[wtm][kPawn] &= keep;
        p.piece_boards[wtm][0] &= keep;
        p.piece_boards[wtm][promote] &= keep;
        p.material += PieceValues[kPawn][wtm] - PieceValues[promote][wtm];
        p.piece_count[wtm][0] -= MaterialUnits[promote];
        p.piece_count[wtm][promote]--;
        if (promote <= kBishop)
          p.minors[wtm]--;
        else
          p.majors[wtm] -= promote == kQueen ? 2 : 1;
      }
      break;
    case kKing:
      p.king_square[wtm] = from;
      if (to - from == 2 || from - to == 2) {
        const int rook_from = to > from ? kKingCorner : kQueenCorner;
        const int rook_to = to > from ? kKingCorner - 2 : kQueenCorner + 3;
        const Bitboard rook_bits = SquareBit(rook_from) | SquareBit(rook_to);
        p.piece_boards[wtm][kRook] ^= rook_bits;
        p.piece_boards[wtm][0] ^= rook_bits;
        p.board[rook_to] = 0;
        p.board[rook_from] = static_cast<std::int8_t>(PieceCodes[wtm][kRook]);
      }
      break;
    default:
      break;
  }

  if (captured) {
    p.TotalAllPieces++;
    p.piece_boards[opp][captured] |= SquareBit(to);
    p.piece_boards[opp][0] |= SquareBit(to);
    p.material += PieceValues[captured][opp];
    p.board[to] = static_cast<std::int8_t>(PieceCodes[opp][captured]);
    p.piece_count[opp][captured]++;
    // Pawns are skipped because slot 0 never included them, matching the pawn case in make.
    if (captured != kPawn) p.piece_count[opp][0] += MaterialUnits[captured];
    if (captured == kKnight || captured == kBishop)
      p.minors[opp]++;
    else if (captured == kRook)
      p.majors[opp]++;
    else if (captured == kQueen)
      p.majors[opp] += 2;
  }
#if defined(TOLVAK_DEBUG_CHECKS)
  CheckIncrementalState(block, ply, move, "UnmakeMove");
#endif
}

}  // namespace tolvak
