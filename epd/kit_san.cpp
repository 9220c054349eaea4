// SAN of the kit's moves, written from the move's own fields and flags (never from the board), and read
// back by trying the encoder's variants against the current list.
#include <cstring>

#include "epd/kit_san.h"

namespace tolvak {

namespace {

// An en passant capture lands on an empty square, so its captured field can be kEPDEmpty and only
// the special code reveals it.
inline bool IsCapture(const EPDMove* move) {
  return move->captured != kEPDEmpty || move->special == kEPDSpecialEnPassant;
}

// Called only for promotion specials, since EPDPromotionKind is indexed by the special code. Forms
// 0 to 3 write =Q, Q, /Q and (Q) for a queen.
inline void EncodePromotion(const EPDMove* move, int form) {
  const char letter = EPDPieceLetters[EPDPromotionKind[move->special]];
  switch (form) {
    case 0: EPDSANEncodeChar('='); EPDSANEncodeChar(letter); break;
    case 1: EPDSANEncodeChar(letter); break;
    case 2: EPDSANEncodeChar('/'); EPDSANEncodeChar(letter); break;
    case 3: EPDSANEncodeChar('('); EPDSANEncodeChar(letter); EPDSANEncodeChar(')'); break;
    default: break;
  }
}

}  // namespace

// The last of the 16 bytes is kept for the terminator, so at most 15 visible characters fit. A
// further visible character is a fatal error, not a silent cut.
void EPDSANEncodeChar(char ch) {
  if (EPDSANLength < kEPDSANSize - 1) {
    EPDSANBuffer[EPDSANLength++] = ch;
  } else if (EPDSANLength == kEPDSANSize - 1 && ch == '\0') {
    EPDSANBuffer[EPDSANLength] = ch;
  } else {
    EPDFatalError("EPDSANEncodeChar: overflow");
  }
}

void EPDSANEncodeFile(int square) { EPDSANEncodeChar(EPDFileLetters[square & 7]); }
void EPDSANEncodeRank(int square) { EPDSANEncodeChar(EPDRankDigits[square >> 3]); }
void EPDSANEncodeSquare(int square) {
  EPDSANEncodeFile(square);
  EPDSANEncodeRank(square);
}
void EPDSANEncodeStr(const char* text) {
  while (*text != '\0') EPDSANEncodeChar(*text++);
}

void EPDSANEncodeCapture(int value) {
  switch (value) {
    case 0: EPDSANEncodeChar('x'); break;
    case 2: EPDSANEncodeChar(':'); break;
    case 3: EPDSANEncodeChar('*'); break;
    case 4: EPDSANEncodeChar('-'); break;
    default: break;
  }
}

// Builds the text in the shared EPDSANBuffer and copies all 16 bytes out, so the caller's buffer
// must hold kEPDSANSize and calls must not overlap. The options select: 0 capture mark, 1 lower
// case, 2 check mark, 3 castling form, 4 promotion form, 5 file-only target of a pawn capture, 6
// mate mark, 7 the ep suffix, 8 stalemate mark, 9 dash in quiet moves, 10 and 11 extra origin file
// and rank.
void EPDSANEncodeAux(const EPDMove* move, char* text, const EPDSANOptions options) {
  // The previous call left the length at 16 after padding, and without this reset the first
  // character would be fatal.
  EPDSANLength = 0;
  if (move->flags & kEPDFlagIllegal) EPDSANEncodeChar('*');

  const int16 kind = EPDKindOfCode[move->moving & 15];
  const bool capture = IsCapture(move);
  const bool need_file = move->flags & kEPDFlagNeedFile;
  const bool need_rank = move->flags & kEPDFlagNeedRank;
  const int16 special = move->special;
  auto capture_or_dash = [&]() {
    if (capture)
      EPDSANEncodeCapture(options[0]);
    else if (options[9] == 1)
      EPDSANEncodeChar('-');
  };

  if (kind >= kEPDKnight && kind <= kEPDQueen && special >= 0 && special <= 7) {
    EPDSANEncodeChar(EPDPieceLetters[kind]);
    // Value 1 writes the origin file in any case, value 2 only beside a required rank. A rook move
    // that needs its rank, R1e2 from a1, becomes Ra1e2 under value 2.
    if (need_file || options[10] == 1 || (options[10] == 2 && need_rank)) EPDSANEncodeFile(move->from);
    if (need_rank || options[11] == 1 || (options[11] == 2 && need_file)) EPDSANEncodeRank(move->from);
    capture_or_dash();
    EPDSANEncodeSquare(move->to);
  } else if (kind == kEPDKing && (special == kEPDSpecialCastleKing || special == kEPDSpecialCastleQueen)) {
    const bool king_side = special == kEPDSpecialCastleKing;
    switch (options[3]) {
      case 0: EPDSANEncodeStr(king_side ? "O-O" : "O-O-O"); break;
      case 1: EPDSANEncodeStr(king_side ? "0-0" : "0-0-0"); break;
      case 2: EPDSANEncodeStr(king_side ? "OO" : "OOO"); break;
      case 3: EPDSANEncodeStr(king_side ? "00" : "000"); break;
      // Form 4 spells castling as an ordinary king move, Kg1 or, with options 9, 10 and 11 at 1,
      // Ke1-g1.
      case 4:
        EPDSANEncodeChar('K');
        if (options[10] == 1) EPDSANEncodeFile(move->from);
        if (options[11] == 1) EPDSANEncodeRank(move->from);
        if (options[9] == 1) EPDSANEncodeChar('-');
        EPDSANEncodeSquare(move->to);
        break;
      default: break;
    }
  } else if (kind == kEPDKing && special >= 0 && special <= 7) {
    EPDSANEncodeChar('K');
    if (options[10] == 1) EPDSANEncodeFile(move->from);
    if (options[11] == 1) EPDSANEncodeRank(move->from);
    capture_or_dash();
    EPDSANEncodeSquare(move->to);
  } else if (kind == kEPDPawn && special == kEPDSpecialEnPassant) {
    EPDSANEncodeFile(move->from);
    if (options[11] == 1) EPDSANEncodeRank(move->from);
    EPDSANEncodeCapture(options[0]);
    // With option 5 the target loses its rank, so exd6 is written exd.
    if (options[5] == 1)
      EPDSANEncodeFile(move->to);
    else
      EPDSANEncodeSquare(move->to);
    if (options[7] == 1) EPDSANEncodeStr("ep");
  } else if (kind == kEPDPawn && (special == kEPDSpecialNone ||
                                  (special >= kEPDSpecialPromoteKnight && special <= kEPDSpecialPromoteQueen))) {
    EPDSANEncodeFile(move->from);
    if (options[11] == 1) EPDSANEncodeRank(move->from);
    if (capture) {
      EPDSANEncodeCapture(options[0]);
      if (options[5] == 1)
        EPDSANEncodeFile(move->to);
      else
        EPDSANEncodeSquare(move->to);
    } else {
      // The origin file is already out, so a plain push adds just the target rank: e, then 4. With
      // options 9, 10 and 11 all at 1 the same push from e2 grows to e2-e4.
      if (options[9] == 1) EPDSANEncodeChar('-');
      if (options[10] == 1) EPDSANEncodeFile(move->to);
      EPDSANEncodeRank(move->to);
    }
    if (special != kEPDSpecialNone) EncodePromotion(move, options[4]);
  }

  // Mate replaces the check mark, so a mating move gets its suffix from option 6 alone. Value 1 of
  // option 2 or 6 writes no mark.
  const bool mate = move->flags & kEPDFlagMate;
  if ((move->flags & kEPDFlagCheck) && !mate) {
    if (options[2] == 0) EPDSANEncodeChar('+');
    if (options[2] == 2) EPDSANEncodeStr("ch");
  }
  if (mate) {
    switch (options[6]) {
      case 0: EPDSANEncodeChar('#'); break;
      case 2: EPDSANEncodeChar('+'); break;
      case 3: EPDSANEncodeStr("++"); break;
      default: break;
    }
  }
  if ((move->flags & kEPDFlagStalemate) && options[8] == 1) EPDSANEncodeChar('=');

  // Lowering must come after every piece letter, castling O and promotion letter is in the buffer,
  // and before the padding stretches the length to 16.
  if (options[1] == 1) {
    for (int i = 0; i < EPDSANLength; ++i) {
      char& c = EPDSANBuffer[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }

  while (EPDSANLength < kEPDSANSize) EPDSANBuffer[EPDSANLength++] = '\0';
  // The zero padding terminates the text and overwrites leftovers of a longer earlier move, so the
  // whole block can be copied.
  std::memcpy(text, EPDSANBuffer, kEPDSANSize);
}

// All options at zero give the canonical spelling: x for captures, O-O, =Q, + and #.
void EPDSANEncode(const EPDMove* move, char* text) {
  const EPDSANOptions canonical = {};
  EPDSANEncodeAux(move, text, canonical);
}

// Limits are exclusive, so a limit of 1 pins an option at 0. With limits 2, 1, 3 for the first
// three options, 0,0,0 steps to 1,0,0 and then to 0,0,1. When it returns 1 the vector is back at
// all zeros.
int EPDSANOptionStep(EPDSANOptions options, const EPDSANOptions limits) {
  for (int i = 0; i < kEPDSANOptionCount; ++i) {
    if (++options[i] < limits[i]) return 0;
    options[i] = 0;
  }
  return 1;
}

EPDMove* EPDSANDecode(const char* text) { return EPDSANDecodeFlex(text); }

// Returns a pointer into the current list, not a copy, or null when nothing matches. The canonical
// spelling is tried first over the whole list, so bxc3 finds a pawn capture before lower-cased
// Bxc3 could match a bishop.
EPDMove* EPDSANDecodeFlex(const char* text) {
  EPDSANOptions limits;
  // An option opens up only if some move in the list can show its effect, because the limits
  // multiply. Captures, quiet moves, pawns and moves needing neither file nor rank already give
  // 5*2*2*2*3*3 = 360 combinations, each encoding the whole list until a match.
  for (auto& limit : limits) limit = 1;
  EPDMove* list = EPDCurrentList.base;
  const int count = EPDCurrentList.count;
  for (int i = 0; i < count; ++i) {
    const EPDMove& m = list[i];
    const int16 kind = EPDKindOfCode[m.moving & 15];
    if (IsCapture(&m)) limits[0] = 5;
    limits[1] = 2;
    if (m.flags & kEPDFlagCheck) limits[2] = 3;
    if (m.special == kEPDSpecialCastleKing || m.special == kEPDSpecialCastleQueen) limits[3] = 5;
    if (m.special >= kEPDSpecialPromoteKnight && m.special <= kEPDSpecialPromoteQueen) limits[4] = 4;
    if (kind == kEPDPawn) limits[5] = 2;
    if (m.flags & kEPDFlagMate) limits[6] = 4;
    if (m.special == kEPDSpecialEnPassant) limits[7] = 2;
    if (m.flags & kEPDFlagStalemate) limits[8] = 2;
    if (!IsCapture(&m)) limits[9] = 2;
    if (!(m.flags & kEPDFlagNeedFile)) limits[10] = 3;
    if (!(m.flags & kEPDFlagNeedRank)) limits[11] = 3;
  }

  // One byte longer than an encoding and zeroed, so it stays terminated even when 16 characters
  // are copied before the length test below.
  char lowered[kEPDSANSize + 1] = {};
  for (int i = 0; i < kEPDSANSize && text[i] != '\0'; ++i)
    lowered[i] = (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
  // A text of 16 characters or more never matches: no encoding is that long.
  if (std::strlen(text) >= kEPDSANSize) return nullptr;

  EPDSANOptions options = {};
  char encoded[kEPDSANSize];
  do {
    // Option 1 lowers the encoding, so the text must be lowered too. With option 1 at 0 the case
    // has to match exactly.
    const char* target = options[1] == 1 ? lowered : text;
    for (int i = 0; i < count; ++i) {
      EPDSANEncodeAux(list + i, encoded, options);
      if (std::strcmp(encoded, target) == 0) return list + i;
    }
  } while (!EPDSANOptionStep(options, limits));
  return nullptr;
}

// A bubble sort on the canonical texts, in byte order, so piece moves with capital letters come
// before pawn moves. It reorders the list in place: a pointer or index taken earlier may then name
// another move.
void EPDSortMovesBySAN() {
  const int count = EPDCurrentList.count;
  if (count < 2) return;
  char* texts = static_cast<char*>(EPDMemoryGrab(static_cast<std::size_t>(count) * kEPDSANSize));
  EPDMove* list = EPDCurrentList.base;
  // Each move is encoded once up front, and from then on its text travels with it through the
  // exchanges.
  for (int i = 0; i < count; ++i) EPDSANEncode(list + i, texts + i * kEPDSANSize);
  for (int pass = 0; pass < count - 1; ++pass) {
    bool exchanged = false;
    // After each pass the largest remaining text sits at the end, so the range shrinks. With 5
    // moves, j runs to 3 in the first pass and to 2 in the second.
    for (int j = 0; j <= count - 2 - pass; ++j) {
      char* a = texts + j * kEPDSANSize;
      char* b = a + kEPDSANSize;
      // Only a strictly greater text is exchanged, so moves with equal texts keep their order.
      if (std::strcmp(a, b) > 0) {
        char swap[kEPDSANSize];
        std::memcpy(swap, a, kEPDSANSize);
        std::memcpy(a, b, kEPDSANSize);
        std::memcpy(b, swap, kEPDSANSize);
        EPDMove move = list[j];
        list[j] = list[j + 1];
        list[j + 1] = move;
        exchanged = true;
      }
    }
    if (!exchanged) break;
  }
  EPDMemoryRelease(texts);
}

}  // namespace tolvak
