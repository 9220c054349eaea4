// The kit's move generator, execution and retraction, attack tests and path count. The generation order
// is fixed: the SAN decoder takes the first match in list order, so the order decides its tie-breaks.
#include "epd/kit.h"

namespace tolvak {

namespace {

// The board sits in a 16-wide frame with a border of four cells before it: square 0 maps to 68 and
// square 63 to 187. The border is wide enough for a knight's two-square reach.
inline int FrameIndex(int square) { return ((square >> 3) + 4) * 16 + (square & 7) + 4; }

// Whether the step in direction d from square stays on the board.
inline bool OnBoard(int square, int d) {
  // The frame tells only board from border; pieces are read from EPDCurrentBoard. The same d
  // indexes EPDDirection16 here and EPDDirection8 in the callers, so both tables must keep the
  // same order of directions.
  return (&EPDFrameBoard[0][0])[FrameIndex(square) + EPDDirection16[d]] == kEPDEmpty;
}

// Callers also ask about empty squares, so the table must give the empty code a value that is
// neither side's. Otherwise pawns would capture on empty squares.
inline int16 ColorAt(int square) { return EPDColorOfCode[EPDCurrentBoard[square]]; }

inline void Append(int from, int to, int16 special) {
  EPDMove* move = EPDCurrentList.base + EPDCurrentList.count;
  move->flags = 0;
  move->from = static_cast<int16>(from);
  move->to = static_cast<int16>(to);
  move->moving = EPDCurrentBoard[from];
  // The pawn taken en passant stands behind the destination, not on it. EPDRetractMove puts it
  // back by looking at special, not at captured.
  move->captured = special == kEPDSpecialEnPassant ? kEPDEmpty : EPDCurrentBoard[to];
  move->special = special;
  ++EPDCurrentList.count;
}

inline void AppendPawnMove(int from, int to, bool promotes) {
  if (promotes) {
    for (int16 special = kEPDSpecialPromoteKnight; special <= kEPDSpecialPromoteQueen; ++special)
      Append(from, to, special);
  } else {
    Append(from, to, kEPDSpecialNone);
  }
}

void GeneratePawn(int s, int16 colour) {
  const int file = s & 7;
  const int rank = s >> 3;
  const int16 other = EPDOtherColor[colour];
  const int ep = EPDCurrentState.ep_square;
  if (colour == kEPDWhite) {
    if (EPDCurrentBoard[s + 8] == kEPDEmpty) AppendPawnMove(s, s + 8, rank == 6);
    if (rank == 1 && EPDCurrentBoard[s + 8] == kEPDEmpty && EPDCurrentBoard[s + 16] == kEPDEmpty)
      Append(s, s + 16, kEPDSpecialNone);
    // The file tests stop a capture from wrapping round the edge: from square 8 on file 0, s + 7
    // would be 15, at the far end of the same rank.
    if (file != 0 && ColorAt(s + 7) == other) AppendPawnMove(s, s + 7, rank == 6);
    if (file != 7 && ColorAt(s + 9) == other) AppendPawnMove(s, s + 9, rank == 6);
    // The target square is empty, so the capture tests above miss this move. With ep 44, the pawns
    // that can take stand on 37 (s + 7) and 35 (s + 9).
    if (rank == 4 && ep != -1) {
      if (file != 0 && ep == s + 7) Append(s, s + 7, kEPDSpecialEnPassant);
      if (file != 7 && ep == s + 9) Append(s, s + 9, kEPDSpecialEnPassant);
    }
  } else {
    if (EPDCurrentBoard[s - 8] == kEPDEmpty) AppendPawnMove(s, s - 8, rank == 1);
    if (rank == 6 && EPDCurrentBoard[s - 8] == kEPDEmpty && EPDCurrentBoard[s - 16] == kEPDEmpty)
      Append(s, s - 16, kEPDSpecialNone);
    // For Black the lower file is at s - 9 and the higher at s - 7, so the edge guards pair with
    // the opposite offsets from White's.
    if (file != 0 && ColorAt(s - 9) == other) AppendPawnMove(s, s - 9, rank == 1);
    if (file != 7 && ColorAt(s - 7) == other) AppendPawnMove(s, s - 7, rank == 1);
    if (rank == 3 && ep != -1) {
      if (file != 0 && ep == s - 9) Append(s, s - 9, kEPDSpecialEnPassant);
      if (file != 7 && ep == s - 7) Append(s, s - 7, kEPDSpecialEnPassant);
    }
  }
}

void GenerateSteps(int s, int16 colour, int first, int last) {
  for (int d = first; d <= last; ++d) {
    // The frame test must come before the board is read, since s plus the offset can lie outside 0
    // to 63 or wrap to another rank.
    if (!OnBoard(s, d)) continue;
    int to = s + EPDDirection8[d];
    // King steps onto attacked squares are kept here; EPDExecute marks them illegal when they are
    // played.
    if (ColorAt(to) != colour) Append(s, to, kEPDSpecialNone);
  }
}

void GenerateSlides(int s, int16 colour, int first, int last) {
  const int16 other = EPDOtherColor[colour];
  for (int d = first; d <= last; ++d) {
    int at = s;
    while (OnBoard(at, d) && EPDCurrentBoard[at + EPDDirection8[d]] == kEPDEmpty) {
      at += EPDDirection8[d];
      Append(s, at, kEPDSpecialNone);
    }
    // The loop leaves at on the last empty square reached, or on s itself. The next square is
    // either off the board or occupied, and an enemy piece there adds one capture and ends the
    // ray.
    if (OnBoard(at, d) && ColorAt(at + EPDDirection8[d]) == other)
      Append(s, at + EPDDirection8[d], kEPDSpecialNone);
  }
}

// Castling from the bits and the squares between alone; b1/b8 must be empty but may be attacked.
void GenerateCastling(int s, int16 colour) {
  const int16 other = EPDOtherColor[colour];
  const int base = colour == kEPDWhite ? 0 : 56;
  const int16 king_bit = colour == kEPDWhite ? kEPDCastleWK : kEPDCastleBK;
  const int16 queen_bit = colour == kEPDWhite ? kEPDCastleWQ : kEPDCastleBQ;
  auto empty = [&](int file) { return EPDCurrentBoard[base + file] == kEPDEmpty; };
  auto safe = [&](int file) { return !EPDSquareAttacked(other, base + file); };
  // The start and the crossed square must be tested here, because EPDExecute checks the king only
  // on its final square. The king is assumed to stand on file 4 whenever a bit is set.
  if ((EPDCurrentState.castling & king_bit) && safe(4) && empty(5) && safe(5) && empty(6) && safe(6))
    Append(s, base + 6, kEPDSpecialCastleKing);
  if ((EPDCurrentState.castling & queen_bit) && safe(4) && empty(3) && safe(3) && empty(2) && safe(2) &&
      empty(1))
    Append(s, base + 2, kEPDSpecialCastleQueen);
}

// The first piece met from square along direction d, or 12.
inline int16 FirstAlong(int square, int d) {
  // The starting square is not examined, so the piece standing on the tested square does not block
  // the ray.
  int at = square;
  while (OnBoard(at, d)) {
    at += EPDDirection8[d];
    if (EPDCurrentBoard[at] != kEPDEmpty) return EPDCurrentBoard[at];
  }
  return kEPDEmpty;
}

}  // namespace

void EPDGeneratePL() {
  EPDMove* base = EPDMoveTree;
  if (EPDPlayedCount > 0) {
    // All lists share one array. A new list starts just past the list the last move was played
    // from: if the first list fills entries 0 to 19, the replies begin at 20 and overwrite those
    // of the previous sibling.
    const EPDListFrame& top = EPDFrameStackTop[-1];
    base = top.base + top.count;
  }
  // Only the start of the list is tested, and Append makes no test of its own, so the limit must
  // leave room above it for one complete list.
  if (base - EPDMoveTree >= kEPDMoveTreeLimit)
    EPDFatalError("EPDGeneratePL: move tree size safety limit exceeded");
  EPDCurrentList = {0, base, base};
  const int16 colour = EPDCurrentState.color;
  for (int s = 0; s < 64; ++s) {
    if (ColorAt(s) != colour) continue;
    switch (EPDKindOfCode[EPDCurrentBoard[s]]) {
      case kEPDPawn: GeneratePawn(s, colour); break;
      case kEPDKnight: GenerateSteps(s, colour, 8, 15); break;
      case kEPDBishop: GenerateSlides(s, colour, 4, 7); break;
      case kEPDRook: GenerateSlides(s, colour, 0, 3); break;
      case kEPDQueen: GenerateSlides(s, colour, 0, 7); break;
      case kEPDKing:
        GenerateSteps(s, colour, 0, 7);
        GenerateCastling(s, colour);
        break;
      default: break;
    }
  }
}

// EPDExecute writes the check and illegal flags into the list entry itself. Taking the move back
// restores board, state and list header but not the entry, so the flags remain for
// EPDCompactMoves.
void EPDTestMoveLegality() {
  for (int i = 0; i < EPDCurrentList.count; ++i) {
    EPDMove* move = EPDCurrentList.base + i;
    // EPDExecute saves the list header with this pointer in it, and EPDRetractLast later finds the
    // move through it. It must therefore be set before the call.
    EPDCurrentList.current = move;
    EPDExecute(move);
    EPDRetractMove(move);
  }
}

// Illegal moves are swapped to the end and cut off by the count, which changes the order of the
// rest: A X B C with X illegal becomes A C B.
void EPDCompactMoves() {
  int i = 0;
  int removed = 0;
  const int count = EPDCurrentList.count;
  EPDMove* list = EPDCurrentList.base;
  while (i < count - removed) {
    if (list[i].flags & kEPDFlagIllegal) {
      EPDMove swap = list[i];
      list[i] = list[count - removed - 1];
      list[count - removed - 1] = swap;
      // The move just brought in from the end has not been examined, so i stays where it is.
      ++removed;
    } else {
      ++i;
    }
  }
  EPDCurrentList.count = static_cast<int16>(count - removed);
}

// Rivals are counted among the moves in the list, so it must already be compacted; otherwise a
// pinned piece would force a needless disambiguation.
void EPDSetDisambiguationFlags() {
  EPDMove* list = EPDCurrentList.base;
  for (int i = 0; i < EPDCurrentList.count; ++i) {
    EPDMove& m = list[i];
    const int16 kind = EPDKindOfCode[m.moving];
    if (kind == kEPDPawn || kind == kEPDKing) continue;
    int rivals = 0, same_rank = 0, same_file = 0;
    for (int j = 0; j < EPDCurrentList.count; ++j) {
      const EPDMove& r = list[j];
      if (j == i || r.moving != m.moving || r.to != m.to) continue;
      ++rivals;
      if ((r.from >> 3) == (m.from >> 3)) ++same_rank;
      if ((r.from & 7) == (m.from & 7)) ++same_file;
    }
    if (rivals == 0) continue;
    // The file is preferred when it is enough. Knights on b1 and f3 going to d2 need the file,
    // rooks on a1 and a5 going to a3 the rank. With queens on e4, h4 and h1 all going to e1, the
    // one on h4 needs both.
    if (same_rank > 0 || same_file == 0) m.flags |= kEPDFlagNeedFile;
    if (same_file > 0) m.flags |= kEPDFlagNeedRank;
  }
}

void EPDSetMateFlags() {
  for (int i = 0; i < EPDCurrentList.count; ++i) {
    EPDMove* m = EPDCurrentList.base + i;
    EPDCurrentList.current = m;
    EPDExecute(m);
    // From here EPDCurrentList describes the replies, until EPDRetractMove(m) brings back the
    // outer list that the loop over i uses.
    EPDGeneratePL();
    bool any_legal = false;
    for (int j = 0; j < EPDCurrentList.count; ++j) {
      EPDMove* reply = EPDCurrentList.base + j;
      EPDCurrentList.current = reply;
      EPDExecute(reply);
      EPDRetractMove(reply);
      if (!(reply->flags & kEPDFlagIllegal)) {
        any_legal = true;
        break;
      }
    }
    // Must be asked while m is still on the board, since the active king is then the replying
    // side's. Without a legal reply, this alone separates mate from stalemate.
    const bool in_check = EPDKitActiveKingInCheck();
    EPDRetractMove(m);
    if (!any_legal) m->flags |= in_check ? kEPDFlagMate : kEPDFlagStalemate;
  }
}

// The order matters: compaction reads the flags set by the legality test, and disambiguation must
// see the surviving moves only.
void EPDGenerateLegal() {
  EPDGeneratePL();
  EPDTestMoveLegality();
  EPDCompactMoves();
  EPDSetDisambiguationFlags();
}

// The mate flags cost another generated ply for each move, so EPDGenerateLegal is the cheaper call
// where they are not needed.
void EPDGenerateMoves() {
  EPDGenerateLegal();
  EPDSetMateFlags();
}

// Plays the move even if it leaves the mover's own king attacked; it only sets the illegal flag,
// and the caller must take the move back. EPDCurrentList still holds the old moves until the
// generator runs again.
void EPDExecute(EPDMove* move) {
  if (EPDPlayedCount == kEPDMaxPlayed) EPDFatalError("EPDExecute: played move history overflow");
  *EPDStateStackTop++ = EPDCurrentState;
  *EPDFrameStackTop++ = EPDCurrentList;
  move->flags |= kEPDFlagExecuted;

  const int16 mover = EPDCurrentState.color;
  const int16 other = EPDOtherColor[mover];
  const int from = move->from;
  const int to = move->to;
  const int base = mover == kEPDWhite ? 0 : 56;
  EPDCurrentBoard[from] = kEPDEmpty;
  switch (move->special) {
    case kEPDSpecialEnPassant:
      EPDCurrentBoard[to] = move->moving;
      // A white capture landing on 44 removes the pawn on 36.
      EPDCurrentBoard[mover == kEPDWhite ? to - 8 : to + 8] = kEPDEmpty;
      break;
    case kEPDSpecialCastleKing:
      EPDCurrentBoard[to] = EPDCodeOf[mover][kEPDKing];
      EPDCurrentBoard[base + 7] = kEPDEmpty;
      EPDCurrentBoard[base + 5] = EPDCodeOf[mover][kEPDRook];
      break;
    case kEPDSpecialCastleQueen:
      EPDCurrentBoard[to] = EPDCodeOf[mover][kEPDKing];
      EPDCurrentBoard[base + 0] = kEPDEmpty;
      EPDCurrentBoard[base + 3] = EPDCodeOf[mover][kEPDRook];
      break;
    case 4: case 5: case 6: case 7:
      // move->moving remains the pawn, which is what lets EPDRetractMove put a pawn back on the
      // from square.
      EPDCurrentBoard[to] = EPDCodeOf[mover][EPDPromotionKind[move->special]];
      break;
    default:
      EPDCurrentBoard[to] = move->moving;
      break;
  }

  EPDCurrentState.color = other;

  int16 castling = EPDCurrentState.castling;
  // A right goes when its king or rook leaves home, and also when something lands on the rook's
  // corner. A rook going from 7 to 63 thus clears one right on each side.
  if (from == 7 || from == 4 || to == 7) castling &= ~kEPDCastleWK;
  if (from == 0 || from == 4 || to == 0) castling &= ~kEPDCastleWQ;
  if (from == 63 || from == 60 || to == 63) castling &= ~kEPDCastleBK;
  if (from == 56 || from == 60 || to == 56) castling &= ~kEPDCastleBQ;
  EPDCurrentState.castling = castling;

  // Set after every double step, whether or not a pawn could take.
  if (move->moving == kEPDWhitePawn && (from >> 3) == 1 && (to >> 3) == 3)
    EPDCurrentState.ep_square = static_cast<int16>(from + 8);
  else if (move->moving == kEPDBlackPawn && (from >> 3) == 6 && (to >> 3) == 4)
    EPDCurrentState.ep_square = static_cast<int16>(from - 8);
  else
    EPDCurrentState.ep_square = -1;

  // En passant is recorded with captured empty, but it is a pawn move and so still resets the
  // clock.
  if (move->captured != kEPDEmpty || EPDKindOfCode[move->moving] == kEPDPawn)
    EPDCurrentState.halfmove_clock = 0;
  else
    ++EPDCurrentState.halfmove_clock;
  if (mover == kEPDBlack) ++EPDCurrentState.fullmove_number;
  // Must precede the attack tests below, which would otherwise examine the square the king has
  // left.
  if (EPDKindOfCode[move->moving] == kEPDKing) EPDCurrentState.king_square[mover] = static_cast<int16>(to);

  if (EPDSquareAttacked(mover, EPDCurrentState.king_square[other])) move->flags |= kEPDFlagCheck;
  if (EPDSquareAttacked(other, EPDCurrentState.king_square[mover])) move->flags |= kEPDFlagIllegal;
  ++EPDPlayedCount;
}

// The caller's move may be a copy. The matching list entry is played instead, so that flags and
// the current pointer refer to the list, which must have been generated for this position.
void EPDExecuteUpdate(const EPDMove* move) {
  EPDMove* entry = EPDFindMove(move);
  if (entry == nullptr) EPDFatalError("EPDExecuteUpdate: can't find move");
  EPDCurrentList.current = entry;
  EPDExecute(entry);
}

// The move must be the last one executed. Popping the state brings back castling, en passant,
// clocks and king squares, so only the board is undone by hand.
void EPDRetractMove(const EPDMove* move) {
  --EPDPlayedCount;
  EPDCurrentState = *--EPDStateStackTop;
  EPDCurrentList = *--EPDFrameStackTop;
  // Read after the pop: the restored state has the side that made the move as the side to move.
  const int16 mover = EPDCurrentState.color;
  const int from = move->from;
  const int to = move->to;
  const int base = mover == kEPDWhite ? 0 : 56;
  switch (move->special) {
    case kEPDSpecialEnPassant:
      EPDCurrentBoard[to] = kEPDEmpty;
      EPDCurrentBoard[from] = move->moving;
      if (mover == kEPDWhite)
        EPDCurrentBoard[to - 8] = kEPDBlackPawn;
      else
        EPDCurrentBoard[to + 8] = kEPDWhitePawn;
      break;
    case kEPDSpecialCastleKing:
      EPDCurrentBoard[to] = kEPDEmpty;
      EPDCurrentBoard[base + 5] = kEPDEmpty;
      EPDCurrentBoard[from] = move->moving;
      EPDCurrentBoard[base + 7] = EPDCodeOf[mover][kEPDRook];
      break;
    case kEPDSpecialCastleQueen:
      EPDCurrentBoard[to] = kEPDEmpty;
      EPDCurrentBoard[base + 3] = kEPDEmpty;
      EPDCurrentBoard[from] = move->moving;
      EPDCurrentBoard[base + 0] = EPDCodeOf[mover][kEPDRook];
      break;
    // Promotions end here too: moving holds the pawn, so the promoted piece disappears with no
    // case of its own.
    default:
      EPDCurrentBoard[to] = move->captured;
      EPDCurrentBoard[from] = move->moving;
      break;
  }
}

// Needs at least one played move, and current must have been set before it was executed.
void EPDRetractLast() { EPDRetractMove(EPDFrameStackTop[-1].current); }

void EPDRetractAll() {
  while (EPDPlayedCount > 0) EPDRetractLast();
}

// Drops the history but leaves the board and state as they are, so the present position becomes
// the new root. EPDRetractAll instead goes back to the position before the first played move.
void EPDClearPlayStacks() {
  if (EPDPlayedCount == 0) return;
  EPDFrameStackTop = EPDFrameStack;
  EPDStateStackTop = EPDStateStack;
  EPDPlayedCount = 0;
}

// Flags are left out, so a move built without them still matches its list entry.
int EPDMoveEqual(const EPDMove* a, const EPDMove* b) {
  return a->to == b->to && a->from == b->from && a->moving == b->moving && a->captured == b->captured &&
         a->special == b->special;
}

EPDMove* EPDFindMove(const EPDMove* move) {
  for (int i = 0; i < EPDCurrentList.count; ++i)
    if (EPDMoveEqual(EPDCurrentList.base + i, move)) return EPDCurrentList.base + i;
  return nullptr;
}

void EPDCopyMoveFlags(EPDMove* move) {
  if (const EPDMove* entry = EPDFindMove(move)) move->flags = entry->flags;
}

int16 EPDFetchMoveCount() { return EPDCurrentList.count; }

const EPDMove* EPDFetchMove(int index) {
  // One shared buffer holds the result, so the next call overwrites it. The index must be below
  // EPDFetchMoveCount.
  EPDFetchMoveBuffer = EPDCurrentList.base[index];
  return &EPDFetchMoveBuffer;
}

// Looks outward from the square for an attacker of each kind. What stands on the square does not
// matter, and a pinned piece still counts as attacking.
int EPDSquareAttacked(int colour, int square) {
  const int16 pawn = EPDCodeOf[colour][kEPDPawn];
  if (colour == kEPDWhite) {
    // Pawns are looked for against their direction of travel: square 28 is attacked by white pawns
    // on 21 and 19. The frame test prevents a match across the board edge.
    if (OnBoard(square, 7) && EPDCurrentBoard[square - 7] == pawn) return 1;
    if (OnBoard(square, 6) && EPDCurrentBoard[square - 9] == pawn) return 1;
  } else {
    if (OnBoard(square, 4) && EPDCurrentBoard[square + 9] == pawn) return 1;
    if (OnBoard(square, 5) && EPDCurrentBoard[square + 7] == pawn) return 1;
  }
  const int16 knight = EPDCodeOf[colour][kEPDKnight];
  for (int d = 8; d < 16; ++d)
    if (OnBoard(square, d) && EPDCurrentBoard[square + EPDDirection8[d]] == knight) return 1;
  const int16 rook = EPDCodeOf[colour][kEPDRook];
  const int16 bishop = EPDCodeOf[colour][kEPDBishop];
  const int16 queen = EPDCodeOf[colour][kEPDQueen];
  for (int d = 0; d < 4; ++d) {
    int16 code = FirstAlong(square, d);
    if (code == rook || code == queen) return 1;
  }
  for (int d = 4; d < 8; ++d) {
    int16 code = FirstAlong(square, d);
    if (code == bishop || code == queen) return 1;
  }
  const int16 king = EPDCodeOf[colour][kEPDKing];
  // Counting the enemy king is what makes a king move next to it illegal.
  for (int d = 0; d < 8; ++d)
    if (OnBoard(square, d) && EPDCurrentBoard[square + EPDDirection8[d]] == king) return 1;
  return 0;
}

int EPDAttackedByWhite(int square) { return EPDSquareAttacked(kEPDWhite, square); }
int EPDAttackedByBlack(int square) { return EPDSquareAttacked(kEPDBlack, square); }

int EPDKitActiveKingInCheck() {
  const int16 colour = EPDCurrentState.color;
  return EPDSquareAttacked(EPDOtherColor[colour], EPDCurrentState.king_square[colour]);
}

// Tests the king of the side not to move. Right after a move, a true result means that the move
// was illegal.
int EPDKitPassiveKingAttacked() {
  const int16 colour = EPDCurrentState.color;
  return EPDSquareAttacked(colour, EPDCurrentState.king_square[EPDOtherColor[colour]]);
}

// Counts the paths of legal moves of exactly this length: from the usual starting position, depth
// 2 gives 20 times 20, or 400. Only depth 0 ends the recursion, so a negative depth must not be
// passed.
std::int64_t EPDEnumerate(int16 depth) {
  if (depth == 0) return 1;
  std::int64_t total = 0;
  EPDGeneratePL();
  for (int i = 0; i < EPDCurrentList.count; ++i) {
    EPDMove* move = EPDCurrentList.base + i;
    EPDCurrentList.current = move;
    EPDExecute(move);
    if (!(move->flags & kEPDFlagIllegal)) total += EPDEnumerate(static_cast<int16>(depth - 1));
    // Also restores this level's list header, which the deeper call replaced, so the loop goes on
    // over its own moves.
    EPDRetractMove(move);
  }
  return total;
}

}  // namespace tolvak
