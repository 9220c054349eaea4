/*
 * Turns Move words into text and text back into Move words. The reader reduces its input to a set
 * of constraints, or to two squares for coordinate text, and both forms end in one selector that
 * accepts a text only if exactly one legal candidate fits it. The writer shortens its text by
 * asking that same reader whether a shorter one still names a single move. The real ply's state
 * must be copied to the scratch ply before moves are tried there, and each trial move is taken
 * back again.
 */
#include "board/notation.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/game_state.h"
#include "board/output.h"

namespace tolvak {

namespace {

// Candidate moves are made on this scratch ply (and the mate test generates at the next one), so plies
// 0 to 64 of the game and the search stay untouched.
constexpr int kScratchPly = 65;
// The mate test's evasions go to the tail of the move list, beyond what the search's plies use.
constexpr int kEvasionListStart = 4800;

constexpr char kOutputLetters[] = " PNBRQK";
// Index / 2 is the kind; either case is read.
constexpr char kLetters[] = "  PpNnBbRrQqKk";
// The moving-kind letters lack the lower-case b, so that a leading b is the b-file.
constexpr char kMovingLetters[] = "  PpNnBBRrQqKk";
// A promotion letter that names no kind: matches no move.
constexpr int kNoSuchKind = 7;

int LookUp(const char* letters, char c) {
  // strchr also finds the terminating zero, which would then pass for kind 7, so a zero is turned
  // away first. An 'n' sits at index 5 of kLetters and gives 5 / 2 = 2, the knight.
  if (c == '\0') return -1;
  const char* hit = std::strchr(letters, c);
  return hit ? static_cast<int>(hit - letters) / 2 : -1;
}

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }

void CutAt(char* text, char c) {
  if (char* hit = std::strchr(text, c)) *hit = '\0';
}

// The text must not be empty. Callers look at Last first, whose zero for an empty text passes none
// of their tests.
void DropLast(char* text) { text[std::strlen(text) - 1] = '\0'; }
char Last(const char* text) { return *text ? text[std::strlen(text) - 1] : '\0'; }

int Candidates(SearchBlock* block, int wtm, int use_ponder_list, Move* list) {
  if (use_ponder_list) {
    int n = 0;
    for (int i = 0; i < PonderMoveCount; ++i)
      if (PonderMoveList[i]) list[n++] = PonderMoveList[i];
    return n;
  }
  Move* end = GenerateCaptures(block, kScratchPly, wtm, list);
  end = GenerateNonCaptures(block, kScratchPly, wtm, end);
  return static_cast<int>(end - list);
}

// Makes the move on the scratch ply: does it leave the own king safe (and, when asked, give check)?
bool SurvivesTrial(SearchBlock* block, Move m, int wtm, bool need_check) {
  MakeMove(block, kScratchPly, m, wtm);
  bool ok = !SquareAttacked(block, block->pos.king_square[wtm], wtm ^ 1);
  if (ok && need_check) ok = SquareAttacked(block, block->pos.king_square[wtm ^ 1], wtm) != 0;
  UnmakeMove(block, kScratchPly, m, wtm);
  return ok;
}

Move Report(int matches, Move found, const char* text, int silent) {
  if (matches == 1) return found;
  if (!silent) {
    if (matches > 1)
      Print(kDisplayAlways, "Illegal move (ambiguous): %s\n", text);
    else
      Print(kDisplayAlways, "Illegal move: %s\n", text);
  }
  return 0;
}

// The one legal move among the candidates that fits the text's parts, or 0 with the reader's message.
template <class Fits>
Move SelectMove(SearchBlock* block, int wtm, int use_ponder_list, bool need_check, const char* text, int silent,
                Fits fits) {
  Move list[kMaxMovesPerPosition];
  int n = Candidates(block, wtm, use_ponder_list, list);
  int matches = 0;
  Move found = 0;
  for (int i = 0; i < n; ++i) {
    Move m = list[i];
    if (!fits(m)) continue;
    // Only moves that fit are tried on the board. An illegal one is not counted, so when two
    // knights reach f3 and one is pinned, "Nf3" still names the other.
    if (!use_ponder_list && !SurvivesTrial(block, m, wtm, need_check)) continue;
    ++matches;
    found = m;
  }
  return Report(matches, found, text, silent);
}

}  // namespace

const char* MoveToSan(SearchBlock* block, Move move, int ply, int wtm) {
  thread_local char san[12];
  thread_local char long_form[12];
  if (move == 0) {
    std::strcpy(san, "null");
    return san;
  }
  int from = From(move), to = To(move), piece = Piece(move), captured = Captured(move),
      promote = Promote(move);
  auto square = [](char* p, int sq) {
    p[0] = static_cast<char>('a' + File(sq));
    p[1] = static_cast<char>('1' + Rank(sq));
    return p + 2;
  };

  // A king moves two files only when castling. Squares 2 and 58 are c1 and c8, the queen-side
  // targets.
  if (piece == kKing && (File(from) - File(to) == 2 || File(to) - File(from) == 2)) {
    std::strcpy(san, to == (wtm ? 2 : 58) ? "O-O-O" : "O-O");
  } else {
    char* p = long_form;
    if (piece != kPawn) *p++ = kOutputLetters[piece];
    p = square(p, from);
    if (captured) *p++ = 'x';
    p = square(p, to);
    char suffix[3] = "";
    if (promote) {
      suffix[0] = '=';
      suffix[1] = kOutputLetters[promote];
    }
    std::strcpy(p, suffix);
    std::strcpy(san, long_form);

    if (!LongOutput) {
      char shorter[3][12];
      int tries = 0;
      char dest[3];
      square(dest, to);
      dest[2] = '\0';
      const char* x = captured ? "x" : "";
      if (piece == kPawn) {
        if (!captured)
          std::snprintf(shorter[tries++], 12, "%s%s", dest, suffix);
        else
          std::snprintf(shorter[tries++], 12, "%cx%s%s", 'a' + File(from), dest, suffix);
      } else {
        char letter = kOutputLetters[piece];
        // The first text that reads back wins, so the order prefers "Nf3", then "Ngf3", then
        // "N1f3". When all three are ambiguous, the long form "Ng1f3" stays.
        std::snprintf(shorter[tries++], 12, "%c%s%s", letter, x, dest);
        std::snprintf(shorter[tries++], 12, "%c%c%s%s", letter, 'a' + File(from), x, dest);
        std::snprintf(shorter[tries++], 12, "%c%c%s%s", letter, '1' + Rank(from), x, dest);
      }
      for (int i = 0; i < tries; ++i) {
        char readback[12];
        std::strcpy(readback, shorter[i]);
        // Finding a single match is enough: the move itself is legal and fits each candidate text,
        // so that match must be this move.
        if (Piece(SanToMove(block, readback, ply, wtm, 1, 0)) != 0) {
          std::strcpy(san, shorter[i]);
          break;
        }
      }
    }
  }

  // Castling and long output have not called the reader, so the scratch ply may still be unfilled.
  // The move is made only now because the readbacks need the position before it.
  block->position_state[kScratchPly] = block->position_state[ply];
  MakeMove(block, kScratchPly, move, wtm);
  if (SquareAttacked(block, block->pos.king_square[wtm ^ 1], wtm)) {
    // The opponent is in check with the move still on the board, so an empty evasion list means
    // mate.
    Move* list = block->move_list + kEvasionListStart;
    Move* end = GenerateEvasions(block, kScratchPly + 1, wtm ^ 1, list);
    std::strcat(san, end == list ? "#" : "+");
  }
  UnmakeMove(block, kScratchPly, move, wtm);
  return san;
}

// Peels the text from its right end, then from its left, into constraints where -1 means not
// given. "Ngxf3+" sets need_check, to_rank 2, to_file 5, kind 2, need_capture and from_file 6, in
// that order.
Move SanToMove(SearchBlock* block, char* text, int ply, int wtm, int silent, int use_ponder_list) {
  CutAt(text, '!');
  CutAt(text, '?');
  if (!*text) return 0;
  if (IsFile(text[0]) && IsRank(text[1]) && IsFile(text[2]) && IsRank(text[3]))
    return CoordinateToMove(block, text, ply, wtm, silent, use_ponder_list);

  block->position_state[kScratchPly] = block->position_state[ply];
  char copy[128];
  std::strncpy(copy, text, sizeof copy - 1);
  copy[sizeof copy - 1] = '\0';
  // A mate mark is dropped and demands nothing of the move, whereas a "+" outside castling must be
  // a real check.
  CutAt(copy, '#');

  int kind = -1, from_file = -1, from_rank = -1, to_file = -1, to_rank = -1, promote = -1;
  bool need_capture = false, need_check = false, unrecognizable = false;

  static const char* const kShortCastle[] = {"o-o", "o-o+", "O-O", "O-O+", "0-0", "0-0+"};
  static const char* const kLongCastle[] = {"o-o-o", "o-o-o+", "O-O-O", "O-O-O+", "0-0-0", "0-0-0+"};
  bool castle_short = false, castle_long = false;
  for (const char* s : kShortCastle) castle_short |= std::strcmp(copy, s) == 0;
  for (const char* s : kLongCastle) castle_long |= std::strcmp(copy, s) == 0;

  if (castle_short || castle_long) {
    kind = kKing;
    // Castling becomes a king move from the e-file to the g- or c-file on the side's own back
    // rank. A "+" after it is accepted but not tested.
    from_file = 4;
    to_file = castle_short ? 6 : 2;
    from_rank = to_rank = wtm ? 0 : 7;
  } else {
    // Without this, "bb5" would be read as a pawn move from the b-file, since the moving letters
    // have no lower-case b.
    if (copy[0] == 'b' && copy[1] == 'b') copy[0] = 'B';
    if (char* plus = std::strchr(copy, '+')) {
      *plus = '\0';
      need_check = true;
    }
    if (char* equals = std::strchr(copy, '=')) {
      int k = LookUp(kLetters, equals[1]);
      promote = k < 0 ? kNoSuchKind : k;
      *equals = '\0';
    } else if (int k = LookUp(kLetters, Last(copy)); k >= 0) {
      promote = k;
      DropLast(copy);
    }
    // Rank and file of the target may each be missing: "ed" sets to_file 3 here and from_file 4
    // below, a pawn move from the e-file to the d-file.
    if (IsRank(Last(copy))) {
      to_rank = Last(copy) - '1';
      DropLast(copy);
    }
    if (IsFile(Last(copy))) {
      to_file = Last(copy) - 'a';
      DropLast(copy);
    }
    char* rest = copy;
    if (*rest) {
      if (int k = LookUp(kMovingLetters, rest[0]); k >= 0) {
        kind = k;
        ++rest;
      }
    }
    if (Last(rest) == 'x') {
      DropLast(rest);
      need_capture = true;
    }
    if (*rest) {
      if (IsFile(rest[0])) {
        from_file = rest[0] - 'a';
        if (std::strlen(rest) == 2) {
          if (IsRank(rest[1]))
            from_rank = rest[1] - '1';
          else
            unrecognizable = true;
        }
      } else if (IsRank(rest[0])) {
        from_rank = rest[0] - '1';
      } else {
        unrecognizable = true;
      }
    }
    if (kind < 0) kind = kPawn;
  }

  if (unrecognizable) {
    if (!silent) Print(kDisplayAlways, "Illegal move (unrecognizable): %s\n", text);
    return 0;
  }

  // An unset constraint accepts everything, so "e8" without a letter is ambiguous when several
  // promotions there are legal. A missing "x" does not rule out a capture either.
  return SelectMove(block, wtm, use_ponder_list, need_check, text, silent, [&](Move m) {
    return Piece(m) == kind && (from_file < 0 || File(From(m)) == from_file) && (!need_capture || Captured(m)) &&
           (promote < 0 || Promote(m) == promote) && (from_rank < 0 || Rank(From(m)) == from_rank) &&
           (to_file < 0 || File(To(m)) == to_file) && (to_rank < 0 || Rank(To(m)) == to_rank);
  });
}

int SanToMovePiece(SearchBlock* block, char* text, int ply, int wtm) {
  return Piece(SanToMove(block, text, ply, wtm, 1, 0));
}

// The first four characters must already be known to name two squares; SanToMove checks that
// before it comes here.
Move CoordinateToMove(SearchBlock* block, const char* text, int ply, int wtm, int silent, int use_ponder_list) {
  block->position_state[kScratchPly] = block->position_state[ply];
  int from = SquareOf(text[0] - 'a', text[1] - '1');
  int to = SquareOf(text[2] - 'a', text[3] - '1');
  int promote = 0;
  char c = text[4];
  // A check or mate mark is no promotion letter: the long output form of a checking push ("e5e6+") must
  // read back.
  if (c != '\0' && c != ' ' && c != '+' && c != '#') {
    int k = LookUp(kLetters, c == '=' ? text[5] : c);
    promote = k < 0 ? kNoSuchKind : k;
  }

  // Promote must match exactly, unlike in SanToMove: "e7e8" gives 0 and does not fit a promotion.
  // A trailing "+" is not tested.
  return SelectMove(block, wtm, use_ponder_list, false, text, silent,
                    [&](Move m) { return From(m) == from && To(m) == to && Promote(m) == promote; });
}

}  // namespace tolvak
