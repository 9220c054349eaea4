/*
 * Plays the best table move for each side in turn on the root block itself, at ply 1, and collects
 * the moves as SAN text. Each candidate is made, probed at ply 2 from the opponent's side and
 * unmade; the chosen one stays on the board and its ply 2 state becomes the next ply 1 state. What
 * that overwrites is kept in a list of plies, which is run backwards at the end to bring the root
 * back. The text is then cut into display lines.
 */
#include "egtb/tablebase_line.h"

#include <cstdio>

#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "egtb/probe.h"
#include "egtb/registration.h"

namespace tolvak {

namespace {

constexpr int kMaxLinePlies = 1023;
// Lies one below the 16-bit range; a best value still at this mark after the move loop means that
// no legal move got a value.
constexpr int kNoRating = -32769;
constexpr int kFirstWrapColumn = 64;

// What ply 1 held before each move of the line, so that every move is taken back from its own state.
struct LinePly {
  std::uint64_t key;       // the position before the move (repetition test, restore)
  std::uint64_t pawn_key;
  PositionState state;
  Move move;
  int wtm;
};

}  // namespace

// The blank at a cut is dropped. With line_length 80, a text of 100 characters and its first late
// blank at column 66, the first line gets 66 characters and the remaining 33 fit.
std::string WrapTablebaseLine(const std::string& text, int line_length) {
  const std::size_t limit = line_length < 0 ? 0 : static_cast<std::size_t>(line_length);
  std::string out;
  std::size_t start = 0;
  while (text.size() - start > limit) {
    // The first blank from column 64 of the rest; past column 79 only when none lies between.
    const std::size_t cut = text.find(' ', start + kFirstWrapColumn);
    if (cut == std::string::npos) break;
    out.append(text, start, cut - start);
    out += '\n';
    start = cut + 1;
  }
  out.append(text, start, std::string::npos);
  out += '\n';
  return out;
}

std::string TablebaseLineText(SearchBlock* block, int wtm) {
  if (!TablebasesEnabled) return {};
  block->position_state[1] = block->position_state[0];
  if (block->position_state[0].castle[kWhite] > 0) return {};
  int root_score;
  if (!TablebaseProbe(block, 1, wtm, &root_score)) return {};

  std::string text;
  const bool numbers = (DisplayOptions & kDisplayMoveNumbers) != 0;
  char piece[32];
  if (numbers) {
    std::snprintf(piece, sizeof piece, "%d.", MoveNumber);
    text = piece;
    if (!wtm) text += " ...";
  }
  int n = MoveNumber;
  static thread_local LinePly line[kMaxLinePlies + 1];
  int plies = 0;
  Move moves[kMaxMovesPerPosition];

  for (int p = 1; p <= kMaxLinePlies; ++p) {
    // Every make pushes a repetition key: stop before either list is full, so the root's lists stay whole.
    if (block->rep_index[wtm] >= kRepListSize) break;
    line[p].key = block->pos.hash_key;
    Move* end = GenerateCaptures(block, 1, wtm, moves);
    end = GenerateNonCaptures(block, 1, wtm, end);
    if (end == moves) break;
    int best = kNoRating, legal = 0, unique = 0;
    Move best_move = 0;
    for (Move* m = moves; m < end; ++m) {
      MakeMove(block, 1, *m, wtm);
      if (SquareAttacked(block, block->pos.king_square[wtm], wtm ^ 1)) {
        UnmakeMove(block, 1, *m, wtm);
        continue;
      }
      ++legal;
      int v;
      // Bare kings are scored as a draw without a probe; DrawScore is indexed by the mover, so
      // unlike a probed value it is not negated.
      if (block->pos.TotalAllPieces == 2) {
        v = DrawScore[wtm];
      } else {
        int s;
        if (!TablebaseProbe(block, 2, wtm ^ 1, &s)) {
          UnmakeMove(block, 1, *m, wtm);
          continue;
        }
        v = -s;
      }
      if (v > best) {
        best = v;
        best_move = *m;
        unique = 1;
      } else if (v == best) {
        unique = 0;
      }
      UnmakeMove(block, 1, *m, wtm);
    }
    if (best == kNoRating) break;

    if (numbers && p > 1 && wtm) {
      std::snprintf(piece, sizeof piece, " %d.", n);
      text += piece;
    }
    text += ' ';
    text += MoveToSan(block, best_move, 1, wtm);
    if (text.find('#') == std::string::npos && legal > 1 && unique) text += '!';

    line[p].pawn_key = block->pos.pawn_hash_key;
    line[p].state = block->position_state[1];
    line[p].move = best_move;
    line[p].wtm = wtm;
    MakeMove(block, 1, best_move, wtm);
    block->position_state[1] = block->position_state[2];
    plies = p;
    wtm ^= 1;
    if (wtm) ++n;

    bool repeated = false;
    // Steps of two compare positions with the same side to move: at p = 5 the keys of plies 3 and
    // 1 are tested.
    for (int q = p - 2; q >= 1 && !repeated; q -= 2) repeated = line[q].key == line[p].key;
    if (repeated || text.find('#') != std::string::npos) break;
  }

  // Last move first: the moves were all made from the ply 1 slot, so its saved keys and state must
  // be set to each move's own before the unmake.
  for (int p = plies; p >= 1; --p) {
    block->save_hash_key[1] = line[p].key;
    block->save_pawn_hash_key[1] = line[p].pawn_key;
    block->position_state[1] = line[p].state;
    UnmakeMove(block, 1, line[p].move, line[p].wtm);
  }
  if (plies == 0) return {};
  return WrapTablebaseLine(text, LineLength);
}

void ShowTablebaseLine(SearchBlock* block, int wtm) {
  const std::string text = TablebaseLineText(block, wtm);
  if (text.empty()) return;
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace tolvak
