/*
 * Carries positions, moves and scores between the program's search data and the kit's current
 * position, and runs a search on the kit's behalf. Positions travel both ways through the root
 * block SearchBlocks[0] and the globals WhiteToMove and MoveNumber. Move conversion reads the
 * kit's current board, so the kit must already hold the position the move is played from. The
 * search wrapper saves the kit's position beforehand and puts it back afterwards.
 */
#include "epd/link.h"

#include "board/game_state.h"
#include "board/search_block.h"
#include "epd/kit_record.h"
#include "search/search.h"
#include "search/search_state.h"

namespace tolvak {

namespace {

constexpr int kSquareE1 = 4, kSquareG1 = 6, kSquareC1 = 2;
constexpr int kSquareE8 = 60, kSquareG8 = 62, kSquareC8 = 58;

// The host byte holds 1 for king side, 2 for queen side and 3 for both; other values grant no
// right.
int16 CastlingFromHost(int white_byte, int black_byte) {
  int16 bits = 0;
  if (white_byte == 1 || white_byte == 3) bits |= kEPDCastleWK;
  if (white_byte == 2 || white_byte == 3) bits |= kEPDCastleWQ;
  if (black_byte == 1 || black_byte == 3) bits |= kEPDCastleBK;
  if (black_byte == 2 || black_byte == 3) bits |= kEPDCastleBQ;
  return bits;
}

}  // namespace

// Host codes are signed, 1 to 6 white and -1 to -6 black, while the kit counts 0 to 5 and 6 to 11.
// So -2 becomes 2 - 1 + 6 = 7.
int16 EGMapFromHostPiece(int16 code) {
  if (code == 0) return kEPDEmpty;
  if (code >= 1 && code <= 6) return static_cast<int16>(code - 1);
  if (code >= -6 && code <= -1) return static_cast<int16>(-code - 1 + 6);
  return 0;
}

// Reverses the mapping: 7 becomes -(7 - 6 + 1) = -2. Codes outside 0 to 11 become 0, the host's
// empty square.
int16 EGMapToHostPiece(int16 code) {
  if (code >= 0 && code <= 5) return static_cast<int16>(code + 1);
  if (code >= 6 && code <= 11) return static_cast<int16>(-(code - 6 + 1));
  return 0;
}

int16 EGMapFromHostColor(int wtm) { return wtm == 1 ? kEPDWhite : kEPDBlack; }

int EGMapToHostColor(int16 colour) { return colour == kEPDWhite ? 1 : 0; }

// From 32703 up a score is made even, from -32703 down odd, by adding 1 where needed: 32703
// becomes 32704 and -32704 becomes -32703. Scores between pass unchanged.
int16 EGMapFromHostScore(int value) {
  int v = value;
  if (v >= 32703) {
    if (v & 1) v += 1;
  } else if (v <= -32703) {
    if (!(v & 1)) v += 1;
  }
  return static_cast<int16>(v);
}

EPDMove EGMapFromHostMove(Move move) {
  EPDMove m{};
  m.from = static_cast<int16>(From(move));
  m.to = static_cast<int16>(To(move));
  m.moving = EPDCurrentBoard[m.from];
  m.captured = EPDCurrentBoard[m.to];
  // With no flags set, SAN encoded straight from this move has no check or mate mark and no
  // disambiguation.
  m.flags = 0;
  const bool white_king = m.moving == kEPDWhiteKing && m.from == kSquareE1;
  const bool black_king = m.moving == kEPDBlackKing && m.from == kSquareE8;
  // Castling is recognised by the king's two-square step from its home square, as the special code
  // is derived from squares and pieces alone.
  if ((white_king && m.to == kSquareG1) || (black_king && m.to == kSquareG8)) {
    m.special = kEPDSpecialCastleKing;
  } else if ((white_king && m.to == kSquareC1) || (black_king && m.to == kSquareC8)) {
    // The captured field stays as read from the target square, so the special code is what marks
    // this as a capture.
    m.special = kEPDSpecialCastleQueen;
  } else if ((m.moving == kEPDWhitePawn || m.moving == kEPDBlackPawn) && m.to == EPDCurrentState.ep_square) {
    m.special = kEPDSpecialEnPassant;
  } else {
    const int promote = Promote(move);
    // The kit's promotion codes lie two above the host's piece codes.
    m.special = promote >= kKnight && promote <= kQueen ? static_cast<int16>(promote + 2) : kEPDSpecialNone;
  }
  return m;
}

void EGCopyHostPositionToKit(const SearchBlock* block, int wtm) {
  int16 board[64];
  for (int s = 0; s < 64; ++s) board[s] = EGMapFromHostPiece(block->pos.board[s]);
  const PositionState& state = block->position_state[0];
  const int16 castling = CastlingFromHost(state.castle[kWhite], state.castle[kBlack]);
  // The host uses 0 for no en passant square and the kit uses -1. Square 0 is a1, which can never
  // be one.
  const int16 ep = state.enpassant >= 1 && state.enpassant <= 63 ? static_cast<int16>(state.enpassant) : -1;
  EPDSetCurrentPosition(board, EGMapFromHostColor(wtm), castling, ep, static_cast<int16>(state.rule_50_moves),
                        static_cast<int16>(MoveNumber));
}

void EGGetHostPosition() { EGCopyHostPositionToKit(SearchBlocks[0], WhiteToMove); }

// Overwrites the root position with the kit's, then clears what the search remembers of the old
// one.
void EGPutHostPosition() {
  SearchBlock* root = SearchBlocks[0];
  int16 board[64];
  const int16* kit = EPDFetchBoard();
  for (int s = 0; s < 64; ++s) board[s] = kit[s];
  const int16 colour = EPDFetchActiveColor();
  const int16 castling = EPDFetchCastling();
  const int16 ep = EPDFetchEpSquare();
  const int16 halfmove = EPDFetchHalfmoveClock();
  const int16 fullmove = EPDFetchFullmoveNumber();

  for (int s = 0; s < 64; ++s) root->pos.board[s] = static_cast<std::int8_t>(EGMapToHostPiece(board[s]));
  WhiteToMove = EGMapToHostColor(colour);
  PositionState& state = root->position_state[0];
  state.castle[kWhite] = static_cast<std::int8_t>(((castling & kEPDCastleWK) ? 1 : 0) + ((castling & kEPDCastleWQ) ? 2 : 0));
  state.castle[kBlack] = static_cast<std::int8_t>(((castling & kEPDCastleBK) ? 1 : 0) + ((castling & kEPDCastleBQ) ? 2 : 0));
  state.enpassant = ep < 0 ? 0 : static_cast<std::uint8_t>(ep);
  state.rule_50_moves = static_cast<std::uint8_t>(halfmove & 0xFF);
  MoveNumber = fullmove;
  // The bitboards are derived from the board array, so this has to follow the loop that fills it.
  RebuildBitboards(root);

  // Repetition counts, killer moves, the ponder move and the last line belong to the former
  // position and would mislead a search from the new one.
  root->rep_index[0] = root->rep_index[1] = 0;
  MovesOutOfBook = 0;
  LastMateScore = 0;
  for (auto& pair : root->killers) pair[0] = pair[1] = 0;
  ponder_move = 0;
  LastPV.pathl = 0;
  LastPV.pathd = 0;
  GameOver = 0;
}

// Searches the program's root position, not the kit's, so EGPutHostPosition must have run first if
// the two differ.
int EGIterate(int side) {
  EPDGenerateMoves();
  EPDRecord* saved = EPDRecordFromCurrent();
  // Thinking set: a line typed during this search is refused like any during the program's own search.
  const int was_thinking = Thinking;
  Thinking = 1;
  const int value = IterativeDeepening(side, 1, 0);
  // The earlier value is restored, not 0, so a call made while already thinking leaves that state
  // intact.
  Thinking = was_thinking;
  EPDRealize(saved);
  EPDReleaseRecord(saved);
  // The move list is rebuilt for the restored position, so later SAN decoding works on matching
  // moves.
  EPDGenerateMoves();
  LastPV = SearchBlocks[0]->pv[0];
  LastSearchScore = value;
  return value;
}

}  // namespace tolvak
