// The kit's tables, allocator, fatal-error exit and position setters.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "epd/kit.h"
#include "epd/kit_pgn.h"

namespace tolvak {

namespace {

// Builds the base the rest of the kit stands on: lookup tables, play storage, heap blocks, strings
// and the current position. EPDInit has to run first: it copies the constants below into the
// shared tables, grabs the move tree and the two stacks, then sets the start array and generates
// its moves. The position setters write EPDCurrentBoard and EPDCurrentState without checks and
// finish by deriving the king squares from the board. A failed allocation ends the process, so
// callers never receive a null block.
constexpr const char* kOpcodes[kEPDOpcodeCount] = {
    "acd",         "acn",        "acs",        "am",          "bm",  "c0",   "c1",  "c2",  "c3",
    "c4",          "c5",         "c6",         "c7",          "c8",  "c9",   "cc",  "ce",  "dm",
    "draw_accept", "draw_claim", "draw_offer", "draw_reject", "eco", "fmvn", "hmvc", "id", "nic",
    "noop",        "pm",         "ptp",        "pv",          "rc",  "refcom", "refreq", "resign",
    "sm",          "sv",         "tcgs",       "tcri",        "tcsi", "ts",  "v0",  "v1",  "v2",
    "v3",          "v4",         "v5",         "v6",          "v7",  "v8",   "v9"};

constexpr const char* kRefcom[7] = {"conclude", "disconnect", "execute", "fault",
                                    "inform",   "respond",    "reset"};
constexpr const char* kRefreq[4] = {"fault", "reply", "sign_on", "sign_off"};
constexpr const char* kTags[7] = {"Event", "Site", "Date", "Round", "White", "Black", "Result"};
constexpr const char* kResults[4] = {"1-0", "0-1", "1/2-1/2", "*"};

// Four straight steps, four diagonals, then eight knight jumps. Both tables keep the same order,
// so one index means the same direction on either board width: entry 8 is one rank plus two files,
// 8 + 2 = 10 here and 16 + 2 = 18 below.
constexpr int16 kDir8[16] = {1, 8, -1, -8, 9, 7, -9, -7, 10, 17, 15, 6, -10, -17, -15, -6};
constexpr int16 kDir16[16] = {1, 16, -1, -16, 17, 15, -17, -15, 18, 33, 31, 14, -18, -33, -31, -14};

}  // namespace

void EPDInit() {
  // The letter tables have no terminating zero, so read them by index and never as strings.
  std::memcpy(EPDColorLetters, "wb", 2);
  std::memcpy(EPDPieceLetters, "PNBRQK", 6);
  std::memcpy(EPDRankDigits, "12345678", 8);
  std::memcpy(EPDFileLetters, "abcdefgh", 8);
  // Indexed by a move's special kind: 4 to 7 give knight to queen (1 to 4), the others -1.
  constexpr int16 promotion[8] = {-1, -1, -1, -1, 1, 2, 3, 4};
  for (int i = 0; i < 8; ++i) EPDPromotionKind[i] = promotion[i];
  for (int code = 0; code < 16; ++code) {
    EPDColorOfCode[code] = code < 6 ? 0 : code < 12 ? 1 : code == 12 ? 2 : 3;
    EPDKindOfCode[code] = code < 12 ? code % 6 : code == 12 ? 6 : 7;
  }
  for (int colour = 0; colour < 2; ++colour)
    for (int kind = 0; kind < 6; ++kind) EPDCodeOf[colour][kind] = static_cast<int16>(colour * 6 + kind);
  EPDOtherColor[0] = 1;
  EPDOtherColor[1] = 0;
  for (int d = 0; d < 16; ++d) {
    EPDDirection8[d] = kDir8[d];
    EPDDirection16[d] = kDir16[d];
  }

  for (auto& row : EPDFrameBoard)
    for (auto& cell : row) cell = kEPDFrame;
  // The board sits four cells in from each edge, square 0 at [4][4] and square 63 at [11][11], so
  // a knight jump from a real square still lands inside the array.
  for (int s = 0; s < 64; ++s) EPDFrameBoard[(s / 8) + 4][(s % 8) + 4] = kEPDEmpty;

  // The order is binding: the kEPDOp constants are positions in this list, such as 16 for "ce".
  for (int i = 0; i < kEPDOpcodeCount; ++i) EPDOpcodeTable[i] = kOpcodes[i];
  for (int i = 0; i < 7; ++i) EPDRefcomWords[i] = kRefcom[i];
  for (int i = 0; i < 4; ++i) EPDRefreqWords[i] = kRefreq[i];
  for (int i = 0; i < 7; ++i) EPDTagNames[i] = kTags[i];
  for (int i = 0; i < 4; ++i) EPDResultMarkers[i] = kResults[i];

  EPDGameListHead = nullptr;
  EPDGameListTail = nullptr;
  EPDPlayedCount = 0;

  // Once per process: a second start (tests start the kit afresh) keeps the blocks it has.
  if (EPDMoveTree == nullptr) {
    EPDMoveTree = static_cast<EPDMove*>(EPDMemoryGrab(sizeof(EPDMove) * kEPDMoveTreeSize));
    EPDFrameStack = static_cast<EPDListFrame*>(EPDMemoryGrab(sizeof(EPDListFrame) * kEPDStackSize));
    EPDStateStack =
        static_cast<EPDPositionState*>(EPDMemoryGrab(sizeof(EPDPositionState) * kEPDStackSize));
  }
  EPDFrameStackTop = EPDFrameStack;
  EPDStateStackTop = EPDStateStack;
  EPDCurrentList = {0, EPDMoveTree, EPDMoveTree};

  EPDSetStartArray();
  EPDGenerateMoves();
}

void* EPDMemoryGrab(std::size_t size) {
  // malloc(0) may return null, which would look like exhausted memory, so at least one byte is
  // requested.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) EPDFatalError("EPDMemoryGrab");
  return block;
}

void EPDMemoryRelease(void* pointer) { std::free(pointer); }

void EPDFatalError(const char* text) {
  std::fprintf(stderr, "EPD Fatal error: %s.\n", text);
  // At once, without running destructors under search threads that may still spin.
  std::fflush(stdout);
  std::fflush(stderr);
  // _Exit need not flush stdio buffers, hence the explicit flushes before it.
  std::_Exit(1);
}

void EPDSwitchFault(const char* routine) {
  std::fprintf(stderr, "Switch fault detected.\n");
  EPDFatalError(routine);
}

void EPDSetStartArray() {
  for (auto& code : EPDCurrentBoard) code = kEPDEmpty;
  constexpr int16 back[8] = {3, 1, 2, 4, 5, 2, 1, 3};
  for (int file = 0; file < 8; ++file) {
    EPDCurrentBoard[file] = back[file];
    EPDCurrentBoard[8 + file] = kEPDWhitePawn;
    EPDCurrentBoard[48 + file] = kEPDBlackPawn;
    // Adding 6 turns a white code into the black one: rook 3 becomes 9.
    EPDCurrentBoard[56 + file] = static_cast<int16>(back[file] + 6);
  }
  EPDCurrentState.color = kEPDWhite;
  // All four castling bits: 1 + 2 + 4 + 8.
  EPDCurrentState.castling = 15;
  EPDCurrentState.ep_square = -1;
  EPDCurrentState.halfmove_clock = 0;
  EPDCurrentState.fullmove_number = 1;
  EPDLocateKings();
}

// Scans the whole board; with several kings of one colour, the highest square wins.
void EPDLocateKings() {
  EPDCurrentState.king_square[0] = -1;
  EPDCurrentState.king_square[1] = -1;
  for (int16 s = 0; s < 64; ++s) {
    if (EPDCurrentBoard[s] == kEPDWhiteKing) EPDCurrentState.king_square[0] = s;
    if (EPDCurrentBoard[s] == kEPDBlackKing) EPDCurrentState.king_square[1] = s;
  }
}

void EPDResetPosition() {
  // The start array touches only board and state, so the play stacks need their own clearing.
  EPDClearPlayStacks();
  EPDSetStartArray();
}

void EPDSetCurrentPosition(const int16* board, int16 colour, int16 castling, int16 ep_square,
                           int16 halfmove_clock, int16 fullmove_number) {
  std::memcpy(EPDCurrentBoard, board, sizeof(EPDCurrentBoard));
  EPDCurrentState.color = colour;
  EPDCurrentState.castling = castling;
  EPDCurrentState.ep_square = ep_square;
  EPDCurrentState.halfmove_clock = halfmove_clock;
  EPDCurrentState.fullmove_number = fullmove_number;
  EPDLocateKings();
}

const int16* EPDFetchBoard() {
  // The buffer is shared: the next call overwrites it, and later moves do not show in it.
  std::memcpy(EPDFetchBoardBuffer, EPDCurrentBoard, sizeof(EPDFetchBoardBuffer));
  return EPDFetchBoardBuffer;
}

int16 EPDFetchActiveColor() { return EPDCurrentState.color; }
int16 EPDFetchCastling() { return EPDCurrentState.castling; }
int16 EPDFetchEpSquare() { return EPDCurrentState.ep_square; }
int16 EPDFetchHalfmoveClock() { return EPDCurrentState.halfmove_clock; }
int16 EPDFetchFullmoveNumber() { return EPDCurrentState.fullmove_number; }
int16 EPDFetchSquare(int square) { return EPDCurrentBoard[square]; }

char* EPDStringDuplicate(const char* text) {
  std::size_t length = std::strlen(text);
  char* copy = static_cast<char*>(EPDMemoryGrab(length + 1));
  std::memcpy(copy, text, length + 1);
  return copy;
}

// Consumes text, which must come from the kit allocator; callers must continue with the returned
// pointer.
char* EPDStringAppendCh(char* text, char ch) {
  std::size_t length = std::strlen(text);
  char* result = static_cast<char*>(EPDMemoryGrab(length + 2));
  std::memcpy(result, text, length);
  result[length] = ch;
  result[length + 1] = '\0';
  EPDMemoryRelease(text);
  return result;
}

}  // namespace tolvak
