/*
 * Sends messages to standard output and the log, and turns counts, times and scores into text for
 * them. Each formatter returns a per-thread buffer of its own, so one message can use several
 * formatters but not the same one twice. The board diagram and the bitboard printer write directly
 * to their streams, past the display filter.
 */
#include "board/output.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "board/game_state.h"
#include "platform/clock.h"
#include "platform/fatal_exit.h"
#include "platform/memory.h"

namespace tolvak {

void Print(int level, const char* format, ...) {
  // Each destination formats from its own copy of the arguments: a va_list cannot be walked twice.
  va_list args;
  va_start(args, format);
  if (level & DisplayOptions) {
    va_list copy;
    va_copy(copy, args);
    std::vfprintf(stdout, format, copy);
    va_end(copy);
  }
  std::fflush(stdout);
  if (LogFile) {
    va_list copy;
    va_copy(copy, args);
    std::vfprintf(LogFile, format, copy);
    va_end(copy);
    std::fflush(LogFile);
  }
  va_end(args);
}

namespace {
thread_local char count_text[32];
thread_local char time_text[32];
thread_local char elapsed_text[32];
thread_local char score_text[32];

// Below 6000 centiseconds the text is in seconds, from there on in minutes and whole seconds with
// the hundredths cut off: unpadded, 5999 gives "59.99" and 12345 gives "2:03".
const char* TimeText(char* buffer, std::uint32_t t, bool padded) {
  if (t < 6000)
    std::snprintf(buffer, 32, padded ? "%6.2f" : "%.2f", t / 100.0);
  else
    std::snprintf(buffer, 32, padded ? "%3u:%02u" : "%u:%02u", (t / 100) / 60, (t / 100) % 60);
  return buffer;
}
}  // namespace

const char* FormatCount(std::uint64_t n) {
  // Thousands are cut off, millions rounded: 1999 gives "1K", 1960000 gives "2.0M".
  if (n < 1000)
    std::snprintf(count_text, sizeof count_text, "%" PRIu64, n);
  else if (n < 1000000)
    std::snprintf(count_text, sizeof count_text, "%" PRIu64 "K", n / 1000);
  else
    std::snprintf(count_text, sizeof count_text, "%.1fM", n / 1000000.0);
  return count_text;
}

const char* FormatTime(std::uint32_t t) { return TimeText(time_text, t, true); }
const char* FormatElapsedTime(std::uint32_t t) { return TimeText(elapsed_text, t, false); }

const char* FormatScore(int score, int wtm) {
  // v carries the sign from White's view, m the size that picks the range: 35 with Black to move
  // prints "-0.35".
  int v = wtm ? score : -score;
  int m = score < 0 ? -score : score;
  if (m < 32468) {
    std::snprintf(score_text, sizeof score_text, "%+.2f", v / 100.0);
  } else if (m >= 32769) {
    std::snprintf(score_text, sizeof score_text, "%s", v < 0 ? "-infnty" : "+infnty");
  } else if (score == 32766) {
    // This score and -32767 below are caught before the general mate case, where the halving would
    // print them as 1 and 0 moves.
    std::snprintf(score_text, sizeof score_text, "%s", wtm ? "Mate" : "-Mate");
  } else if (score == -32767) {
    std::snprintf(score_text, sizeof score_text, "%s", wtm ? "-Mate" : "Mate");
  } else {
    // The distance to 32768 is halved into moves: 32760 gives 8 / 2 = 4, printed as "Mat04".
    int moves = (32768 - m) / 2;
    int mating_side_white = score > 0 ? wtm : !wtm;
    std::snprintf(score_text, sizeof score_text, mating_side_white ? "Mat%.2d" : "-Mat%.2d", moves);
  }
  return score_text;
}

std::uint32_t ReadClock() { return CentisecondsOf(TickMilliseconds()); }

void DisplayBoard(std::FILE* stream, const Position& position) {
  static const char separator[] = "       +---+---+---+---+---+---+---+---+\n";
  std::fprintf(stream, "\n%s", separator);
  for (int rank = 7; rank >= 0; --rank) {
    std::fprintf(stream, "   %2d  ", rank + 1);
    for (int file = 0; file < 8; ++file) {
      int code = position.board[SquareOf(file, rank)];
      int index = code + 6;
      // Empty squares whose rank and file indexes are both even or both odd are dark, such as a1,
      // and take the extra entry.
      if (code == 0 && (rank & 1) == (file & 1)) index = 13;
      std::fprintf(stream, "|%s", BoardCellTexts[index]);
    }
    std::fprintf(stream, "|\n%s", separator);
  }
  std::fprintf(stream, "         a   b   c   d   e   f   g   h\n\n");
}

void PrintMove(const char* label, Move move) {
  Print(kDisplayAlways, "%s  piece=%d, from=%d, to=%d, captured=%d, promote=%d\n", label, Piece(move), From(move), To(move),
        Captured(move), Promote(move));
}

void PrintBitboardPair(Bitboard a, Bitboard b) {
  for (int rank = 7; rank >= 0; --rank) {
    // The files run from 7 down to 0, so each row is mirrored compared with DisplayBoard.
    for (int file = 7; file >= 0; --file) std::printf("%s", (a & SquareBit(SquareOf(file, rank))) ? "X " : "- ");
    std::printf("    ");
    for (int file = 7; file >= 0; --file) std::printf("%s", (b & SquareBit(SquareOf(file, rank))) ? "X " : "- ");
    std::printf("\n");
  }
}

void ReportUnknownAlignedBlock() {
  // Print flushes both outputs, so the message is out before the exit.
  Print(kDisplayAlways, "ERROR  AlignedRemalloc() given an invalid pointer\n");
  FatalExit(1);
}

}  // namespace tolvak
