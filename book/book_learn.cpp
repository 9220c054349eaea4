/*
 * Turns the searches made just after the book was left into one learned value and folds it into
 * the book records of the moves played. LearnBook gathers ten scores and depths, then has
 * LearnTrend pick one score and BookLearnValue scale it. UpdateBookLearning spreads that value
 * over the positions RecordPlayedBookPosition collected, in the order they were recorded. The
 * functions share the arrays and counters of the header and work on clusters through
 * BookRecordBuffer, so each read must be rewritten before the next one.
 */
#include "book/book_learn.h"

#include <cmath>
#include <cstdio>

#include "board/output.h"
#include "book/book_file.h"

namespace tolvak {

// The result is depth weight times rating factor times clamped value. With value 100, depth 20 and
// equal ratings it is 10 * 0.025 * 100 = 25; value -100 gives 10 * 0.1 * -100 = -100. A depth of
// 10 or less gives 0.
int BookLearnValue(int value, int depth, int rating_difference) {
  int d = depth - 10;
  if (d < 0) d = 0;
  if (d > 19) d = 19;
  // The division truncates toward zero, so a difference under 200 either way uses the middle
  // factor, index 5.
  int k = rating_difference / 200;
  if (k < -5) k = -5;
  if (k > 5) k = 5;
  const float f = value < 0 ? LearnFactorNegative[k + 5] : LearnFactorPositive[k + 5];
  int v = value < -600 ? -600 : value > 600 ? 600 : value;
  return static_cast<int>(std::lround(static_cast<double>(d) * f * v));
}

// Needs n of at least 1, as scores[0] is read at once. The extreme that came later wins: 10, -20,
// 30 learns 30, while 30, -20, 10 learns -20.
void LearnTrend(const int* scores, const int* depths, int n, int given_depth, int* learn, int* depth) {
  int max_i = 0, min_i = 0;
  for (int i = 1; i < n; ++i) {
    if (scores[i] > scores[max_i]) max_i = i;
    if (scores[i] < scores[min_i]) min_i = i;
  }
  const int max = scores[max_i], min = scores[min_i];
  int max_after_min = scores[min_i], min_after_max = scores[max_i];
  for (int i = min_i; i < n; ++i)
    if (scores[i] > max_after_min) max_after_min = scores[i];
  for (int i = max_i; i < n; ++i)
    if (scores[i] < min_after_max) min_after_max = scores[i];
  // Several searches may share the chosen score; the deepest of them counts, but no less than
  // given_depth.
  auto deepest_of = [&](int score) {
    int d = given_depth;
    for (int i = 0; i < n; ++i)
      if (scores[i] == score && depths[i] > d) d = depths[i];
    return d;
  };
  // Equal scores throughout also end here, since the maximum is then its own latest value.
  if (max == max_after_min) {
    *learn = max;
    *depth = deepest_of(max);
  } else if (min == min_after_max) {
    *learn = min;
    *depth = deepest_of(min);
  } else {
    long s = 0, ds = 0;
    for (int i = 0; i < n; ++i) {
      s += scores[i];
      ds += depths[i];
    }
    *learn = static_cast<int>(s / n);
    *depth = static_cast<int>(ds / n);
  }
}

// Calls 1 to 10 must come before the 11th, which adds only its depth, not its value. A nonzero
// *learn_value is left as it is.
void LearnBook(int value, int depth, int moves_out_of_book, int* learn_value) {
  if (!BookFile || !BookLearningEnabled || *learn_value) return;
  if (moves_out_of_book >= 1 && moves_out_of_book <= 10) {
    LearnScores[moves_out_of_book - 1] = value;
    LearnDepths[moves_out_of_book - 1] = depth;
    return;
  }
  if (moves_out_of_book != 11) return;
  Print(kDisplayGeneral, "LearnBook() executed\n");
  int learn, d;
  LearnTrend(LearnScores, LearnDepths, 10, depth, &learn, &d);
  *learn_value = BookLearnValue(learn, d, OwnRating - OpponentRating);
}

void RecordPlayedBookPosition(long cluster_offset, std::uint64_t key, int move_count) {
  if (BookPositionCount >= 63) return;
  PlayedBookPositions[BookPositionCount++] = {cluster_offset, key, move_count};
}

void UpdateBookLearning(int learn_value) {
  if (!BookFile || !BookLearningEnabled) return;
  // Cleared before the work, so a second call does nothing, even when this one returns early.
  BookLearningEnabled = 0;
  Print(kDisplayGeneral, "Updating book database\n");
  int j = 0;
  for (int i = 0; i < BookPositionCount; ++i) j += PlayedBookPositions[i].move_count > 1;
  // Keeps the division below defined when no position offered a choice.
  if (j < 1) j = 1;
  int k = 0;
  for (int i = 0; i < BookPositionCount; ++i) {
    const PlayedBookPosition& e = PlayedBookPositions[i];
    k += e.move_count > 1;
    // The share grows with each position that had a choice, and is in pawns. With learn_value 60
    // and move counts 3, 1, 2, j is 2 and the shares are 0.3, 0.3 and 0.6.
    const float t = static_cast<float>(learn_value / 100.0f * k / j);
    // Offset 0 ends the whole update, while a negative one skips just its entry, which has already
    // counted in k.
    if (e.cluster_offset == 0) return;
    if (e.cluster_offset < 0) continue;
    int n = ReadBookClusterAt(BookFile, e.cluster_offset);
    int found = -1;
    for (int r = 0; r < n; ++r)
      if (BookRecordBuffer[r].key == e.key) {
        found = r;
        break;
      }
    if (found < 0) return;
    float& learn = BookRecordBuffer[found].learn;
    // A field near zero counts as unlearned and takes the share whole; otherwise old and new are
    // averaged, so 0.4 and 0.2 give 0.3.
    learn = std::fabs(learn) < 0.0001f ? t : (t + learn) * 0.5f;
    RewriteBookCluster(BookFile, e.cluster_offset, n);
  }
}

void ClearBookLearning() {
  if (!BookFile) return;
  for (int s = 0; s < kBookIndexEntries; ++s) {
    unsigned char word[4];
    // Seeks for every index word, because the cluster work below moves the position of the same
    // stream.
    if (std::fseek(BookFile, 4L * s, SEEK_SET) != 0 || std::fread(word, 1, 4, BookFile) != 4) return;
    std::int32_t v = static_cast<std::int32_t>(ReadU32LE(word));
    if (v <= 0) continue;
    int n = ReadBookClusterAt(BookFile, v);
    for (int r = 0; r < n; ++r) BookRecordBuffer[r].learn = 0.0f;
    if (n > 0) RewriteBookCluster(BookFile, v, n);
  }
}

}  // namespace tolvak
