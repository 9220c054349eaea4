// The EPD kit: a chess position of its own, apart from the engine's board, with its tables, allocator,
// fatal-error exit, move generator, execution and retraction, and the position legality test. There is one
// kit, all of it global and used from the command thread only. Colour 0 is white here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvak {

using int16 = std::int16_t;

// Board codes: colour * 6 + kind; 12 empty, 13 off the board (frame only).
inline constexpr int16 kEPDWhitePawn = 0;
inline constexpr int16 kEPDWhiteKing = 5;
inline constexpr int16 kEPDBlackPawn = 6;
inline constexpr int16 kEPDBlackKing = 11;
inline constexpr int16 kEPDEmpty = 12;
inline constexpr int16 kEPDFrame = 13;

inline constexpr int16 kEPDWhite = 0;
inline constexpr int16 kEPDBlack = 1;

// Kinds.
inline constexpr int16 kEPDPawn = 0;
inline constexpr int16 kEPDKnight = 1;
inline constexpr int16 kEPDBishop = 2;
inline constexpr int16 kEPDRook = 3;
inline constexpr int16 kEPDQueen = 4;
inline constexpr int16 kEPDKing = 5;

// Castling bits.
inline constexpr int16 kEPDCastleWK = 1;
inline constexpr int16 kEPDCastleWQ = 2;
inline constexpr int16 kEPDCastleBK = 4;
inline constexpr int16 kEPDCastleBQ = 8;

// Special kinds of a move.
inline constexpr int16 kEPDSpecialNone = 0;
inline constexpr int16 kEPDSpecialEnPassant = 1;
inline constexpr int16 kEPDSpecialCastleKing = 2;
inline constexpr int16 kEPDSpecialCastleQueen = 3;
inline constexpr int16 kEPDSpecialPromoteKnight = 4;
inline constexpr int16 kEPDSpecialPromoteQueen = 7;

// Move flags.
inline constexpr int16 kEPDFlagIllegal = 0x01;
inline constexpr int16 kEPDFlagCheck = 0x02;
inline constexpr int16 kEPDFlagMate = 0x04;
inline constexpr int16 kEPDFlagStalemate = 0x08;
inline constexpr int16 kEPDFlagExecuted = 0x10;
inline constexpr int16 kEPDFlagNeedFile = 0x40;
inline constexpr int16 kEPDFlagNeedRank = 0x80;

// Play storage sizes.
inline constexpr int kEPDMoveTreeSize = 16384;
inline constexpr int kEPDMoveTreeLimit = 16128;
inline constexpr int kEPDStackSize = 512;
inline constexpr int kEPDMaxPlayed = 511;

struct EPDPositionState {
  int16 color;
  int16 castling;
  int16 ep_square;
  int16 halfmove_clock;
  int16 fullmove_number;
  int16 king_square[2];  // white, black; -1 when missing
};
static_assert(sizeof(EPDPositionState) == 14);

struct EPDMove {
  int16 flags;
  int16 from;
  int16 to;
  int16 moving;
  int16 captured;
  int16 special;
};
static_assert(sizeof(EPDMove) == 12);

struct EPDListFrame {
  int16 count;
  EPDMove* base;
  EPDMove* current;
};

struct EPDRecord;

// Constant tables: filled once by EPDInit (at start-up; the tests call it too), read-only afterwards.
inline char EPDColorLetters[2];
inline char EPDPieceLetters[6];
inline char EPDRankDigits[8];
inline char EPDFileLetters[8];
inline int16 EPDPromotionKind[8];
inline int16 EPDColorOfCode[16];
inline int16 EPDKindOfCode[16];
inline int16 EPDCodeOf[2][6];
inline int16 EPDOtherColor[2];
inline int16 EPDDirection8[16];
inline int16 EPDDirection16[16];
inline int16 EPDFrameBoard[16][16];

// Vocabulary tables: filled by EPDInit, read-only afterwards.
inline constexpr int kEPDOpcodeCount = 51;
inline const char* EPDOpcodeTable[kEPDOpcodeCount];
inline const char* EPDRefcomWords[7];
inline const char* EPDRefreqWords[4];
inline const char* EPDTagNames[7];
inline const char* EPDResultMarkers[4];

// Opcode numbers that the kit itself reads or writes.
inline constexpr int kEPDOpAcd = 0;
inline constexpr int kEPDOpAcn = 1;
inline constexpr int kEPDOpAcs = 2;
inline constexpr int kEPDOpAm = 3;
inline constexpr int kEPDOpBm = 4;
inline constexpr int kEPDOpCe = 16;
inline constexpr int kEPDOpFmvn = 23;
inline constexpr int kEPDOpHmvc = 24;
inline constexpr int kEPDOpId = 25;
inline constexpr int kEPDOpPm = 28;
inline constexpr int kEPDOpPtp = 29;
inline constexpr int kEPDOpPv = 30;
inline constexpr int kEPDOpRefcom = 32;
inline constexpr int kEPDOpRefreq = 33;
inline constexpr int kEPDOpSm = 35;
inline constexpr int kEPDOpSv = 36;

// The kit's current position: written by EPDRealize, EPDExecute/EPDRetract and the move-list routines,
// on the main thread only (the glue commands); never reset, every user realises a position first.
inline int16 EPDCurrentBoard[64];
inline EPDPositionState EPDCurrentState;
inline int16 EPDFetchBoardBuffer[64];
inline int16 EPDPieceCounts[2][6];

// Play storage: allocated by EPDInit, freed by EPDTerm; the stacks grow with each played move and
// EPDPlayedCount returns to 0 when every move is retracted.
inline EPDMove* EPDMoveTree = nullptr;
inline EPDListFrame EPDCurrentList;
inline EPDListFrame* EPDFrameStack = nullptr;
inline EPDListFrame* EPDFrameStackTop = nullptr;
inline EPDPositionState* EPDStateStack = nullptr;
inline EPDPositionState* EPDStateStackTop = nullptr;
inline int16 EPDPlayedCount = 0;
inline EPDMove EPDFetchMoveBuffer;

// Start-up.
void EPDInit();

// Allocation and fatal errors.
void* EPDMemoryGrab(std::size_t size);
void EPDMemoryRelease(void* pointer);
[[noreturn]] void EPDFatalError(const char* text);
[[noreturn]] void EPDSwitchFault(const char* routine);

// Setting and fetching the position (no checks).
void EPDSetStartArray();
void EPDLocateKings();
void EPDResetPosition();
void EPDSetCurrentPosition(const int16* board, int16 colour, int16 castling, int16 ep_square,
                           int16 halfmove_clock, int16 fullmove_number);
const int16* EPDFetchBoard();
int16 EPDFetchActiveColor();
int16 EPDFetchCastling();
int16 EPDFetchEpSquare();
int16 EPDFetchHalfmoveClock();
int16 EPDFetchFullmoveNumber();
int16 EPDFetchSquare(int square);

// Strings from the kit allocator.
char* EPDStringDuplicate(const char* text);
char* EPDStringAppendCh(char* text, char ch);

// Generation.
void EPDGenerateMoves();
void EPDGenerateLegal();
void EPDGeneratePL();
void EPDTestMoveLegality();
void EPDCompactMoves();
void EPDSetDisambiguationFlags();
void EPDSetMateFlags();

// Playing moves.
void EPDExecute(EPDMove* move);
void EPDExecuteUpdate(const EPDMove* move);
void EPDRetractMove(const EPDMove* move);
void EPDRetractLast();
void EPDRetractAll();
void EPDClearPlayStacks();

// Lookup and fetch.
int EPDMoveEqual(const EPDMove* a, const EPDMove* b);
EPDMove* EPDFindMove(const EPDMove* move);
void EPDCopyMoveFlags(EPDMove* move);
int16 EPDFetchMoveCount();
const EPDMove* EPDFetchMove(int index);

// Attack tests.
int EPDSquareAttacked(int colour, int square);
int EPDAttackedByWhite(int square);
int EPDAttackedByBlack(int square);
int EPDKitActiveKingInCheck();
int EPDKitPassiveKingAttacked();

// Legality and records as positions.
void EPDRealize(const EPDRecord* record);
void EPDCountPieces();
int EPDIsLegal();

// Number of legal move paths of depth plies from the current position (64-bit: perft 6 of an ordinary
// middle-game position passes 2^31).
std::int64_t EPDEnumerate(int16 depth);

// Doubly linked tail append and unlink, shared by the kit's game, tag and operation lists.
template <class Node>
void EPDLinkTail(Node*& head, Node*& tail, Node* node) {
  node->next = nullptr;
  node->prev = tail;
  if (tail != nullptr)
    tail->next = node;
  else
    head = node;
  tail = node;
}

template <class Node>
void EPDUnlinkNode(Node*& head, Node*& tail, Node* node) {
  if (node->prev != nullptr)
    node->prev->next = node->next;
  else
    head = node->next;
  if (node->next != nullptr)
    node->next->prev = node->prev;
  else
    tail = node->prev;
}

}  // namespace tolvak
