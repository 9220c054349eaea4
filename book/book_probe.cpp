#include "book/book_probe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "board/random.h"
#include "book/book_file.h"
#include "evaluate/evaluate.h"
#include "search/search.h"
#include "search/search_output.h"
#include "search/search_state.h"

namespace tolvak {

namespace {

BookRecord start_list[kMaxBookMoves];
BookRecord joined[kBookBufferRecords + kMaxBookMoves];
BookMoveEntry book_moves[kMaxBookMoves];
Move ponder_list[kMaxMovesPerPosition];

int MoverBit(int wtm) { return wtm ? kBookWhiteWon : kBookBlackWon; }
bool GoodMark(int flags) { return flags & (kBookGood | kBookExcellent); }

// A record's learned value in centipawns. Learning stores at most a few hundred pawns; a damaged
// file's value is held to +-9999.99 pawns, inside the start values of the probe's ranges and with
// differences that fit an int, and one that is not a number counts as none.
int LearnCentipawns(float learn) {
  constexpr double kLimit = 999999;
  const double cp = learn * 100.0;
  if (std::isnan(cp)) return 0;
  return static_cast<int>(std::lround(std::clamp(cp, -kLimit, kLimit)));
}

const char* AnnotationField(int flags) {
  if (flags & kBookBlunder) return "??";
  if (flags & kBookBad) return "? ";
  if (flags & kBookEqual) return "= ";
  if (flags & kBookGood) return "! ";
  if (flags & kBookExcellent) return "!!";
  return "  ";
}

const char* FirstAnnotation(int flags) {
  if (flags & kBookBlunder) return "??";
  if (flags & kBookBad) return "?";
  if (flags & kBookEqual) return "=";
  if (flags & kBookGood) return "!";
  if (flags & kBookExcellent) return "!!";
  return "";
}

const char* MoveText(SearchBlock* block, Move move, int wtm) { return MoveToSan(block, move, 1, wtm); }

}  // namespace

int BookMoveRepeats(SearchBlock* block, int ply, int wtm) {
  if (block->position_state[ply].rule_50_moves >= 100) return 1;
  int n = block->rep_index[wtm];
  if (n > kRepListSize) n = kRepListSize;
  for (int i = 0; i < n; ++i)
    if (block->rep_list[wtm][i] == block->pos.hash_key) return 1;
  return 0;
}

Move BookPonderMove(SearchBlock* block, int wtm) {
  if (!BookFile) return 0;
  long offset;
  int n = ReadBookCluster(BookFile, block->pos.hash_key, &offset);
  if (n <= 0) return 0;
  Move* end = GenerateCaptures(block, 2, wtm, ponder_list);
  end = GenerateNonCaptures(block, 2, wtm, end);
  const std::uint64_t parent = block->pos.hash_key;
  Move best = 0;
  long best_count = -1;
  for (Move* m = ponder_list; m < end; ++m) {
    MakeMove(block, 2, *m, wtm);
    const std::uint64_t key = BookKey(parent, block->pos.hash_key, wtm);
    UnmakeMove(block, 2, *m, wtm);
    for (int i = 0; i < n; ++i)
      if (BookRecordBuffer[i].key == key) {
        long played = BookRecordBuffer[i].status & 0xFFFFFF;
        if (played > best_count) {
          best_count = played;
          best = *m;
        }
        break;
      }
  }
  return best;
}

int BookWeightedChoice(const float* sortv, int count, bool squared, std::uint32_t r) {
  if (count <= 0) return 0;
  long long total = 0;
  for (int i = 0; i < count; ++i) {
    double w = squared ? static_cast<double>(sortv[i]) * sortv[i] : sortv[i];
    total = std::llround(static_cast<double>(total) + w);
  }
  if (total < 1) total = 1;
  std::int32_t signed_r = static_cast<std::int32_t>(r);
  long long x = std::llabs(static_cast<long long>(signed_r)) % total;
  for (int i = 0; i < count; ++i) {
    double w = squared ? static_cast<double>(sortv[i]) * sortv[i] : sortv[i];
    x -= std::llround(w);
    if (x < 0) return i;
  }
  return count - 1;
}

int BookConsideredCount(int candidates, int width, int good_candidates) {
  if (width < 0) width = 0;
  int m = candidates < width ? candidates : width;
  if (good_candidates > m) m = good_candidates;
  return m;
}

namespace {

// The root of one probe: the block, the side to move and the root's key; total is the sum of the book
// moves' played counts (at least 1), the base of every percentage shown.
struct ProbeRoot {
  SearchBlock* block;
  int wtm;
  std::uint64_t key;
  long total = 1;
};

// Makes each root move at ply 1 and hands it with its book key to visit, then unmakes it. false (and
// the visit ends) at the first move whose position repeats or reaches the fifty-move limit: no book
// move is played where any root move would do that.
template <class Visit>
bool ForEachRootChild(const ProbeRoot& root, Visit visit) {
  for (int r = 0; r < RootMoveCount; ++r) {
    const Move move = RootMoves[r].move;
    MakeMove(root.block, 1, move, root.wtm);
    if (BookMoveRepeats(root.block, 2, root.wtm)) {
      UnmakeMove(root.block, 1, move, root.wtm);
      return false;
    }
    visit(move, BookKey(root.key, root.block->pos.hash_key, root.wtm));
    UnmakeMove(root.block, 1, move, root.wtm);
  }
  return true;
}

// Start book: the records of the root moves found in the start book in use, into start_list. false
// when a root move repeats.
bool ReadStartBook(const ProbeRoot& root, int* start_count) {
  *start_count = 0;
  if (!ActiveStartBook) return true;
  long offset;
  const int n = ReadBookCluster(ActiveStartBook, root.key, &offset);
  if (n <= 0 || RootMoveCount <= 0) return true;
  return ForEachRootChild(root, [&](Move, std::uint64_t key) {
    for (int i = 0; i < n; ++i)
      if (BookRecordBuffer[i].key == key) {
        if (*start_count < kMaxBookMoves) start_list[(*start_count)++] = BookRecordBuffer[i];
        break;
      }
  });
}

// Join: the main book's cluster of the root (n records in BookRecordBuffer) with the start book's
// moves it lacks, those without a count; the number of joined records.
int JoinBooks(int n, int start_count) {
  std::memcpy(joined, BookRecordBuffer, sizeof(BookRecord) * n);
  for (int s = 0; s < start_count; ++s) {
    bool found = false;
    for (int i = 0; i < n; ++i)
      if (joined[i].key == start_list[s].key) {
        found = true;
        break;
      }
    if (!found) joined[n++] = {start_list[s].key, start_list[s].status & 0xFF000000u, start_list[s].learn};
  }
  return n;
}

// Book move list: one entry per root move in the joined records, with its flags, count, learned value,
// positional score and start-book percentage. false when a root move repeats; root.total is set.
bool BuildBookMoves(ProbeRoot& root, int joined_count, int start_count, int* count) {
  SearchBlock* block = root.block;
  const int wtm = root.wtm;
  *count = 0;
  long total_played = 0;
  const bool no_repeat = ForEachRootChild(root, [&](Move move, std::uint64_t key) {
    for (int i = 0; i < joined_count; ++i) {
      if (joined[i].key != key) continue;
      BookMoveEntry& e = book_moves[(*count)++];
      e.move = move;
      e.key = key;
      e.flags = static_cast<int>(joined[i].status >> 24);
      e.learn = LearnCentipawns(joined[i].learn);
      e.played = static_cast<int>(joined[i].status & 0xFFFFFF) + (FindingPonderMove ? 1 : 0);
      const int material = wtm ? block->pos.material : -block->pos.material;
      e.score = EvaluatePosition(block, 2, wtm, -99999, 99999) - material;
      e.start_percent = 0;
      for (int s = 0; s < start_count; ++s)
        if (start_list[s].key == key) {
          e.flags |= static_cast<int>(start_list[s].status >> 24);
          e.start_percent = static_cast<int>(start_list[s].status & 0xFFFFFF);
          break;
        }
      total_played += e.played;
      break;
    }
  });
  root.total = total_played > 1 ? total_played : 1;
  return no_repeat;
}

// Screening: marks weak moves "?" (rare, never won by the mover, learned as bad) unless the start book
// or a "!" vouches for them, and good ones "!".
void ScreenBookMoves(int count, int wtm) {
  int most = -999999;
  for (int i = 0; i < count; ++i)
    if (!(book_moves[i].flags & kBookBad) && book_moves[i].played > most) most = book_moves[i].played;
  const int m10 = most / 10;
  for (int i = 0; i < count; ++i) {
    BookMoveEntry& e = book_moves[i];
    if (e.learn <= -80 && !e.start_percent && !GoodMark(e.flags)) e.flags |= kBookBad;
    if (!(e.flags & MoverBit(wtm)) && !e.start_percent && !GoodMark(e.flags)) e.flags |= kBookBad;
    if (e.played < m10 && !e.start_percent && BookRandom && !GoodMark(e.flags)) e.flags |= kBookBad;
    if (e.learn >= 100 && !(e.flags & (kBookBlunder | kBookBad))) e.flags |= kBookGood;
    if (e.start_percent) e.flags |= kBookGood;
  }
}

// Values: each move's sort value from its count, learned value and score, scaled over the moves not
// marked "?", the annotation bonuses, then the list sorted by start-book percentage and value.
void ValueBookMoves(int count) {
  int most_played = 0;
  for (int i = 0; i < count; ++i)
    if (book_moves[i].played > most_played) most_played = book_moves[i].played;
  int min_l = 999999, max_l = -999999, min_e = 999999, max_e = -999999;
  for (int i = 0; i < count; ++i) {
    const BookMoveEntry& e = book_moves[i];
    if (e.flags & kBookBad) continue;
    if (e.learn < min_l) min_l = e.learn;
    if (e.learn > max_l) max_l = e.learn;
    if (e.score < min_e) min_e = e.score;
    if (e.score > max_e) max_e = e.score;
  }
  const double m = most_played + 1;
  bool any_good = false;
  for (int i = 0; i < count; ++i) {
    BookMoveEntry& e = book_moves[i];
    double v = 1 + e.played / m * 1000 * BookFrequencyWeight;
    if (min_l < max_l) v += static_cast<double>(e.learn - min_l) / (max_l - min_l) * 1000 * BookLearnWeight;
    if (min_e < max_e) v += static_cast<double>(e.score - min_e) / std::max(max_e - min_e, 50) * 1000 * BookEvalWeight;
    e.sortv = static_cast<float>(v);
    if (GoodMark(e.flags)) any_good = true;
  }
  if (any_good)
    for (int i = 0; i < count; ++i) {
      BookMoveEntry& e = book_moves[i];
      if (GoodMark(e.flags)) e.sortv += 8000;
      if (!(e.flags & (kBookBlunder | kBookBad))) e.sortv += 4000;
    }
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < count; ++i) {
      BookMoveEntry& a = book_moves[i];
      BookMoveEntry& b = book_moves[i + 1];
      if (a.start_percent < b.start_percent || (a.start_percent == b.start_percent && a.sortv < b.sortv)) {
        std::swap(a, b);
        swapped = true;
      }
    }
  }
}

// The "P" column: whether the move may be played. The screening table (full) also counts a start-book
// percentage and a "!".
const char* PlayableMark(const BookMoveEntry& e, int wtm, bool full) {
  if ((e.flags & BookAcceptMask) && !(e.flags & BookRejectMask)) return "  Y";
  if (e.flags & BookRejectMask) return "  N";
  if (full) return (e.start_percent || GoodMark(e.flags) || (e.flags & MoverBit(wtm))) ? "  Y" : "  N";
  return (e.flags & MoverBit(wtm)) ? "  Y" : "  N";
}

void ShowScreening(const ProbeRoot& root, int count) {
  Print(kDisplayGeneral, "  after screening, the following moves can be played\n");
  Print(kDisplayGeneral, "  move     played    %%  score    learn    sortv   P%%  P\n");
  for (int i = 0; i < count; ++i) {
    const BookMoveEntry& e = book_moves[i];
    Print(kDisplayGeneral, "%6s%s   %6d  %3d%s%9.2f %9.1f %3d%s\n", MoveText(root.block, e.move, root.wtm),
          AnnotationField(e.flags), e.played, static_cast<int>(e.played * 100 / root.total),
          ScoreText(e.score, root.wtm), e.learn / 100.0, e.sortv, e.start_percent, PlayableMark(e, root.wtm, true));
  }
}

// Keep: the moves with a start-book percentage when there are any, else those not marked "?"; their
// values rounded, and the kibitz text of the kept moves. The number kept.
int KeepBookMoves(const ProbeRoot& root, int count) {
  bool any_start = false;
  for (int i = 0; i < count; ++i)
    if (book_moves[i].start_percent) any_start = true;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const BookMoveEntry& e = book_moves[i];
    if (any_start ? e.start_percent != 0 : !(e.flags & (kBookBlunder | kBookBad))) book_moves[kept++] = e;
  }
  for (int i = 0; i < kept; ++i) book_moves[i].sortv = std::round(book_moves[i].sortv);
  if (!FindingPonderMove) {
    KibitzText[0] = 0;
    if (kept) {
      std::size_t used = std::snprintf(KibitzText, kKibitzTextSize, "book moves (");
      for (int i = 0; i < kept && used < kKibitzTextSize; ++i)
        used += std::snprintf(KibitzText + used, kKibitzTextSize - used, "%s%s %d%%", i ? ", " : "",
                              MoveText(root.block, book_moves[i].move, root.wtm),
                              static_cast<int>(book_moves[i].played * 100 / root.total));
      if (used < kKibitzTextSize) std::snprintf(KibitzText + used, kKibitzTextSize - used, ")\n");
    }
  }
  return kept;
}

// Candidates: of the kept moves, those with the best annotation the accept mask allows ("!!", then "!",
// then "="), else those sharing a bit with the mask, else all. *annotated when "!!" or "!" decided.
int SelectCandidates(int kept, bool* annotated) {
  *annotated = false;
  if (FindingPonderMove) return kept;
  const int a = BookAcceptMask;
  auto select = [&](auto test) {
    int c = 0;
    for (int i = 0; i < kept; ++i)
      if (test(book_moves[i])) book_moves[c++] = book_moves[i];
    return c;
  };
  auto count_if = [&](auto test) {
    int c = 0;
    for (int i = 0; i < kept; ++i) c += test(book_moves[i]) ? 1 : 0;
    return c;
  };
  auto has = [](int bit) { return [bit](const BookMoveEntry& e) { return (e.flags & bit) != 0; }; };
  if ((a & kBookExcellent) && count_if(has(kBookExcellent))) {
    *annotated = true;
    return select(has(kBookExcellent));
  }
  if ((a & kBookGood) && count_if(has(kBookGood))) {
    *annotated = true;
    return select(has(kBookGood));
  }
  if ((a & kBookEqual) && count_if(has(kBookEqual))) return select(has(kBookEqual));
  if (count_if(has(a))) return select(has(a));
  return kept;
}

void PrintMoveList(const ProbeRoot& root, const char* heading, int count) {
  Print(kDisplayGeneral, "%s", heading);
  for (int i = 0; i < count; ++i)
    Print(kDisplayGeneral, "%s%s", i ? ", " : "", MoveText(root.block, book_moves[i].move, root.wtm));
  Print(kDisplayGeneral, "}\n");
}

// The considered moves: the first of the candidates by the width (raised to the "!" candidates); the
// start-book moves among them get weights from their percentages. The number considered.
int ConsiderBookMoves(const ProbeRoot& root, int candidates) {
  PrintMoveList(root, "               book moves {", candidates);
  int good = 0;
  for (int i = 0; i < candidates; ++i) good += (book_moves[i].flags & kBookGood) ? 1 : 0;
  const int considered = BookConsideredCount(candidates, BookWidth, good);
  if (ShowBookStats) PrintMoveList(root, "               moves considered {", considered);
  double s = 0;
  int sp = 0;
  for (int i = 0; i < considered; ++i) {
    if (!book_moves[i].start_percent) s += book_moves[i].sortv;
    sp += book_moves[i].start_percent;
  }
  if (std::fabs(s) < 0.0001) s = 1000;
  if (sp > 99) sp = 99;
  for (int i = 0; i < considered; ++i)
    if (book_moves[i].start_percent)
      book_moves[i].sortv = static_cast<float>(s / (1 - sp / 100.0) * book_moves[i].start_percent / 100);
  if (ShowBookStats) {
    Print(kDisplayGeneral, "  move     played    %%  score     sortv  P%%  P\n");
    for (int i = 0; i < considered; ++i) {
      const BookMoveEntry& e = book_moves[i];
      Print(kDisplayGeneral, "%6s%s   %6d  %3d%s %9.1f %3d%s\n", MoveText(root.block, e.move, root.wtm),
            AnnotationField(e.flags), e.played, static_cast<int>(e.played * 100 / root.total),
            ScoreText(e.score, root.wtm), e.sortv, e.start_percent, PlayableMark(e, root.wtm, false));
    }
  }
  return considered;
}

void PlayOnly(SearchBlock* block, Move move) {
  PrincipalVariation& pv = block->pv[1];
  pv.path[1] = move;
  pv.pathl = 1;
  pv.pathd = 0;
}

// Choice, when pondering in tournament mode: a search over the moves that are not in the book.
int SearchNonBookMoves(const ProbeRoot& root, int considered) {
  BuildRootMoveList(root.wtm);
  int left = 0;
  for (int r = 0; r < RootMoveCount; ++r) {
    bool book = false;
    for (int i = 0; i < considered; ++i) book |= RootMoves[r].move == book_moves[i].move;
    if (!book) RootMoves[left++] = RootMoves[r];
  }
  RootMoveCount = left;
  Print(kDisplayGeneral, "               moves considered {only non-book moves}\n");
  if (RootMoveCount > 1) {
    LastPV.pathd = 0;
    BookSearchRestricted = 1;
    IterativeDeepening(root.wtm, 1, 1);
    BookSearchRestricted = 0;
    return 1;
  }
  PlayOnly(root.block, book_moves[0].move);
  return 1;
}

// Choice without chance: the best-annotated move, or a search over the considered moves (0 when it
// finds them all worse than -50).
int SearchBookMoves(const ProbeRoot& root, int considered, bool annotated) {
  if (annotated) {
    PlayOnly(root.block, book_moves[0].move);
    return 1;
  }
  for (int i = 0; i < considered; ++i) RootMoves[i] = {0, book_moves[i].move, 0};
  RootMoveCount = considered;
  LastPV.pathd = 0;
  BookSearchRestricted = 1;
  const int v = IterativeDeepening(root.wtm, 1, 1);
  BookSearchRestricted = 0;
  AbortSearch = 0;
  if (v < -50) {
    LastPV.pathd = 0;
    return 0;
  }
  return 1;
}

// Choice by chance: a weighted random walk over the considered moves, with the most played reply to
// ponder on.
int ChooseBookMove(const ProbeRoot& root, int considered) {
  SearchBlock* block = root.block;
  const int wtm = root.wtm;
  std::uint32_t r = Random32();
  for (int k = static_cast<int>((ReadClock() / 100) % 13); k > 0; --k) r = Random32();
  float weights[kMaxBookMoves];
  for (int i = 0; i < considered; ++i) weights[i] = book_moves[i].sortv;
  const int chosen = BookWeightedChoice(weights, considered, book_moves[0].start_percent == 0, r);
  const BookMoveEntry& e = book_moves[chosen];
  PlayOnly(block, e.move);
  PrincipalVariation& pv = block->pv[1];
  char move_text[16], ponder_text[16] = "";
  std::snprintf(move_text, sizeof move_text, "%s", MoveText(block, e.move, wtm));
  Move ponder = 0;
  if (TournamentMode != 1) {
    MakeMove(block, 1, e.move, wtm);
    ponder = BookPonderMove(block, wtm ^ 1);
    if (ponder) {
      pv.path[2] = ponder;
      pv.pathl = 2;
      std::snprintf(ponder_text, sizeof ponder_text, "%s", MoveToSan(block, ponder, 2, wtm ^ 1));
    }
    UnmakeMove(block, 1, e.move, wtm);
  }
  BookCandidateKey = e.key;
  Print(kDisplayGeneral, "               book   0.0s    %3d%%   ", static_cast<int>(e.played * 100 / root.total));
  Print(kDisplayGeneral, " %s", move_text);
  Print(kDisplayGeneral, "%s", FirstAnnotation(e.flags & BookAcceptMask & 0x1F));
  if (ponder) Print(kDisplayGeneral, " %s", ponder_text);
  Print(kDisplayGeneral, "\n");
  return 1;
}

}  // namespace

int BookProbe(SearchBlock* block, int wtm, int root_list_ready) {
  if (MovesOutOfBook > 6) return 0;
  if (!root_list_ready) BuildRootMoveList(wtm);
  ProbeRoot root{block, wtm, block->pos.hash_key};

  int start_count = 0;
  if (!ReadStartBook(root, &start_count)) return 0;
  if (!BookFile) return 0;
  long offset;
  const int n = ReadBookCluster(BookFile, root.key, &offset);
  if (offset > 0) BookClusterOffset = offset;
  if (n == 0 && start_count == 0) return 0;
  const int joined_count = JoinBooks(n, start_count);

  int count = 0;
  if (!BuildBookMoves(root, joined_count, start_count, &count)) return 0;
  if (count == 0) return 0;
  BookMoveCount = count;
  ScreenBookMoves(count, wtm);
  ValueBookMoves(count);
  if (ShowBookStats) ShowScreening(root, count);

  const int kept = KeepBookMoves(root, count);
  bool annotated = false;
  const int candidates = SelectCandidates(kept, &annotated);
  if (candidates == 0) return 0;
  const int considered = ConsiderBookMoves(root, candidates);

  // Choice.
  if (considered == 0 && !(TournamentMode == 1 && FindingPonderMove)) return 0;
  if (FindingPonderMove && TournamentMode == 1) return SearchNonBookMoves(root, considered);
  if (FindingPonderMove) return ChooseBookMove(root, considered);
  if (BookRandom == 0 || (TournamentMode == 1 && book_moves[considered - 1].played < BookTrigger))
    return SearchBookMoves(root, considered, annotated);
  return ChooseBookMove(root, considered);
}

}  // namespace tolvak
