// EPD text: the strict decoder of one line, the encoder of one record, and the record line reader.
#include <cctype>
#include <cstring>

#include "epd/kit_pgn.h"
#include "epd/kit_record.h"

namespace tolvak {

namespace {

// Classes of unsigned bytes in the "C" locale: a byte above 127 has none.
inline bool IsSpace(unsigned char c) { return c < 128 && std::isspace(c); }
inline bool IsOpcodeChar(unsigned char c) { return c < 128 && (std::isalpha(c) || std::isdigit(c) || c == '_'); }
inline int Lower(int c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// Compares exactly count letters, so a string's terminator is not among the candidates. The index
// is also the value used by callers: piece kind, colour, file or rank.
int IndexIn(const char* letters, int count, int c) {
  for (int i = 0; i < count; ++i)
    if (EPDCharEqualNoCase(letters[i], c)) return i;
  return -1;
}

char* AppendText(char* text, const char* tail) { return EPDStringAppend(text, tail); }

}  // namespace

// Folds only A to Z, whatever the locale, and takes plain ints, so bytes above 127 compare as
// themselves.
int EPDCharEqualNoCase(int a, int b) { return Lower(a) == Lower(b) ? 1 : 0; }
int EPDIsPieceChar(int c) { return EPDPieceIndex(c) >= 0; }
int EPDPieceIndex(int c) { return IndexIn(EPDPieceLetters, 6, c); }
int EPDIsColorChar(int c) { return EPDColorIndex(c) >= 0; }
int EPDColorIndex(int c) { return IndexIn(EPDColorLetters, 2, c); }
int EPDIsFileChar(int c) { return EPDFileIndex(c) >= 0; }
int EPDFileIndex(int c) { return IndexIn(EPDFileLetters, 8, c); }
int EPDIsRankChar(int c) { return EPDRankIndex(c) >= 0; }
int EPDRankIndex(int c) { return IndexIn(EPDRankDigits, 8, c); }

// Walks the line once with p. Placement, side, castling and en passant are required, and
// operations may follow. The caller owns the record returned; on a syntax error everything built
// so far is released and null returned. Move counters are not a field: a trailing 0 1 is read as
// opcode 0 with operand 1 and refused for want of a semicolon.
EPDRecord* EPDDecode(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  EPDRecord* record = EPDNewRecord();
  // Covers the record and what is already linked to it. An operation or operand still being built
  // must be freed by its own path first.
  auto fail = [&]() -> EPDRecord* {
    EPDReleaseRecord(record);
    return nullptr;
  };
  auto skip_space = [&]() {
    while (*p != '\0' && IsSpace(*p)) ++p;
  };
  // Two squares share a byte, the even one in the low half and the odd one in the high half.
  // Square 5 is the high half of byte 2, and the mask keeps its neighbour, square 4.
  auto set_square = [&](int square, int16 code) {
    unsigned char& byte = record->packed_board[square / 2];
    if (square & 1)
      byte = static_cast<unsigned char>((byte & 0x0F) | (code << 4));
    else
      byte = static_cast<unsigned char>((byte & 0xF0) | code);
  };

  // Placement.
  skip_space();
  if (*p == '\0') return fail();
  // Text starts at the eighth rank while square 0 is a1, so the rank counts down from 7.
  int rank = 7;
  int count = 0;
  while (*p != '\0' && !IsSpace(*p)) {
    const unsigned char c = *p++;
    if (c == '/') {
      // A slash is accepted only after a full rank and never below the first, which keeps the
      // square index from going negative.
      if (count != 8 || rank == 0) return fail();
      --rank;
      count = 0;
    } else if (c >= '1' && c <= '8') {
      const int run = c - '0';
      // Checked before writing, so a rank cannot spill into the next. In 5p3 the count reaches 6,
      // and 6 + 3 = 9 is refused.
      if (count + run > 8) return fail();
      for (int i = 0; i < run; ++i) set_square(rank * 8 + count++, kEPDEmpty);
    } else if (EPDIsPieceChar(c)) {
      if (count == 8) return fail();
      const int16 colour = std::isupper(c) ? kEPDWhite : kEPDBlack;
      set_square(rank * 8 + count++, EPDCodeOf[colour][EPDPieceIndex(c)]);
    } else {
      return fail();
    }
  }
  // All eight ranks must be complete, and the text must go on, since the side to move is still
  // due.
  if (count != 8 || rank != 0 || *p == '\0') return fail();

  // Side to move.
  skip_space();
  if (*p == '\0' || !EPDIsColorChar(*p)) return fail();
  record->active_color = static_cast<int16>(EPDColorIndex(*p++));
  if (*p == '\0' || !IsSpace(*p)) return fail();

  // Castling.
  skip_space();
  if (*p == '\0') return fail();
  if (*p == '-') {
    ++p;
  } else {
    constexpr struct {
      char letter;
      int16 bit;
    } kRights[4] = {{'K', kEPDCastleWK}, {'Q', kEPDCastleWQ}, {'k', kEPDCastleBK}, {'q', kEPDCastleBQ}};
    // One pass in fixed order takes each letter at most once. Kq is accepted; in qK the q matches
    // last, the K is left over, and the space test below refuses it.
    for (const auto& right : kRights) {
      if (*p == static_cast<unsigned char>(right.letter)) {
        record->castling |= right.bit;
        ++p;
        if (*p == '\0') return fail();
      }
    }
  }
  if (*p == '\0' || !IsSpace(*p)) return fail();

  // En passant.
  skip_space();
  if (*p == '\0') return fail();
  if (*p == '-') {
    record->ep_square = -1;
    ++p;
  } else if (EPDIsFileChar(*p)) {
    const int file = EPDFileIndex(*p++);
    // If the text ends after the file letter, the terminator is no rank digit, so this test also
    // stops p from running past the end.
    if (!EPDIsRankChar(*p)) return fail();
    // Any square is accepted here, with no check of its rank against the side to move: e3 gives 2
    // * 8 + 4 = 20.
    record->ep_square = static_cast<int16>(EPDRankIndex(*p++) * 8 + file);
  } else {
    return fail();
  }
  // The text may end here, as a record without operations is complete.
  if (*p != '\0' && !IsSpace(*p)) return fail();

  // Operations.
  for (;;) {
    skip_space();
    if (*p == '\0') break;
    EPDOperation* op = EPDNewOperation();
    // The operation joins the record only after its semicolon, so until then releasing the record
    // would not free it.
    auto fail_op = [&]() -> EPDRecord* {
      EPDFreeOperation(op);
      return fail();
    };
    const unsigned char* start = p;
    while (*p != '\0' && IsOpcodeChar(*p)) ++p;
    // An empty opcode is refused, which also catches a stray semicolon.
    if (p == start) return fail_op();
    op->opcode = static_cast<char*>(EPDMemoryGrab(static_cast<std::size_t>(p - start) + 1));
    std::memcpy(op->opcode, start, static_cast<std::size_t>(p - start));
    op->opcode[p - start] = '\0';
    skip_space();
    if (*p == '\0') return fail_op();
    // An operation may have no operands. At the top of each round p is on neither a space nor the
    // terminator, so a plain operand has at least one character and the loop always advances.
    while (*p != ';') {
      EPDOperand* operand = EPDNewOperand();
      const unsigned char* from;
      if (*p == '"') {
        // Spaces and semicolons are ordinary text between quotes. There is no escape, so the next
        // quote ends the operand.
        from = ++p;
        while (*p != '\0' && *p != '"') ++p;
        if (*p == '\0') {
          EPDFreeOperand(operand);
          return fail_op();
        }
        operand->type = kEPDOperandQuoted;
      } else {
        from = p;
        while (*p != '\0' && !IsSpace(*p) && *p != ';') ++p;
        if (*p == '\0') {
          EPDFreeOperand(operand);
          return fail_op();
        }
        operand->type = kEPDOperandPlain;
      }
      const std::size_t length = static_cast<std::size_t>(p - from);
      operand->text = static_cast<char*>(EPDMemoryGrab(length + 1));
      std::memcpy(operand->text, from, length);
      operand->text[length] = '\0';
      // A plain operand leaves p on the space or semicolon that ended it, which the loop still has
      // to see.
      if (operand->type == kEPDOperandQuoted) ++p;  // the closing quote
      EPDAppendOperand(op, operand);
      skip_space();
      if (*p == '\0') return fail_op();
    }
    EPDAppendOperation(record, op);
    ++p;
  }

  EPDNormalize(record);
  return record;
}

// Normalises the caller's own record before writing, which is why the parameter is not const. The
// text returned belongs to the caller.
char* EPDEncode(EPDRecord* record) {
  EPDNormalize(record);
  // The longest header needs 64 pieces, 7 slashes, 4 spaces at most, 1 side letter, 4 castling
  // letters, 2 for the en passant square and a terminator, which fits.
  char position[96];
  int n = 0;
  for (int rank = 7; rank >= 0; --rank) {
    int pending = 0;
    for (int file = 0; file < 8; ++file) {
      const int square = rank * 8 + file;
      const unsigned char byte = record->packed_board[square / 2];
      const int16 code = static_cast<int16>((square & 1) ? byte >> 4 : byte & 0x0F);
      if (code == kEPDEmpty) {
        // Empty squares are held back and written as one digit before the next piece or at the end
        // of the rank: a lone white pawn on the e-file gives 4P3.
        ++pending;
        continue;
      }
      if (pending != 0) position[n++] = static_cast<char>('0' + pending);
      pending = 0;
      const char letter = EPDPieceLetters[EPDKindOfCode[code]];
      position[n++] = EPDColorOfCode[code] == kEPDWhite ? letter : static_cast<char>(Lower(letter));
    }
    if (pending != 0) position[n++] = static_cast<char>('0' + pending);
    if (rank != 0) position[n++] = '/';
  }
  position[n++] = ' ';
  // A record whose side was never set is written as White to move, so its text still decodes.
  position[n++] = EPDColorLetters[record->active_color == kEPDBlack ? 1 : 0];
  position[n++] = ' ';
  if (record->castling == 0) {
    position[n++] = '-';
  } else {
    if (record->castling & kEPDCastleWK) position[n++] = 'K';
    if (record->castling & kEPDCastleWQ) position[n++] = 'Q';
    if (record->castling & kEPDCastleBK) position[n++] = 'k';
    if (record->castling & kEPDCastleBQ) position[n++] = 'q';
  }
  position[n++] = ' ';
  // A value off the board means no en passant square. 20 becomes file 4 and rank index 2, written
  // e3.
  if (record->ep_square < 0 || record->ep_square > 63) {
    position[n++] = '-';
  } else {
    position[n++] = EPDFileLetters[record->ep_square % 8];
    position[n++] = EPDRankDigits[record->ep_square / 8];
  }
  position[n] = '\0';

  char* text = EPDStringDuplicate(position);
  for (const EPDOperation* op = record->op_head; op != nullptr; op = op->next) {
    text = AppendText(text, " ");
    text = AppendText(text, op->opcode != nullptr ? op->opcode : "");
    for (const EPDOperand* operand = op->operand_head; operand != nullptr; operand = operand->next) {
      text = AppendText(text, " ");
      switch (operand->type) {
        case kEPDOperandQuoted:
          text = AppendText(text, "\"");
          text = AppendText(text, operand->text != nullptr ? operand->text : "");
          text = AppendText(text, "\"");
          break;
        case kEPDOperandPlain:
          text = AppendText(text, operand->text != nullptr ? operand->text : "");
          break;
        // An operand whose type was never set has no written form.
        default:
          EPDSwitchFault("EPDEncode");
      }
    }
    text = AppendText(text, ";");
  }
  return text;
}

// Goes through a temporary record, so a bare position is spelled exactly as a record without
// operations.
char* EPDEncodePosition(const int16* board, int16 colour, int16 castling, int16 ep_square) {
  EPDRecord* record = EPDRecordFromPosition(board, colour, castling, ep_square);
  char* text = EPDEncode(record);
  EPDReleaseRecord(record);
  return text;
}

char* EPDCurrentPositionString() {
  return EPDEncodePosition(EPDCurrentBoard, EPDCurrentState.color, EPDCurrentState.castling,
                           EPDCurrentState.ep_square);
}

// The buffer takes 4,094 bytes and the terminator. The file is left at the start of the next line
// even after kTooLong, so the caller can go on reading. A failed first read gives kEnd with an
// empty line.
EPDLineStatus EPDReadRecordLine(std::FILE* file, std::string& line) {
  char buffer[kEPDLineBufferSize];
  line.clear();
  if (std::fgets(buffer, sizeof(buffer), file) == nullptr) return EPDLineStatus::kEnd;
  line = buffer;
  if (!line.empty() && line.back() == '\n') return EPDLineStatus::kLine;
  if (line.size() < sizeof(buffer) - 1) return EPDLineStatus::kLine;  // last line without a newline
  // The buffer is full. Only its newline missing: the line is whole.
  int c = std::fgetc(file);
  if (c == EOF) return EPDLineStatus::kLine;
  // A line of exactly 4,094 bytes fills the buffer and leaves its newline unread. It is consumed
  // here, or the next call would report an extra empty line.
  if (c == '\n') {
    line.push_back('\n');
    return EPDLineStatus::kLine;
  }
  // The line goes on: read to its end, then refuse it whole.
  while (c != EOF && c != '\n') c = std::fgetc(file);
  line.clear();
  return EPDLineStatus::kTooLong;
}

}  // namespace tolvak
