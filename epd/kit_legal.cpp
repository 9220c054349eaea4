// Records as kit positions, and the test whether the kit can work on the current position.
#include <cstdlib>

#include "epd/kit.h"
#include "epd/kit_record.h"

namespace tolvak {

namespace {

// atol of the first operand's text of the record's operation, or the fallback.
int16 FirstOperandValue(const EPDRecord* record, int index, int16 fallback) {
  // The fallback covers a missing operation, operand or text. Text that does not begin with a
  // number gives 0, because that is what atol returns for it.
  const EPDOperation* op = EPDLocateOperationByIndex(record, index);
  if (op == nullptr || op->operand_head == nullptr || op->operand_head->text == nullptr) return fallback;
  return static_cast<int16>(std::atol(op->operand_head->text));
}

}  // namespace

void EPDRealize(const EPDRecord* record) {
  for (int s = 0; s < 64; ++s) {
    // Two squares share a byte, the even one in the low nibble: 0x53 in byte 0 puts 3 on square 0
    // and 5 on square 1.
    const unsigned char byte = record->packed_board[s / 2];
    EPDCurrentBoard[s] = static_cast<int16>((s & 1) ? byte >> 4 : byte & 0x0F);
  }
  EPDCurrentState.color = record->active_color;
  EPDCurrentState.castling = record->castling;
  EPDCurrentState.ep_square = record->ep_square;
  EPDCurrentState.halfmove_clock = FirstOperandValue(record, kEPDOpHmvc, 0);
  EPDCurrentState.fullmove_number = FirstOperandValue(record, kEPDOpFmvn, 1);
  // The record holds no king squares, yet the attack tests read them from the state, so they are
  // found again once the board is filled.
  EPDLocateKings();
}

void EPDCountPieces() {
  for (auto& colour : EPDPieceCounts)
    for (auto& count : colour) count = 0;
  for (int s = 0; s < 64; ++s) {
    const int16 code = EPDCurrentBoard[s];
    if (code == kEPDEmpty) continue;
    ++EPDPieceCounts[EPDColorOfCode[code]][EPDKindOfCode[code]];
  }
}

int EPDIsLegal() {
  EPDCountPieces();
  if (EPDPieceCounts[0][kEPDPawn] > 8 || EPDPieceCounts[1][kEPDPawn] > 8) return 0;

  // Each missing pawn can account for one extra piece. With 6 pawns the spare is 2: three queens
  // use both and pass, but a third knight as well makes it -1 and fails.
  int spare[2] = {8 - EPDPieceCounts[0][kEPDPawn], 8 - EPDPieceCounts[1][kEPDPawn]};
  constexpr struct {
    int16 kind;
    int allowed;
  } kPromoted[4] = {{kEPDKnight, 2}, {kEPDBishop, 2}, {kEPDRook, 2}, {kEPDQueen, 1}};
  for (const auto& promoted : kPromoted) {
    for (int colour = 0; colour < 2; ++colour) {
      const int extra = EPDPieceCounts[colour][promoted.kind] - promoted.allowed;
      if (extra > 0) spare[colour] -= extra;
      if (spare[colour] < 0) return 0;
    }
  }

  if (EPDPieceCounts[0][kEPDKing] != 1 || EPDPieceCounts[1][kEPDKing] != 1) return 0;

  // GeneratePawn reads the square ahead of a pawn without a range test, so no pawn may stand on
  // either end rank.
  for (int file = 0; file < 8; ++file) {
    for (int square : {file, 56 + file}) {
      const int16 code = EPDCurrentBoard[square];
      if (code == kEPDWhitePawn || code == kEPDBlackPawn) return 0;
    }
  }

  const int16 castling = EPDCurrentState.castling;
  const int16* b = EPDCurrentBoard;
  // GenerateCastling goes by the bits and does not look at the corners, so a bit without its king
  // and corner piece is refused here.
  if ((castling & kEPDCastleWK) && (b[4] != kEPDWhiteKing || b[7] != 3)) return 0;
  if ((castling & kEPDCastleWQ) && (b[4] != kEPDWhiteKing || b[0] != 3)) return 0;
  if ((castling & kEPDCastleBK) && (b[60] != kEPDBlackKing || b[63] != 9)) return 0;
  if ((castling & kEPDCastleBQ) && (b[60] != kEPDBlackKing || b[56] != 9)) return 0;

  const int ep = EPDCurrentState.ep_square;
  if (ep != -1) {
    if (EPDCurrentState.color == kEPDWhite) {
      // The range comes first so that ep - 8 and ep + 8 stay on the board. After a black step from
      // 52 to 36, ep is 44: the pawn is on 36, and 44 and 52 are empty.
      if (ep < 40 || ep > 47 || b[ep - 8] != kEPDBlackPawn || b[ep] != kEPDEmpty || b[ep + 8] != kEPDEmpty)
        return 0;
    } else {
      if (ep < 16 || ep > 23 || b[ep + 8] != kEPDWhitePawn || b[ep] != kEPDEmpty || b[ep - 8] != kEPDEmpty)
        return 0;
    }
  }

  // The side that has just moved may not have left its king attacked. This comes last because it
  // needs one king for each side.
  return EPDKitPassiveKingAttacked() ? 0 : 1;
}

}  // namespace tolvak
