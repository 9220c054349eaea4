/*
 * Counts legal move sequences to a fixed depth and times raw move generation and make/unmake. A
 * recursive template, with the side to move fixed at compile time, stacks each ply's moves in the
 * block's one move list and adds its leaves to PerftLeafCount, which must be zeroed before a run.
 * Both commands are refused during a search, since they overwrite that block.
 */
#include "main/perft.h"

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "board/attacks.h"
#include "board/board.h"
#include "board/command_number.h"
#include "board/game_state.h"
#include "board/make_move.h"
#include "board/output.h"
#include "main/interpreter.h"

namespace tolvak {

namespace {

// Above the last ply legality is settled one ply late: a move that leaves its own king attacked is
// made anyway, and the child returns uncounted once it finds a capture of that king.
template <int wtm>
void PerftAt(SearchBlock* block, int ply, int depth) {
  constexpr int opp = wtm ^ 1;
  Move* const start = block->move_list_end[ply];
  Move* end = GenerateCaptures(block, ply, wtm, start);
  block->move_list_end[ply + 1] = end;
  for (const Move* m = start; m < end; ++m)
    if (Captured(*m) == kKing) return;
  end = GenerateNonCaptures(block, ply, wtm, end);
  // The child stacks its moves from here on, so sibling subtrees reuse the same space without
  // touching this ply's moves.
  block->move_list_end[ply + 1] = end;
  if (depth > 1) {
    for (const Move* m = start; m < end; ++m) {
      MakeMoveFor<wtm>(block, ply, *m);
      PerftAt<opp>(block, ply + 1, depth - 1);
      UnmakeMoveFor<wtm>(block, ply, *m);
    }
    return;
  }
  std::uint64_t leaves = 0;
  for (const Move* m = start; m < end; ++m) {
    MakeMoveFor<wtm>(block, ply, *m);
    // No child follows to find a king capture, so the mover's king is tested directly: a legal
    // move adds 1, an illegal one 0.
    leaves += !Attacks<opp>(block->pos, block->pos.king_square[wtm]);
    UnmakeMoveFor<wtm>(block, ply, *m);
  }
  PerftLeafCount += leaves;
}

// The process clock in milliseconds; WaitForTick returns at the start of a new millisecond so that
// short runs are timed from a tick boundary.
long ProcessMilliseconds() { return static_cast<long>(std::clock() / (CLOCKS_PER_SEC / 1000)); }

long WaitForTick() {
  long start = ProcessMilliseconds();
  long now;
  // Spins instead of sleeping, because std::clock counts processor time, which a sleeping process
  // hardly uses.
  while ((now = ProcessMilliseconds()) == start) {
  }
  return now;
}

int RoundedRate(double count, double seconds) {
  // A run too short to measure gives 0 seconds; it reports INT_MAX instead of dividing by zero.
  double rate = seconds > 0 ? count / seconds : static_cast<double>(INT_MAX);
  return rate >= INT_MAX ? INT_MAX : static_cast<int>(std::lround(rate));
}

}  // namespace

void PerftCount(SearchBlock* block, int ply, int depth, int wtm) {
  if (wtm)
    PerftAt<1>(block, ply, depth);
  else
    PerftAt<0>(block, ply, depth);
}

int CommandPerft(SearchBlock* block) {
  if (Thinking || Pondering) return kRefused;
  if (CommandArgCount < 2) {
    std::printf("usage:  perftest <depth>\n");
    std::fflush(stdout);
    return kDone;
  }
  std::int64_t depth = 0;
  // Deeper than the per-ply arrays of the block would run past them; "30x" is no depth at all.
  if (!ParseWholeNumber(CommandArgs[1], 1, kMaxPerftDepth, &depth)) {
    Print(kDisplayGeneral, "usage:  perft <maxply>\n");
    return kDone;
  }
  long start = WaitForTick();
  // The count starts at ply 1, so the game position's state is copied there from ply 0 first.
  block->position_state[1] = block->position_state[0];
  block->move_list_end[1] = block->move_list;
  PerftLeafCount = 0;
  PerftCount(block, 1, static_cast<int>(depth), WhiteToMove);
  double seconds = (ProcessMilliseconds() - start) / 1000.0;
  std::printf("total moves=%" PRIu64 "  time=%.2f\n", PerftLeafCount, seconds);
  std::fflush(stdout);
  return kDone;
}

int CommandPerf(SearchBlock* block) {
  if (Thinking || Pondering) return kRefused;
  constexpr int kPasses = 4000000;
  const int wtm = WhiteToMove;
  Move* const list = block->move_list;
  block->move_list_end[1] = list;
  auto generate = [&]() {
    Move* end = GenerateCaptures(block, 0, wtm, list);
    return GenerateNonCaptures(block, 0, wtm, end);
  };

  long start = WaitForTick();
  int per_pass = 0;
  for (int i = 0; i < kPasses; ++i) per_pass = static_cast<int>(generate() - list);
  double seconds = (ProcessMilliseconds() - start) / 1000.0;
  // Fits an int up to 536 moves per pass: 536 * 4000000 is 2144000000.
  int total = per_pass * kPasses;
  std::printf("generated %d moves, time=%.2f seconds\n", total, seconds);
  std::printf("generated %d moves per second\n", RoundedRate(total, seconds));
  std::fflush(stdout);

  start = WaitForTick();
  for (int i = 0; i < kPasses; ++i) {
    Move* end = generate();
    for (Move* m = list; m < end; ++m) {
      MakeMove(block, 0, *m, wtm);
      UnmakeMove(block, 0, *m, wtm);
    }
  }
  seconds = (ProcessMilliseconds() - start) / 1000.0;
  std::printf("generated/made/unmade %d moves, time=%.2f seconds\n", total, seconds);
  std::printf("generated/made/unmade %d moves per second\n", RoundedRate(total, seconds));
  std::fflush(stdout);
  return kDone;
}

}  // namespace tolvak
