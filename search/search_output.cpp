// Principal-variation lines for the console and the log, the server and protocol thinking lines, score
// text and the tree snapshot of the "." command.
#include "search/search_output.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "platform/spin_lock.h"
#include "search/transref.h"

namespace tolvak {

namespace {

constexpr int kLineTextSize = 4096;

// Appends formatted text to a bounded buffer.
void Append(char* text, int* used, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Append(char* text, int* used, const char* format, ...) {
  // One byte is always left for the terminator; once the buffer is full, further text is dropped.
  if (*used >= kLineTextSize - 1) return;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text + *used, static_cast<std::size_t>(kLineTextSize - *used), format, args);
  va_end(args);
  // vsnprintf returns the length it wanted, not what fitted. With 4090 used and 20 wanted, the sum
  // 4110 is held at 4095, the place of the terminator.
  if (n > 0) *used = *used + n < kLineTextSize - 1 ? *used + n : kLineTextSize - 1;
}

// The text cut at the last whole move that fits the kibitz buffer.
void KeepKibitzText(const char* text) {
  std::size_t length = std::strlen(text);
  if (length < static_cast<std::size_t>(kKibitzTextSize)) {
    std::memcpy(KibitzText, text, length + 1);
    return;
  }
  // Starts at the last byte of the buffer, so the terminator fits, and steps back to a blank. If
  // there is no blank, the kept text is empty.
  std::size_t cut = static_cast<std::size_t>(kKibitzTextSize) - 1;
  while (cut > 0 && text[cut] != ' ') --cut;
  std::memcpy(KibitzText, text, cut);
  KibitzText[cut] = 0;
}

// Prints text in pieces no longer than the line allows, each cut at a blank; continuation lines start
// with 36 blanks. Ends for any line length and any text.
void PrintWrapped(int level, const char* text) {
  int width = LineLength - 46;
  // Keeps the search for a blank moving forward even when the line length is 46 or less.
  if (width < 1) width = 1;
  const char* rest = text;
  while (static_cast<int>(std::strlen(rest)) > width) {
    const char* blank = std::strchr(rest + width, ' ');
    // With no blank left the remainder cannot be divided and is printed whole, which also ends the
    // loop.
    if (!blank) break;
    Print(level, "%.*s\n", static_cast<int>(blank - rest), rest);
    Print(level, "                                    ");
    rest = blank + 1;
  }
  Print(level, "%s\n", rest);
}

}  // namespace

// With white_view 0 the sign is turned. The result lies in a buffer of the calling thread and
// lasts until that thread's next call.
const char* ScoreText(int value, int white_view) {
  thread_local char text[16];
  const int s = white_view ? value : -value;
  const int magnitude = value < 0 ? -value : value;
  if (magnitude < kMateBound) {
    // Ordinary scores are hundredths of a pawn: 135 prints as 1.35.
    std::snprintf(text, sizeof text, "%7.2f", s / 100.0);
  } else if (magnitude > MATE) {
    std::snprintf(text, sizeof text, "%s", s < 0 ? " -infnty" : " +infnty");
  } else if (value == kMateByRootMove) {
    std::snprintf(text, sizeof text, "%s", white_view ? "   Mate" : "  -Mate");
  } else if (value == kMatedAtRoot) {
    std::snprintf(text, sizeof text, "%s", white_view ? "  -Mate" : "   Mate");
  } else {
    // Two plies make one move: a magnitude of MATE - 8 gives 4 and prints as Mat04. The minus sign
    // appears when the side shown is the one being mated.
    const int moves = (MATE - magnitude) / 2;
    const bool plain = value > 0 ? white_view != 0 : white_view == 0;
    std::snprintf(text, sizeof text, plain ? "  Mat%.2d" : " -Mat%.2d", moves);
  }
  return text;
}

// The block must stand at the root position. Moves are made as the text grows, since each is
// written from the position before it, and all are taken back at the end, whether or not anything
// was printed.
void ShowPrincipalVariation(SearchBlock* block, int kind, int wtm, std::uint32_t elapsed, int value,
                            PrincipalVariation* pv) {
  NoiseExceeded = NoiseExceeded || block->nodes_searched > static_cast<std::uint64_t>(NoiseLevel);
  int big_trees = 0;
  for (int i = 0; i < RootMoveCount; ++i)
    big_trees += (RootMoves[i].status & kRootBigTree) && !(RootMoves[i].status & kRootSearched);
  const int level = kind == 5 ? kDisplayVariation : kDisplayChanges;

  char text[kLineTextSize];
  int used = 0;
  text[0] = 0;
  int number = MoveNumber;
  int side = wtm;
  const bool numbers = (DisplayOptions & kDisplayMoveNumbers) != 0;
  if (numbers) {
    Append(text, &used, " %d.", number);
    if (!side) Append(text, &used, " ...");
  }
  int made = 0;
  for (int i = 1; i <= pv->pathl; ++i) {
    // White's moves carry the number, which rises after each Black move. The first move is skipped
    // because its number is already written.
    if (i > 1 && side && numbers) Append(text, &used, " %d.", number);
    Append(text, &used, " %s", MoveToSan(block, pv->path[i], i, side));
    MakeMove(block, i, pv->path[i], side);
    made = i;
    if (!side) ++number;
    side ^= 1;
  }
  if (pv->pathh == 1) {
    // The line was ended by a table entry, so it is continued from the table for as long as
    // entries give legal moves, up to ply 64.
    for (int i = pv->pathl + 1; i < 65; ++i) {
      const Move move = TransRefLookupMove(block, side);
      // Only legal moves: an upper-bound entry may carry a move that left its own king attacked.
      if (!move || !MoveIsLegal(block, i, side, move)) break;
      // The table can lead round in a circle, so the line stops at a move it already contains.
      bool repeated = false;
      for (int j = 1; j < i; ++j) repeated = repeated || pv->path[j] == move;
      if (repeated) break;
      // Extends the caller's line itself; RecordRootBest copies it after this call, so the added
      // moves reach pv[0] too.
      pv->path[i] = move;
      pv->pathl = static_cast<std::uint8_t>(i);
      if (side && numbers) Append(text, &used, " %d.", number);
      Append(text, &used, " %s", MoveToSan(block, move, i, side));
      MakeMove(block, i, move, side);
      made = i;
      if (!side) ++number;
      side ^= 1;
    }
    Append(text, &used, " <HT>");
  } else if (pv->pathh == 2) {
    Append(text, &used, " <EGTB>         ");
  }
  // Copied before the count of big trees is added, so the kibitz text holds only the line.
  KeepKibitzText(text);
  if (big_trees > 1 && SmpMaxThreads > 1) Append(text, &used, " (s=%d)", big_trees);

  if (NoiseExceeded) {
    AcquireSpinLock(OutputLock);
    Print(level, "               ");
    // The console and the log show White's view once "white" asked for it, else the root side's.
    const int shown = WhiteScoreView && !wtm ? -value : value;
    Print(level, kind == 6 ? "%2i   %s%s   " : "%2i-> %s%s   ", IterationDepth, FormatTime(elapsed),
          ScoreText(shown, 1));
    // The text begins with a blank from its first piece, which is left out here.
    PrintWrapped(level, text[0] == ' ' ? text + 1 : text);
    KibitzReport(kind, wtm, IterationDepth, SearchTimeUsed - SearchStartTime, value, block->nodes_searched,
                 block->counters.egtb_probes_successful, KibitzText);
    ReleaseSpinLock(OutputLock);
  }
  // Takes the moves back in reverse. The side is switched first, because after the last move it
  // names the opponent of the one who made it.
  for (int i = made; i >= 1; --i) {
    side ^= 1;
    UnmakeMove(block, i, pv->path[i], side);
  }
}

void KibitzReport(int kind, int wtm, int depth, std::uint32_t time, int value, std::uint64_t nodes,
                  std::uint64_t egtb_hits, const char* text) {
  // The short search for a move to ponder on reports nothing, not even to the front end.
  if (FindingPonderMove) return;
  const std::uint64_t nps = time ? nodes * 100 / time : nodes;
  char prefix[64];
  if (IcsChannel && IcsChannelTitle[0])
    std::snprintf(prefix, sizeof prefix, "tell %d (%s) ", IcsChannel, IcsChannelTitle);
  else if (IcsChannel)
    std::snprintf(prefix, sizeof prefix, "tell %d", IcsChannel);
  else
    std::snprintf(prefix, sizeof prefix, "%s", (KibitzLevel & 0x10) ? "whisper" : "kibitz");
  // The low four bits hold the level and bit 0x10 the channel: 0x13 whispers at level 3.
  const int level = KibitzLevel & 0xF;
  char count[32];
  std::snprintf(count, sizeof count, "%s", FormatCount(nps));
  switch (kind) {
    case 1:
      if (level >= 1) {
        // For this kind value is a number of moves, and its sign tells who mates.
        if (value > 0)
          std::printf("%s mate in %d moves.\n\n", prefix, value);
        else
          std::printf("%s mated in %d moves.\n\n", prefix, -value);
      }
      break;
    case 2:
      if (level >= 2) {
        std::printf("%s ply=%d; eval=%s; nps=%s; time=%s; egtb=%" PRIu64 "\n", prefix, depth, FormatScore(value, wtm),
                    count, FormatElapsedTime(time), egtb_hits);
        std::printf("%s %s\n", prefix, text);
      }
      break;
    case 3:
      if (level >= 3 && nodes > 5000) std::printf("%s %s\n", prefix, text);
      break;
    case 4:
      if (level >= 4) std::printf("%s %s\n", prefix, text);
      break;
    case 5:
      if (level >= 5 && nodes > 5000) {
        std::printf("%s d%d-> %s/s %s %s %s ", prefix, depth, count, FormatElapsedTime(time), FormatScore(value, wtm),
                    text);
        if (egtb_hits) std::printf("egtb=%" PRIu64, egtb_hits);
        std::printf("\n");
      }
      break;
    case 6:
      if (level >= 6 && nodes > 5000)
        std::printf(wtm ? "%s d%d+ %s/s %s >(%s) %s <re-searching>\n" : "%s d%d+ %s/s %s <(%s) %s <re-searching>\n",
                    prefix, depth, count, FormatElapsedTime(time), FormatScore(value, wtm), text);
      break;
    default:
      break;
  }
  // The front end reads the score from the side to move at the root.
  if (PostMode && kind > 1) {
    const char* shown = text;
    // Drops the first ten characters of a book line; the length test keeps the pointer inside the
    // text.
    if (std::strstr(text, "book") && std::strlen(text) >= 10) shown = text + 10;
    std::printf("\t%2d  %5d %7d %6" PRIu64 " %s\n", depth, value, static_cast<int>(time), nodes, shown);
  }
  std::fflush(stdout);
}

// Each entry reads ply:left/total. A call with start_ply 1 walks down to the split point and then
// calls itself for each helper, which prints a single ply under its own indent.
void PrintSearchTreeProgress(SearchBlock* block, int start_ply, int indent, int last_ply) {
  char text[kLineTextSize];
  int used = 0;
  text[0] = 0;
  const bool root = start_ply == 1;
  if (root) {
    int left = 0;
    // The root's moves are kept in RootMoves rather than in the block's lists, so ply 1 is counted
    // from their status.
    for (int i = 0; i < RootMoveCount; ++i) left += !(RootMoves[i].status & kRootSearched);
    Append(text, &used, "%d:%d/%d  ", 1, left, RootMoveCount);
  } else {
    // The thread tag takes six columns, so the entry after it starts at the given indent.
    for (int i = 0; i < indent - 6; ++i) Append(text, &used, " ");
    Append(text, &used, "[p%2d] ", block->thread_id);
  }
  int helper_indent = indent;
  int printed = 0;
  for (int ply = start_ply > 2 ? start_ply : 2; ply <= last_ply && ply < 65; ++ply) {
    const Move* begin = block->move_list_end[ply];
    const Move* end = block->move_list_end[ply + 1];
    int left = 0, length = 0;
    // Missing or reversed bounds show as 0/0 instead of being walked.
    if (begin && end && end >= begin) {
      length = static_cast<int>(end - begin);
      // Entries set to 0 are not counted as left.
      for (const Move* m = begin; m < end; ++m) left += *m != 0;
    }
    Append(text, &used, "%d:%d/%d  ", ply, left, length);
    if (++printed % 8 == 0) Append(text, &used, "\n");
    if (!root) break;
    if (ply == block->split_ply && block->nprocs > 1) {
      // The text length so far is the column where the helpers' entries will start.
      helper_indent = used;
      break;
    }
  }
  std::printf("%s\n", text);
  std::fflush(stdout);
  // Helpers start below the split ply and so are not root calls, which keeps the recursion one
  // level deep.
  if (root && block->nprocs && SmpMaxThreads > 1)
    for (SearchBlock* sibling : block->siblings)
      if (sibling) PrintSearchTreeProgress(sibling, block->split_ply + 1, helper_indent, last_ply);
}

}  // namespace tolvak
