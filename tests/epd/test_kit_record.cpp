// EPD records: the list operations and normalisation, the strict text decoder as an accept/reject table
// with the normalised text of every accepted line, round trips over the shared EPD files, and the record
// line reader.
#include <unistd.h>

#include <cstdio>

#include "epd_test_support.h"

namespace tolvak {
namespace {

using namespace epdtest;

using KitRecord = KitTest;

// The text belongs to the kit's allocator, so it is copied into a std::string first and then given
// back through EPDMemoryRelease; the copy outlives the buffer.
std::string Encode(EPDRecord* record) {
  char* text = EPDEncode(record);
  std::string out = text;
  EPDMemoryRelease(text);
  return out;
}

// Decodes and encodes; "" when the line does not decode.
std::string Normalised(const std::string& line) {
  // A refused line gives nullptr, and the early return keeps that null away from EPDEncode and
  // EPDReleaseRecord. The "" is unambiguous, since an encoded record holds at least its four
  // fields.
  EPDRecord* record = EPDDecode(line.c_str());
  if (record == nullptr) return "";
  std::string out = Encode(record);
  EPDReleaseRecord(record);
  return out;
}

// Each opcode is followed by a blank, the last one too, so expected strings end in a space. The
// walk uses only head and next; the prev links and op_tail need checks of their own.
std::string Opcodes(const EPDRecord* record) {
  std::string out;
  for (const EPDOperation* op = record->op_head; op != nullptr; op = op->next) out += std::string(op->opcode) + " ";
  return out;
}

// Quoted and plain operands print alike here, so a test that cares about the type reads it
// directly. An operand whose text is null must not get this far, because std::string cannot be
// built from a null pointer.
std::string Operands(const EPDOperation* op) {
  std::string out;
  for (const EPDOperand* operand = op->operand_head; operand != nullptr; operand = operand->next)
    out += std::string(operand->text) + " ";
  return out;
}

// The operands come out plain and in the order given. The caller owns the result until
// EPDAppendOperation hands it to a record, which then frees it with the rest; an operation kept
// out of a record needs EPDFreeOperation.
EPDOperation* Op(const char* opcode, std::initializer_list<const char*> operands) {
  EPDOperation* op = EPDNewOperationNamed(opcode);
  for (const char* text : operands) EPDAppendOperand(op, EPDNewStringOperand(text));
  return op;
}

TEST_F(KitRecord, NewRecordAndPackedBoard) {
  EPDRecord* record = EPDNewRecord();
  // 0xCC is 12 in both halves of the byte, one half for each of two squares.
  for (unsigned char byte : record->packed_board) EXPECT_EQ(byte, 0xCC);
  // Neither side is set yet: a decoded "b" gives 1, and 2 is outside the pair of colours. In the
  // same way -1 is no square.
  EXPECT_EQ(record->active_color, 2);
  EXPECT_EQ(record->castling, 0);
  EXPECT_EQ(record->ep_square, -1);
  EXPECT_EQ(EPDCountOperations(record), 0);
  EPDReleaseRecord(record);

  // The pointer is reused, so the first record has to be released before this line. Byte n holds
  // files 2n and 2n+1 of the first rank, so e1, file 4 counted from 0, is the low half of byte 2.
  record = EPDRecordFromCurrent();
  EXPECT_EQ(record->packed_board[0], 0x13);  // a1 white rook (3) low, b1 white knight (1) high
  EXPECT_EQ(record->packed_board[2], 0x25);  // e1 king (5) low, f1 bishop (2) high
  EPDReleaseRecord(record);
}

TEST_F(KitRecord, NormaliseOrdersOperationsStably) {
  EPDRecord* record = EPDRecordFromCurrent();
  // The six operations go in out of order, with bm twice, so the result shows both the sort by
  // opcode and that equal opcodes keep their order. pv is a line of play, so its operands must
  // stay as given, whereas the moves of bm are a set and get sorted.
  EPDAppendOperation(record, Op("pv", {"e4", "e5", "Nf3"}));
  EPDAppendOperation(record, Op("bm", {"Nf3", "e4", "Bb5"}));
  EPDAppendOperation(record, Op("acd", {"3"}));
  EPDAppendOperation(record, Op("am", {"d4"}));
  EPDAppendOperation(record, Op("bm", {"d4", "c4"}));
  EPDAppendOperation(record, Op("id", {"x"}));
  EPDNormalize(record);
  EXPECT_EQ(Opcodes(record), "acd am bm bm id pv ");
  // The lookup returns the first operation with the opcode, which is what makes bm->next the
  // second one. Operands sort by character code, capitals before small letters, hence Bb5, Nf3,
  // e4.
  const EPDOperation* bm = EPDLocateOperationByIndex(record, kEPDOpBm);
  EXPECT_EQ(Operands(bm), "Bb5 Nf3 e4 ");
  EXPECT_EQ(Operands(bm->next), "c4 d4 ");  // the second bm stays second, sorted on its own
  EXPECT_EQ(Operands(EPDLocateOperationByIndex(record, kEPDOpPv)), "e4 e5 Nf3 ");
  // Sorting relinks the list, and Opcodes follows only the next pointers. These two checks cover
  // the back links and both ends.
  EXPECT_EQ(record->op_tail->prev->next, record->op_tail);
  EXPECT_EQ(record->op_head->prev, nullptr);
  EPDReleaseRecord(record);
}

TEST_F(KitRecord, ReplaceAndPurge) {
  EPDRecord* record = EPDRecordFromCurrent();
  // Adding by index removes the first operation with that opcode, if there is one, and appends the
  // new one at the tail. On a record without operations it simply appends.
  EPDAddIntegerOperation(record, kEPDOpAcd, 12);
  EXPECT_EQ(Opcodes(record), "acd ");
  EXPECT_EQ(Operands(record->op_head), "12 ");
  EXPECT_EQ(record->op_head->operand_head->type, kEPDOperandPlain);
  EPDAppendOperation(record, Op("id", {"a"}));
  // The list was acd 12, id. The old acd goes and the new one lands at the end, giving id, acd -5,
  // so a replaced operation does not keep its place.
  EPDAddIntegerOperation(record, kEPDOpAcd, -5);
  EXPECT_EQ(Opcodes(record), "id acd ");
  EXPECT_EQ(Operands(record->op_tail), "-5 ");
  // Appending does not replace, so the list now holds id, acd -5, acd 7. The next call drops the
  // -5 and leaves id, acd 7, acd 9.
  EPDAppendOperation(record, Op("acd", {"7"}));
  EPDAddIntegerOperation(record, kEPDOpAcd, 9);  // replaces the first of two
  EXPECT_EQ(Opcodes(record), "id acd acd ");
  EXPECT_EQ(Operands(record->op_head->next), "7 ");
  EXPECT_EQ(Operands(record->op_tail), "9 ");
  // The string form follows the same rule: id leaves the head and returns at the tail. Its text
  // holds a blank but is written without quotes, as the encoded record below shows.
  EPDSetStringOperation(record, kEPDOpId, "b c");
  EXPECT_EQ(Opcodes(record), "acd acd id ");
  // A purge takes one operation, the first match. With acd 7 and acd 9 in the list the 7 goes, and
  // the encoded text below confirms that the 9 survived.
  EPDPurgeOperationByIndex(record, kEPDOpAcd);
  EXPECT_EQ(Opcodes(record), "acd id ");
  EPDPurgeOperationByIndex(record, kEPDOpPv);  // absent: nothing
  EXPECT_EQ(EPDCountOperations(record), 2);
  EXPECT_EQ(Encode(record), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - acd 9; id b c;");
  EPDReleaseRecord(record);
}

TEST_F(KitRecord, IntegerOperandsAreSixtyFourBit) {
  // A perft 6 of Kiwipete written as acn; a 32-bit operand wrote -558221907.
  EPDRecord* record = EPDRecordFromCurrent();
  // The value is above 4,294,967,295, so it fits neither a signed nor an unsigned 32-bit integer.
  // It has to stay 64 bits wide from the argument through to the printed digits.
  EPDAddIntegerOperation(record, kEPDOpAcn, 8'031'647'685LL);
  EXPECT_EQ(Encode(record), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - acn 8031647685;");
  EPDReleaseRecord(record);
}

TEST_F(KitRecord, OperandsAndCopies) {
  EPDOperation* op = Op("bm", {"E4", "d4"});
  // Operand lookup is case-sensitive: the list holds "E4", so "e4" finds nothing.
  EXPECT_EQ(EPDLocateOperand(op, "e4"), nullptr);
  EXPECT_NE(EPDLocateOperand(op, "E4"), nullptr);
  // Only the first operand becomes quoted and the second stays plain, so the copy must carry each
  // operand's own type and not one type for all.
  op->operand_head->type = kEPDOperandQuoted;
  EPDOperation* copy = EPDCopyOperation(op);
  EXPECT_STREQ(copy->opcode, "bm");
  EXPECT_EQ(EPDCountOperands(copy), 2);
  EXPECT_EQ(copy->operand_head->type, kEPDOperandQuoted);
  EXPECT_EQ(copy->operand_tail->type, kEPDOperandPlain);
  // This compares pointers, not characters. The copy needs its own text buffers, because both
  // operations are freed separately below.
  EXPECT_NE(copy->operand_head->text, op->operand_head->text);
  EPDOperation* noop = EPDNewOperationNamed("noop");
  EPDOperation* empty = EPDCopyOperation(noop);
  // The source is freed before the copy is read, so a copy that still leaned on it would show
  // here. The copy of an operation without operands is an empty operation, not null.
  EPDFreeOperation(noop);
  EXPECT_EQ(EPDCountOperands(empty), 0);
  // Setting null drops the text and leaves the operand in its list; freeing such an operand along
  // with its operation must work too.
  EPDSetOperandString(copy->operand_head, nullptr);
  EXPECT_EQ(copy->operand_head->text, nullptr);
  EPDOperand* middle = EPDNewStringOperand("m");
  EPDAppendOperand(op, middle);
  EPDAppendOperand(op, EPDNewStringOperand("z"));
  // Unlinking joins the neighbours, E4 d4 z, but frees nothing. The operand belongs to the caller
  // again, hence the separate EPDFreeOperand.
  EPDUnlinkOperand(op, middle);
  EXPECT_EQ(Operands(op), "E4 d4 z ");
  EXPECT_EQ(op->operand_tail->prev->next, op->operand_tail);
  EPDFreeOperand(middle);
  EPDFreeOperation(op);
  EPDFreeOperation(copy);
  EPDFreeOperation(empty);
  // The release functions and EPDClearOperations take null and do nothing, so cleanup code can
  // call them without a test of its own.
  EPDFreeOperation(nullptr);
  EPDFreeOperand(nullptr);
  EPDReleaseRecord(nullptr);
  EPDClearOperations(nullptr);
  EXPECT_STREQ(EPDOpcodeName(kEPDOpPtp), "ptp");
}

TEST_F(KitRecord, EncodingAnUnsetOperandIsFatal) {
  EPDRecord* record = EPDRecordFromCurrent();
  EPDOperation* op = EPDNewOperationNamed("c0");
  // The new operand has been given neither a type nor a text, so the encoder's switch on the type
  // finds no case for it.
  EPDAppendOperand(op, EPDNewOperand());
  EPDAppendOperation(record, op);
  // The statement runs in a child process, which is the one that exits with code 1. The parent's
  // record is untouched and still has to be released. The anchored pattern allows no other output
  // on stderr.
  EXPECT_EXIT(EPDEncode(record), ::testing::ExitedWithCode(1),
              "^Switch fault detected\\.\nEPD Fatal error: EPDEncode\\.\n$");
  EPDReleaseRecord(record);
}

// Each line and its normalised text; "" for a line that does not decode.
TEST_F(KitRecord, DecoderAcceptsAndRefuses) {
  // This text is already normalised, so it serves both as input and as the expected output of the
  // line ending and blank variants.
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  const std::string kings = "4k3/8/8/8/8/8/8/4K3 w - -";
  struct Case {
    std::string line;
    std::string text;
  };
  // Accepted lines come first, then the refused ones. Adjacent blank counts merge, so "44" comes
  // back as 8, and a capital side letter or en passant file is lowered. Castling letters must keep
  // the order KQkq: "Qk" passes, "QK" and "kqKQ" do not. The en passant field is checked as a
  // square only, so a1 passes and i3 or e9 fails. A quote opens a quoted operand only at its
  // start, so ab"c is plain text.
  const Case cases[] = {
      {start, start},
      {start + "\n", start},
      {start + "\r\n", start},
      {" \t" + start + " \t\v\f", start},
      {"rnbqkbnr/pppppppp/44/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", start},
      {"4k3/8/8/8/8/8/8/4K3 W - E3", "4k3/8/8/8/8/8/8/4K3 w - e3"},
      {"4k3/8/8/8/8/8/8/4K3 B kq -", "4k3/8/8/8/8/8/8/4K3 b kq -"},
      {"4k3/8/8/8/8/8/8/4K3 w Qk a1", "4k3/8/8/8/8/8/8/4K3 w Qk a1"},
      {kings + " id \"x\";bm Kd2;acd 3;", kings + " acd 3; bm Kd2; id \"x\";"},
      {kings + " c0 \"a; b\";", kings + " c0 \"a; b\";"},
      {kings + "   pv  Kd2   Ke7  ;  ", kings + " pv Kd2 Ke7;"},
      {kings + " 123 x;", kings + " 123 x;"},
      {kings + " noop;", kings + " noop;"},
      {kings + " c1 \"\";", kings + " c1 \"\";"},
      {kings + " id \"a\"\"b\";", kings + " id \"a\" \"b\";"},
      {kings + " c2 ab\"c;", kings + " c2 ab\"c;"},
      {kings + " c3 \xE9t\xE9;", kings + " c3 \xE9t\xE9;"},
      {kings + " bm e4 Nf3 Bb5; am d4 Bc4;", kings + " am Bc4 d4; bm Bb5 Nf3 e4;"},
      {kings + " hmvc 3; fmvn 40;", kings + " fmvn 40; hmvc 3;"},
      {kings + " bm Kd2; bm Kf2;", kings + " bm Kd2; bm Kf2;"},
      {"", ""},
      {"   ", ""},
      {"\n", ""},
      {start + " 0 1", ""},                                        // six-field FEN
      {"4k3/8/8/8/8/8/4K3 w - -", ""},                              // seven ranks
      {"4k3/8/8/8/8/8/8/8/4K3 w - -", ""},                          // nine ranks
      {"4k3/8/8/8/8/8/44p/4K3 w - -", ""},                          // a rank past h
      {"4k3/8/8/8/8/8/7/4K3 w - -", ""},                            // a short rank
      {"4k3/8/8/8/8/9/8/4K3 w - -", ""},                            // digit 9
      {"4k3/8/8/8/8/08/8/4K3 w - -", ""},                           // digit 0
      {"4k3//8/8/8/8/8/8/4K3 w - -", ""},
      {"4k3/8/8/8/8/8/8/4X3 w - -", ""},
      {"4k3/8/8/8/8/8/8/4K3/ w - -", ""},
      {"4k3/8/8/8/8/8/8/4K3", ""},
      {"4k3/8/8/8/8/8/8/4K3 w- -", ""},                             // no blank after the side
      {"4k3/8/8/8/8/8/8/4K3 x - -", ""},
      {"4k3/8/8/8/8/8/8/4K3 w kqKQ -", ""},
      {"4k3/8/8/8/8/8/8/4K3 w QK -", ""},
      {"4k3/8/8/8/8/8/8/4K3 w K Q -", ""},
      {"4k3/8/8/8/8/8/8/4K3 w -K -", ""},
      {"4k3/8/8/8/8/8/8/4K3 w KQ", ""},
      {"4k3/8/8/8/8/8/8/4K3 w - e", ""},
      {"4k3/8/8/8/8/8/8/4K3 w - e9", ""},
      {"4k3/8/8/8/8/8/8/4K3 w - i3", ""},
      {kings + "bm e4;", ""},
      {"4k3/8/8/8/8/8/8/4K3 w - -bm e4;", ""},
      {kings + " bm e4", ""},                                       // no ';'
      {kings + " bm", ""},
      {kings + " c0 \"abc;", ""},                                   // open quote
      {kings + " ;", ""},
      {kings + " \xE9t 1;", ""},                                    // a byte above 127 is no letter
  };
  // One comparison serves both halves of the table: a refused line yields "", so a bad line that
  // decodes shows up as an unexpected text.
  for (const Case& c : cases) EXPECT_EQ(Normalised(c.line), c.text) << "line: \"" << c.line << "\"";
}

TEST_F(KitRecord, DecodedFieldsAndOperandTypes) {
  // The castling letters "Kq" set one right for each side, so mixed-up bits cannot pass unnoticed,
  // and c0 carries one operand of each type.
  EPDRecord* record = EPDDecode("r3k2r/8/8/8/8/8/8/R3K2R b Kq c3 c0 \"q\" p;");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->active_color, 1);
  EXPECT_EQ(record->castling, kEPDCastleWK | kEPDCastleBQ);
  EXPECT_EQ(record->ep_square, SquareOf("c3"));
  EXPECT_EQ(record->op_head->operand_head->type, kEPDOperandQuoted);
  EXPECT_EQ(record->op_head->operand_tail->type, kEPDOperandPlain);
  // This makes the record the kit's current position. EPDFetchSquare and EPDCurrentPositionString
  // read that position, not the record, so the call must come before them.
  EPDRealize(record);
  // The black rook reads 9, six above the 3 that a white rook has in the packed board.
  EXPECT_EQ(EPDFetchSquare(SquareOf("a8")), 9);
  EXPECT_EQ(EPDFetchSquare(SquareOf("e1")), kEPDWhiteKing);
  EXPECT_EQ(EPDFetchSquare(SquareOf("d4")), kEPDEmpty);
  // The record is released before the position is printed, which shows that the current position
  // does not depend on it. The string has the four fields alone, without the c0 operation.
  EPDReleaseRecord(record);
  char* text = EPDCurrentPositionString();
  EXPECT_STREQ(text, "r3k2r/8/8/8/8/8/8/R3K2R b Kq c3");
  EPDMemoryRelease(text);
}

// Every line of the shared EPD suites: a line that decodes encodes to a text that decodes to itself, with
// the line's own four fields. The standard suites decode line by line; the FEN-style files (clock fields,
// trailing text without ';') do not, as the grammar says.
TEST_F(KitRecord, RoundTripsOverSharedFiles) {
  // The two counts are exact: non-empty lines in the file, and how many of them decode.
  struct File {
    const char* name;
    int lines;
    int decoded;
  };
  const File files[] = {{"epd/wacnew.epd", 300, 300},
                        {"epd/bratko_kopec_test.epd", 24, 24},
                        {"epd/kaufman.epd", 25, 25},
                        {"epd/mates2000.epd", 2000, 2000},
                        {"epd/Null_Move_Test-Positions.epd", 5, 5},  // "0 1" read as an operation "0"
                        {"epd/destruction-test.epd", 106, 0},  // non-empty lines
                        {"perft/perftsuite.epd", 126, 0}};  // ends without ';'
  // A refused line is counted and then skipped, so for files with 0 in the last column the counts
  // are the whole test.
  for (const File& file : files) {
    int lines = 0, decoded = 0;
    for (const std::string& line : ReadLines(SharedDataPath(file.name))) {
      if (line.empty()) continue;
      ++lines;
      const std::string text = Normalised(line);
      if (text.empty()) continue;
      ++decoded;
      // Normalising must settle in one pass: its own output has to come back unchanged. Operations
      // may have moved relative to the file's line, so against the original only the four fields
      // are compared.
      EXPECT_EQ(Normalised(text), text) << file.name << ": " << line;
      EXPECT_EQ(FourFields(text), FourFields(line)) << file.name << ": " << line;
    }
    // Without these counts a file that gave no lines would pass, since the loop would check
    // nothing.
    EXPECT_EQ(lines, file.lines) << file.name;
    EXPECT_EQ(decoded, file.decoded) << file.name;
  }
  // One line in full: bm sorts before id, so the two operations swap places.
  EXPECT_EQ(Normalised("2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - id \"WAC.001\"; bm Qg6;"),
            "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - bm Qg6; id \"WAC.001\";");
}

TEST_F(KitRecord, LongValuesStayWhole) {
  // Operands and opcodes of any length go through without a fixed buffer.
  const std::string kings = "4k3/8/8/8/8/8/8/4K3 w - -";
  const std::string value(100000, 'q');
  const std::string opcode(5000, 'o');
  // The line has a single operation and single blanks, so it is already in normal form and must
  // come back identical, with one operand quoted and one plain.
  const std::string line = kings + " " + opcode + " \"" + value + "\" " + value + ";";
  EXPECT_EQ(Normalised(line), line);
  // The SAN decoder works on the current position, so one has to be set first.
  ASSERT_TRUE(SetKitPosition(kings));
  EXPECT_EQ(EPDSANDecode(value.c_str()), nullptr);
  // Kd2 is legal here, but a legal beginning is not enough: the whole text has to match a move.
  EXPECT_EQ(EPDSANDecode((std::string("Kd2") + value).c_str()), nullptr);
}

// A file of records for the line reader, removed afterwards.
struct TempFile {
  std::string path;
  // mkstemp replaces the XXXXXX in place, so the name must be a writable array, and path is taken
  // only afterwards. fdopen takes over the descriptor, so fclose closes it as well; it also
  // flushes, which must happen before a test opens the file by name.
  explicit TempFile(const std::string& text) {
    char name[] = "/tmp/tolvak_epd_XXXXXX";
    const int fd = mkstemp(name);
    path = name;
    std::FILE* file = fdopen(fd, "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  // The file lives as long as this object, so the object must outlast the reading. It has one
  // owner; a copy would remove the file when it goes out of scope.
  ~TempFile() { std::remove(path.c_str()); }
};

TEST_F(KitRecord, LineReaderKeepsLinesWhole) {
  const std::string kings = "4k3/8/8/8/8/8/8/4K3 w - -";
  // Exactly 4,094 characters with the newline fit one read; 4,094 without it too.
  const std::string fits = kings + " c0 \"" + std::string(4094 - kings.size() - 8, 'x') + "\";";
  ASSERT_EQ(fits.size() + 1, 4094u);
  const std::string full = kings + " c0 \"" + std::string(4094 - kings.size() - 7, 'y') + "\";";
  ASSERT_EQ(full.size(), 4094u);
  // The last record has no newline, to show that the end of the file closes a line too.
  TempFile file(fits + "\n" + full + "\n" + kings);
  std::FILE* in = std::fopen(file.path.c_str(), "r");
  ASSERT_NE(in, nullptr);
  std::string line;
  ASSERT_EQ(EPDReadRecordLine(in, line), EPDLineStatus::kLine);
  // The reader leaves the newline on the line; the decoder accepts it as trailing blank space.
  EXPECT_EQ(line, fits + "\n");
  ASSERT_EQ(EPDReadRecordLine(in, line), EPDLineStatus::kLine);
  // With its newline this line is 4,095 characters, one more than the first, and still comes back
  // as a single line.
  EXPECT_EQ(line, full + "\n");
  EXPECT_EQ(Normalised(line), full);
  ASSERT_EQ(EPDReadRecordLine(in, line), EPDLineStatus::kLine);
  // An unterminated last line is reported as a line, and the end only on the call after it.
  EXPECT_EQ(line, kings);
  EXPECT_EQ(EPDReadRecordLine(in, line), EPDLineStatus::kEnd);
  std::fclose(in);
}

TEST_F(KitRecord, OverlongRecordIsOneBadRecord) {
  // The first 4,094 characters are a whole record and the rest of the line is another: read in pieces,
  // both decoded as records of their own.
  const std::string kings = "4k3/8/8/8/8/8/8/4K3 w - -";
  // The position's 25 characters, 7 of syntax and 4,062 z's make 4,094, so a cut after that many
  // characters would fall exactly between the two records.
  const std::string head = kings + " c0 \"" + std::string(4094 - kings.size() - 7, 'z') + "\";";
  ASSERT_EQ(head.size(), 4094u);
  // Both halves have to decode alone, or a reader that split the line would go unnoticed. The
  // tail's leading blank does not matter to the decoder.
  ASSERT_FALSE(Normalised(head).empty());
  const std::string tail = " " + kings + " id \"tail\";";
  ASSERT_FALSE(Normalised(tail).empty());
  TempFile file(head + tail + "\n" + kings + "\n");
  std::FILE* in = std::fopen(file.path.c_str(), "r");
  ASSERT_NE(in, nullptr);
  std::string line;
  // The status covers the whole physical line, and the string is left empty so that no partial
  // record can be decoded by mistake.
  EXPECT_EQ(EPDReadRecordLine(in, line), EPDLineStatus::kTooLong);
  EXPECT_TRUE(line.empty());
  // The next line is the next record, not the rest of the long one.
  ASSERT_EQ(EPDReadRecordLine(in, line), EPDLineStatus::kLine);
  EXPECT_EQ(line, kings + "\n");
  // Three calls use up the two physical lines: too long, line, end. An extra piece of the long
  // line would shift this sequence.
  EXPECT_EQ(EPDReadRecordLine(in, line), EPDLineStatus::kEnd);
  std::fclose(in);
}

}  // namespace
}  // namespace tolvak
