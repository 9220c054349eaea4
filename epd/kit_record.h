// EPD records of the kit: a position with its operations and their operands, the list operations on them,
// normalisation, and the text decoder and encoder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "epd/kit.h"

namespace tolvak {

struct EPDOperand {
  int16 type;  // -1 unset, 0 quoted, 1 plain
  char* text;
  EPDOperand* prev;
  EPDOperand* next;
};

struct EPDOperation {
  char* opcode;
  EPDOperand* operand_head;
  EPDOperand* operand_tail;
  EPDOperation* prev;
  EPDOperation* next;
};

struct EPDRecord {
  unsigned char packed_board[32];
  int16 active_color;  // 0 white, 1 black, 2 unset
  int16 castling;
  int16 ep_square;
  EPDOperation* op_head;
  EPDOperation* op_tail;
};

inline constexpr int16 kEPDOperandUnset = -1;
inline constexpr int16 kEPDOperandQuoted = 0;
inline constexpr int16 kEPDOperandPlain = 1;

// Records.
EPDRecord* EPDNewRecord();
EPDRecord* EPDRecordFromPosition(const int16* board, int16 colour, int16 castling, int16 ep_square);
EPDRecord* EPDRecordFromCurrent();
EPDRecord* EPDCopyRecordHeader(const EPDRecord* record);
void EPDClearOperations(EPDRecord* record);
void EPDReleaseRecord(EPDRecord* record);

// Operations.
EPDOperation* EPDNewOperation();
EPDOperation* EPDNewOperationNamed(const char* text);
const char* EPDOpcodeName(int index);
EPDOperation* EPDNewOperationByIndex(int index);
void EPDAppendOperation(EPDRecord* record, EPDOperation* op);
void EPDUnlinkOperation(EPDRecord* record, EPDOperation* op);
void EPDFreeOperation(EPDOperation* op);
EPDOperation* EPDLocateOperation(const EPDRecord* record, const char* text);
EPDOperation* EPDLocateOperationByIndex(const EPDRecord* record, int index);
void EPDPurgeOperationByIndex(EPDRecord* record, int index);
int EPDCountOperations(const EPDRecord* record);
EPDOperation* EPDCopyOperation(const EPDOperation* op);
// 64-bit: node and path counts written as acn pass 2^31.
void EPDAddIntegerOperation(EPDRecord* record, int index, std::int64_t n);
void EPDSetStringOperation(EPDRecord* record, int index, const char* text);

// Operands.
EPDOperand* EPDNewOperand();
EPDOperand* EPDNewStringOperand(const char* text);
EPDOperand* EPDNewIntegerOperand(std::int64_t n);
void EPDAppendOperand(EPDOperation* op, EPDOperand* operand);
void EPDUnlinkOperand(EPDOperation* op, EPDOperand* operand);
void EPDFreeOperand(EPDOperand* operand);
EPDOperand* EPDLocateOperand(const EPDOperation* op, const char* text);
int EPDCountOperands(const EPDOperation* op);
void EPDSetOperandString(EPDOperand* operand, const char* text);
EPDOperand* EPDCopyOperand(const EPDOperand* operand);

// Normalisation.
void EPDSortOperations(EPDRecord* record);
void EPDSortOperands(EPDOperation* op);
void EPDNormalize(EPDRecord* record);

// Character classes (case ignored).
int EPDCharEqualNoCase(int a, int b);
int EPDIsPieceChar(int c);
int EPDPieceIndex(int c);
int EPDIsColorChar(int c);
int EPDColorIndex(int c);
int EPDIsFileChar(int c);
int EPDFileIndex(int c);
int EPDIsRankChar(int c);
int EPDRankIndex(int c);

// Text.
EPDRecord* EPDDecode(const char* text);
char* EPDEncode(EPDRecord* record);
char* EPDEncodePosition(const int16* board, int16 colour, int16 castling, int16 ep_square);
char* EPDCurrentPositionString();

// Reading records from a file: the line buffer holds 4,095 bytes with the terminator.
inline constexpr int kEPDLineBufferSize = 4095;
enum class EPDLineStatus { kLine, kTooLong, kEnd };
// Reads one line (its newline kept). A line longer than the buffer is read to its end and reported as
// kTooLong, one bad record, rather than handed on in pieces that might each decode.
EPDLineStatus EPDReadRecordLine(std::FILE* file, std::string& line);

}  // namespace tolvak
