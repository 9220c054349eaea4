// EPD records, operations and operands: construction, lists, lookups and normalisation.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "epd/kit_record.h"

namespace tolvak {

namespace {

// No constructor runs on this memory, so a function that makes a node must set its fields itself.
// A field added to a node type needs its starting value there.
template <class T>
T* Grab() {
  return static_cast<T*>(EPDMemoryGrab(sizeof(T)));
}

// Stable neighbour-exchange sort by key, relinking the nodes.
template <class Node, class Key>
void BubbleSort(Node*& head, Node*& tail, Key key) {
  int count = 0;
  for (Node* n = head; n != nullptr; n = n->next) ++count;
  if (count < 2) return;
  // Each pass carries the largest remaining key to the end, so count - 1 passes are enough: c a b
  // becomes a b c in the first, and the second finds nothing to exchange and stops.
  for (int pass = 0; pass < count - 1; ++pass) {
    bool exchanged = false;
    Node* a = head;
    while (a != nullptr && a->next != nullptr) {
      Node* b = a->next;
      // Only a strictly greater key moves, which keeps nodes with equal keys in their order.
      if (std::strcmp(key(a), key(b)) > 0) {
        // a and b change places; a stays the node to compare next.
        Node* before = a->prev;
        Node* after = b->next;
        // A missing neighbour means the pair stood at that end of the list, so head or tail has to
        // change instead.
        if (before != nullptr) before->next = b; else head = b;
        if (after != nullptr) after->prev = a; else tail = a;
        b->prev = before;
        b->next = a;
        a->prev = b;
        a->next = after;
        exchanged = true;
      } else {
        a = b;
      }
    }
    if (!exchanged) break;
  }
}

}  // namespace

EPDRecord* EPDNewRecord() {
  EPDRecord* record = Grab<EPDRecord>();
  // Each byte holds two nibbles of 12, the empty code, so a new record starts with an empty board.
  std::memset(record->packed_board, 0xCC, sizeof(record->packed_board));
  record->active_color = 2;
  record->castling = 0;
  record->ep_square = -1;
  record->op_head = nullptr;
  record->op_tail = nullptr;
  return record;
}

// Packs squares 2k and 2k + 1 into byte k, the even one in the low nibble, as EPDRealize unpacks
// them. Codes must fit in four bits.
EPDRecord* EPDRecordFromPosition(const int16* board, int16 colour, int16 castling, int16 ep_square) {
  EPDRecord* record = EPDNewRecord();
  for (int k = 0; k < 32; ++k)
    record->packed_board[k] = static_cast<unsigned char>((board[2 * k] & 0x0F) | ((board[2 * k + 1] & 0x0F) << 4));
  record->active_color = colour;
  record->castling = castling;
  record->ep_square = ep_square;
  return record;
}

// The move counters are not stored. Realizing such a record sets the halfmove clock to 0 and the
// move number to 1, unless hmvc and fmvn operations are added to it.
EPDRecord* EPDRecordFromCurrent() {
  return EPDRecordFromPosition(EPDCurrentBoard, EPDCurrentState.color, EPDCurrentState.castling,
                               EPDCurrentState.ep_square);
}

// Only the position is copied; the new record has no operations.
EPDRecord* EPDCopyRecordHeader(const EPDRecord* record) {
  EPDRecord* copy = EPDNewRecord();
  std::memcpy(copy->packed_board, record->packed_board, sizeof(copy->packed_board));
  copy->active_color = record->active_color;
  copy->castling = record->castling;
  copy->ep_square = record->ep_square;
  return copy;
}

void EPDClearOperations(EPDRecord* record) {
  if (record == nullptr) return;
  while (EPDOperation* op = record->op_head) {
    // Unlinking moves the head on to the next operation, which is what ends the loop, and it must
    // happen before the node is freed.
    EPDUnlinkOperation(record, op);
    EPDFreeOperation(op);
  }
  record->op_head = nullptr;
  record->op_tail = nullptr;
}

void EPDReleaseRecord(EPDRecord* record) {
  if (record == nullptr) return;
  EPDClearOperations(record);
  EPDMemoryRelease(record);
}

EPDOperation* EPDNewOperation() {
  EPDOperation* op = Grab<EPDOperation>();
  op->opcode = nullptr;
  op->operand_head = nullptr;
  op->operand_tail = nullptr;
  op->prev = nullptr;
  op->next = nullptr;
  return op;
}

// The operation owns its copy of the opcode, so the caller's text may go away afterwards.
EPDOperation* EPDNewOperationNamed(const char* text) {
  EPDOperation* op = EPDNewOperation();
  op->opcode = EPDStringDuplicate(text);
  return op;
}

const char* EPDOpcodeName(int index) { return EPDOpcodeTable[static_cast<std::uint16_t>(index)]; }

EPDOperation* EPDNewOperationByIndex(int index) { return EPDNewOperationNamed(EPDOpcodeName(index)); }

// The record takes ownership. A node has only one pair of links, so it must not be in another list
// at the same time.
void EPDAppendOperation(EPDRecord* record, EPDOperation* op) { EPDLinkTail(record->op_head, record->op_tail, op); }

void EPDUnlinkOperation(EPDRecord* record, EPDOperation* op) { EPDUnlinkNode(record->op_head, record->op_tail, op); }

// Frees the operation with its operands but does not touch the record's list, so a linked
// operation must be unlinked first.
void EPDFreeOperation(EPDOperation* op) {
  if (op == nullptr) return;
  // An operation from EPDNewOperation has no opcode until one is set, so the release routine has
  // to accept null here.
  EPDMemoryRelease(op->opcode);
  while (EPDOperand* operand = op->operand_head) {
    EPDUnlinkOperand(op, operand);
    EPDFreeOperand(operand);
  }
  EPDMemoryRelease(op);
}

// Returns the first match in list order, and operations without an opcode are passed over. The
// result still belongs to the record.
EPDOperation* EPDLocateOperation(const EPDRecord* record, const char* text) {
  for (EPDOperation* op = record->op_head; op != nullptr; op = op->next)
    if (op->opcode != nullptr && std::strcmp(op->opcode, text) == 0) return op;
  return nullptr;
}

EPDOperation* EPDLocateOperationByIndex(const EPDRecord* record, int index) {
  return EPDLocateOperation(record, EPDOpcodeTable[index]);
}

void EPDPurgeOperationByIndex(EPDRecord* record, int index) {
  // Takes out the first operation with this opcode, and does nothing if there is none.
  if (EPDOperation* op = EPDLocateOperationByIndex(record, index)) {
    EPDUnlinkOperation(record, op);
    EPDFreeOperation(op);
  }
}

int EPDCountOperations(const EPDRecord* record) {
  int count = 0;
  for (const EPDOperation* op = record->op_head; op != nullptr; op = op->next) ++count;
  return count;
}

// A deep copy: opcode and operand texts are duplicated, so either operation can be freed on its
// own. The copy belongs to no record yet.
EPDOperation* EPDCopyOperation(const EPDOperation* op) {
  EPDOperation* copy = EPDNewOperation();
  if (op->opcode != nullptr) copy->opcode = EPDStringDuplicate(op->opcode);
  for (const EPDOperand* operand = op->operand_head; operand != nullptr; operand = operand->next)
    EPDAppendOperand(copy, EPDCopyOperand(operand));
  return copy;
}

namespace {

// The new operation goes to the end of the list, not to the place of the old one. The operand has
// copied its text before the purge, so that text may come from the operation being replaced.
void ReplaceOperation(EPDRecord* record, int index, EPDOperand* operand) {
  EPDOperation* op = EPDNewOperationByIndex(index);
  EPDAppendOperand(op, operand);
  EPDPurgeOperationByIndex(record, index);
  EPDAppendOperation(record, op);
}

}  // namespace

void EPDAddIntegerOperation(EPDRecord* record, int index, std::int64_t n) {
  ReplaceOperation(record, index, EPDNewIntegerOperand(n));
}

void EPDSetStringOperation(EPDRecord* record, int index, const char* text) {
  ReplaceOperation(record, index, EPDNewStringOperand(text));
}

EPDOperand* EPDNewOperand() {
  EPDOperand* operand = Grab<EPDOperand>();
  operand->type = kEPDOperandUnset;
  operand->text = nullptr;
  operand->prev = nullptr;
  operand->next = nullptr;
  return operand;
}

EPDOperand* EPDNewStringOperand(const char* text) {
  EPDOperand* operand = EPDNewOperand();
  operand->type = kEPDOperandPlain;
  operand->text = EPDStringDuplicate(text);
  return operand;
}

EPDOperand* EPDNewIntegerOperand(std::int64_t n) {
  // The longest value, the lowest 64-bit integer, takes 20 characters with its sign, plus the
  // terminator.
  char digits[24];
  std::snprintf(digits, sizeof(digits), "%" PRId64, n);
  return EPDNewStringOperand(digits);
}

void EPDAppendOperand(EPDOperation* op, EPDOperand* operand) {
  EPDLinkTail(op->operand_head, op->operand_tail, operand);
}

void EPDUnlinkOperand(EPDOperation* op, EPDOperand* operand) {
  EPDUnlinkNode(op->operand_head, op->operand_tail, operand);
}

// The operand must already be out of its operation's list, as the links of its neighbours are not
// changed here.
void EPDFreeOperand(EPDOperand* operand) {
  if (operand == nullptr) return;
  EPDMemoryRelease(operand->text);
  EPDMemoryRelease(operand);
}

EPDOperand* EPDLocateOperand(const EPDOperation* op, const char* text) {
  for (EPDOperand* operand = op->operand_head; operand != nullptr; operand = operand->next)
    if (operand->text != nullptr && std::strcmp(operand->text, text) == 0) return operand;
  return nullptr;
}

int EPDCountOperands(const EPDOperation* op) {
  int count = 0;
  for (const EPDOperand* operand = op->operand_head; operand != nullptr; operand = operand->next) ++count;
  return count;
}

// A null text leaves the operand without one. The old text is released before the copy is made, so
// text must not point into it.
void EPDSetOperandString(EPDOperand* operand, const char* text) {
  EPDMemoryRelease(operand->text);
  operand->text = nullptr;
  if (text != nullptr) operand->text = EPDStringDuplicate(text);
}

EPDOperand* EPDCopyOperand(const EPDOperand* operand) {
  EPDOperand* copy = EPDNewOperand();
  copy->type = operand->type;
  // An operand without text stays without one in the copy; the links are not copied either.
  if (operand->text != nullptr) copy->text = EPDStringDuplicate(operand->text);
  return copy;
}

void EPDSortOperations(EPDRecord* record) {
  // The key function puts a literal in place of a missing opcode, because strcmp must not be given
  // null.
  BubbleSort(record->op_head, record->op_tail,
             [](const EPDOperation* op) { return op->opcode != nullptr ? op->opcode : ""; });
}

void EPDSortOperands(EPDOperation* op) {
  BubbleSort(op->operand_head, op->operand_tail,
             [](const EPDOperand* operand) { return operand->text != nullptr ? operand->text : ""; });
}

// Puts operations into opcode order, and the operands of the two move-list opcodes into text
// order. The comparison is by byte, so capitals come before small letters: Nf3 e4 Bb5 becomes Bb5
// Nf3 e4.
void EPDNormalize(EPDRecord* record) {
  EPDSortOperations(record);
  // Only move lists are sets; pv and sv keep their playing order.
  for (EPDOperation* op = record->op_head; op != nullptr; op = op->next) {
    // An operation without an opcode takes part in the sort but must be skipped here, before
    // strcmp reads its opcode.
    if (op->opcode == nullptr) continue;
    const bool moves = std::strcmp(op->opcode, EPDOpcodeTable[kEPDOpAm]) == 0 ||
                       std::strcmp(op->opcode, EPDOpcodeTable[kEPDOpBm]) == 0;
    if (moves) EPDSortOperands(op);
  }
}

}  // namespace tolvak
