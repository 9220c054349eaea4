/*
 * Edits the board array of the root block word by word, then makes the rest of the position agree
 * with it. EditBoard reads the commands and PutMan writes piece codes; castling rights and
 * bitboards are not brought up to date until FinishEdit, which also tests legality. CommandEdit
 * wraps this and settles the side to move before saving the position.
 */
#include "main/board_editor.h"

#include <cstdio>
#include <cstring>

#include "board/game_state.h"
#include "board/output.h"
#include "board/setup.h"
#include "main/game_history.h"
#include "main/input.h"
#include "main/interpreter.h"

namespace tolvak {

namespace {

// Two letters per kind, so an index halved is the kind: 'n' at 5 gives 2, 'x' at 0 gives 0. Case
// does not choose the colour.
constexpr char kPieceLetters[] = "xXPpNnBbRrQqKk";
constexpr int kHomeArray[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};

// Square of a two-character text by the editor's rule, -1 when it lands off the board.
int EditSquare(const char* text) {
  // "e4" gives 4 + 8 * 3 = 28.
  int square = (text[0] - 'a') + 8 * (text[1] - '1');
  return square >= 0 && square < 64 ? square : -1;
}

// The square's text starts at 1 in "Ne4" and at 0 in "e4". A square off the board is reported and
// the board stays as it was.
void PutMan(std::int8_t* board, const char* word, int square_text_at, int kind, int colour) {
  int square = EditSquare(word + square_text_at);
  if (square < 0) {
    std::printf("unrecognized square %s\n", word);
    return;
  }
  board[square] = static_cast<std::int8_t>(PieceCodes[colour][kind]);
}

// Castling rights from the placement alone.
void DeriveCastlingRights(SearchBlock* root) {
  const std::int8_t* board = root->pos.board;
  PositionState& state = root->position_state[0];
  bool home_ranks_full = true;
  for (int rank : {0, 1, 6, 7})
    for (int file = 0; file < 8; ++file) home_ranks_full = home_ranks_full && board[SquareOf(file, rank)] != 0;
  if (home_ranks_full) {
    // A full board keeps its rights only in the initial arrangement of both back ranks.
    bool initial = true;
    for (int file = 0; file < 8; ++file)
      initial = initial && board[SquareOf(file, 0)] == PieceCodes[kWhite][kHomeArray[file]] &&
                board[SquareOf(file, 7)] == PieceCodes[kBlack][kHomeArray[file]];
    if (initial) state.castle[kWhite] = state.castle[kBlack] = 3;
    return;
  }
  for (int colour : {kWhite, kBlack}) {
    int rank = colour == kWhite ? 0 : 7;
    if (board[SquareOf(4, rank)] != PieceCodes[colour][kKing]) continue;
    int rook = PieceCodes[colour][kRook];
    // Bit 2 stands for the a-file rook and bit 1 for the h-file rook: a king on e1 with a rook on
    // h1 alone gives White 1.
    if (board[SquareOf(0, rank)] == rook) state.castle[colour] |= 2;
    if (board[SquareOf(7, rank)] == rook) state.castle[colour] |= 1;
  }
}

void FinishEdit(SearchBlock* root) {
  PositionState& state = root->position_state[0];
  state.enpassant = 0;
  // Cleared first because DeriveCastlingRights only grants rights and leaves the fields alone
  // where it finds none.
  state.castle[kWhite] = state.castle[kBlack] = 0;
  DeriveCastlingRights(root);
  // Rebuilt before the legality test, so that the bitboards already match the edited squares.
  RebuildBitboards(root);
  if (PositionIsIllegal(root)) {
    // The message promises the normal initial position, not the start of an earlier set-up.
    InitialPositionText[0] = '\0';
    SetInitialPosition(root);
    Print(kDisplayAlways, "Illegal position, using normal initial chess position\n");
    return;
  }
  if (LogFile) DisplayBoard(LogFile, root->pos);
  MoveNumber = 1;
  // Repetition and fifty-move counts belong to the moves before the edit, so they start again from
  // zero.
  root->rep_index[kWhite] = root->rep_index[kBlack] = 0;
  state.rule_50_moves = 0;
  MovesOutOfBook = 0;
}

}  // namespace

void EditBoard() {
  SearchBlock* root = SearchBlocks[0];
  std::int8_t* board = root->pos.board;
  int colour = kWhite;
  // Lines of their own: the command's words in CommandArgs must not be needed afterwards, but the
  // editor's line buffer must not be CommandLine either (the caller still runs from it).
  static char line[kCommandLineSize];
  static char words[kMaxArgs][kArgSize];
  for (;;) {
    if (InputIsStandard() && !XboardMode) {
      std::printf("edit(%s): ", colour == kWhite ? "white" : "black");
    }
    std::fflush(stdout);
    if (ReadInputLine(1, line) < 0) return;
    int count = TokenizeLine(line, words, " \t;");
    if (XboardMode) Print(kDisplayGeneral, "edit.command:%s\n", words[0]);
    if (count == 0) {
      std::printf("unrecognized piece %s\n", words[0]);
      continue;
    }
    const char* word = words[0];
    std::size_t length = std::strlen(word);
    if (std::strcmp(word, "white") == 0) {
      colour = kWhite;
    } else if (std::strcmp(word, "black") == 0) {
      colour = kBlack;
    } else if (std::strcmp(word, "#") == 0) {
      std::memset(board, 0, 64);
    } else if (std::strcmp(word, "c") == 0) {
      colour ^= 1;
    } else if (std::strcmp(word, "end") == 0 || std::strcmp(word, ".") == 0) {
      // Tested before the three-character case, which would otherwise take "end" for a man and a
      // square, and the loop would go on.
      break;
    } else if (std::strcmp(word, "d") == 0) {
      DisplayBoard(stdout, root->pos);
    } else if (length == 3) {
      // In "Ne4" the 'N' is found at index 4, so kind 2 of the current colour goes on square 28.
      if (const char* letter = std::strchr(kPieceLetters, word[0]))
        PutMan(board, word, 1, static_cast<int>(letter - kPieceLetters) / 2, colour);
    } else if (length == 2) {
      PutMan(board, word, 0, kPawn, colour);
    } else {
      std::printf("unrecognized piece %s\n", word);
    }
  }
  FinishEdit(root);
}

// Refuses during a search, since the editor changes the root block directly. White is to move
// afterwards whichever side was before, and savepos runs last so that it sees the finished set-up.
int CommandEdit(SearchBlock*) {
  if (Thinking || Pondering) return kRefused;
  EditBoard();
  MoveNumber = 1;
  if (!WhiteToMove) {
    WhiteToMove = 1;
    PassMove();
  }
  ForgetLastSearch();
  RunCommandLine("savepos *");
  return kDone;
}

}  // namespace tolvak
