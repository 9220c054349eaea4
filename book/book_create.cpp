/*
 * Builds a book by external sorting, so memory holds one buffer of moves while the games are read.
 * CreateBook drives it: ParseGames replays the games on the caller's SearchBlock and turns
 * accepted moves into sort records, WriteSortedRun saves them in key order, and MergeRuns pulls
 * them back through NextMergedRecord and writes the clusters. The run files must be complete
 * before the merge begins and are deleted after it. Merge state sits in file-level arrays and the
 * new book in the global BookFile, so two creations cannot overlap.
 */
#include "book/book_create.h"

#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/game_state.h"
#include "board/output.h"
#include "board/pgn_reader.h"
#include "board/setup.h"
#include "book/book_file.h"
#include "platform/fatal_exit.h"
#include "platform/file.h"

namespace tolvak {

int PGNAnnotationMask(const char* text) {
  int mask = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '?') {
      if (p[1] == '?') {
        mask |= kBookBlunder;
        ++p;
      } else {
        mask |= kBookBad;
      }
    } else if (*p == '=') {
      mask |= kBookEqual;
    } else if (*p == '!') {
      if (p[1] == '!') {
        mask |= kBookExcellent;
        ++p;
      } else {
        mask |= kBookGood;
      }
    }
  }
  return mask;
}

// Takes whole sort records, because the key is their first member. Packed 10-byte records can
// leave a key unaligned, so it is copied out. Subtracting instead of comparing would cut a 64-bit
// difference to an int.
int CompareBookKeys(const void* a, const void* b) {
  std::uint64_t x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x < y ? -1 : x > y ? 1 : 0;
}

namespace {

void RunName(char* name, int size, int run) { std::snprintf(name, size, "sort.%d", run); }

// State of the one merge in progress, indexed by run number. Runs count from 1, so that 0 can mean
// "no run" when NextMergedRecord picks the best.
std::FILE* run_files[kMaxSortRuns + 1];
BookSortRecord* run_buffers[kMaxSortRuns + 1];
int run_left[kMaxSortRuns + 1];
int run_next[kMaxSortRuns + 1];

// A count of 0 after this call means the run is exhausted, since buffers are refilled as soon as
// they run empty.
void FillRun(int run) {
  run_left[run] = static_cast<int>(
      std::fread(run_buffers[run], sizeof(BookSortRecord), kMergeBufferRecords, run_files[run]));
  run_next[run] = 0;
}

}  // namespace

int WriteSortedRun(BookSortRecord* records, int count, int run) {
  // qsort leaves equal keys in no fixed order; the merge only ORs and adds over them, so that does
  // no harm.
  std::qsort(records, count, sizeof(BookSortRecord), CompareBookKeys);
  char name[32];
  RunName(name, sizeof name, run);
  std::FILE* out = std::fopen(name, "wb+");
  if (!out) {
    std::printf("ERROR.  unable to open sort output file\n");
    return 0;
  }
  std::size_t n = std::fwrite(records, sizeof(BookSortRecord), count, out);
  if (n != static_cast<std::size_t>(count)) Print(kDisplayAlways, "ERROR!  write failed, disk probably full.\n");
  std::fclose(out);
  return n == static_cast<std::size_t>(count);
}

int NextMergedRecord(int runs, int first, BookSortRecord* out) {
  if (runs > kMaxSortRuns) runs = kMaxSortRuns;
  if (first) {
    for (int i = 1; i <= runs; ++i) {
      char name[32];
      RunName(name, sizeof name, i);
      run_files[i] = std::fopen(name, "rb");
      if (!run_files[i]) {
        std::printf("unable to open sort.%d file, may be too many files open.\n", i);
        std::fflush(stdout);
        FatalExit(1);
      }
      run_buffers[i] = static_cast<BookSortRecord*>(std::malloc(sizeof(BookSortRecord) * kMergeBufferRecords));
      if (!run_buffers[i]) {
        std::printf("out of memory.  aborting. \n");
        std::fflush(stdout);
        FatalExit(1);
      }
      FillRun(i);
    }
  }
  int best = 0;
  for (int i = 1; i <= runs; ++i) {
    if (!run_files[i] || run_left[i] <= 0) continue;
    if (!best || CompareBookKeys(&run_buffers[i][run_next[i]], &run_buffers[best][run_next[best]]) < 0) best = i;
  }
  if (!best) {
    for (int i = 1; i <= runs; ++i) {
      if (run_files[i]) std::fclose(run_files[i]);
      run_files[i] = nullptr;
      std::free(run_buffers[i]);
      run_buffers[i] = nullptr;
    }
    *out = BookSortRecord{0, 0, 0};
    return 1;
  }
  *out = run_buffers[best][run_next[best]];
  run_next[best] += 1;
  // The record was copied out above, so the refill may overwrite the buffer it came from.
  if (--run_left[best] == 0) FillRun(best);
  return 1;
}

namespace {

// discarded_ply counts single moves, while discarded_min, discarded_winlose and unique count
// distinct keys after merging.
struct CreationCounts {
  int moves = 0, games = 0, errors = 0, discarded_ply = 0, discarded_min = 0, discarded_winlose = 0;
  int unique = 0, deepest = 0, longest = 0;
};

// Separates leftovers such as "12." or "1-0", which are skipped quietly, from tokens reported as
// illegal moves.
bool OnlyResultCharacters(const char* token) {
  return token[0] && std::strspn(token, "0123456789/-.*") == std::strlen(token);
}

// Counts from the mover's side. A draw (0x40) changes neither count; the unknown result 0xA0 has
// both winner bits set and adds one win and one loss.
void AddWinLose(const BookSortRecord& r, int& w, int& l) {
  bool white_moved = r.info & 128;
  if (r.flags & kBookWhiteWon) (white_moved ? w : l) += 1;
  if (r.flags & kBookBlackWon) (white_moved ? l : w) += 1;
}

void WriteU32At(std::FILE* f, std::uint32_t v) {
  unsigned char b[4];
  PutU32LE(b, v);
  if (std::fwrite(b, 1, 4, f) != 4) Print(kDisplayAlways, "ERROR!  write failed, disk probably full.\n");
}

void RemoveRuns(int runs) {
  for (int i = 1; i <= runs; ++i) {
    char name[32];
    RunName(name, sizeof name, i);
    std::remove(name);
  }
}

// Sets the result of the games that follow from a "Result" tag line.
void ReadResultTag(const char* line, int* result) {
  if (std::strstr(line, "1-0"))
    *result = 0x80;
  else if (std::strstr(line, "0-1"))
    *result = 0x20;
  else if (std::strstr(line, "1/2-1/2"))
    *result = 0x40;
  else if (std::strstr(line, "*"))
    *result = 0xA0;
}

// The PGN pass. Every move of every game up to maxply plies becomes a sort record in buffer; a full
// buffer is sorted and written as the next run. The number of runs written, the last part-filled
// buffer included.
int ParseGames(SearchBlock* block, std::FILE* pgn, BookSortRecord* buffer, int maxply, CreationCounts& c) {
  const char* progress = ".";
  int runs = 0, stored = 0, result = 0xA0;
  bool runs_full = false;
  int h = ReadPGNItem(pgn, 0);
  while (h != kPgnTag && h != kPgnEnd) h = ReadPGNItem(pgn, 0);
  while (true) {
    if (h < 0) {
      Print(kDisplayAlways, "end-of-file reached\n");
      break;
    }
    if (h == kPgnTag) {
      // "Site" marks a new game and resets the result to unknown, so a "Result" tag counts only
      // when it comes later, as in the usual PGN tag order.
      if (std::strstr(CommandLine, "Site")) {
        c.games += 1;
        result = 0xA0;
      } else if (std::strstr(CommandLine, "esult")) {
        ReadResultTag(CommandLine, &result);
      }
      h = ReadPGNItem(pgn, 0);
    } else if (h == kPgnMove) {
      SetInitialPosition(block);
      // The moves below are parsed and made at ply 2, so that element needs the starting state.
      block->position_state[1] = block->position_state[2] = block->position_state[0];
      // A FEN tag may have set up a position with Black to move.
      int ply = 0, move_number = 1, side = WhiteToMove;
      while (h == kPgnMove) {
        char token[kCommandLineSize];
        std::snprintf(token, sizeof token, "%s", CommandLine);
        int mask = 0;
        // The annotation is cut off before parsing: "Nf3!?" becomes "Nf3" with mask 0x0A. A "="
        // ahead of the first mark, as in "e8=Q!", sets no flag.
        if (char* mark = std::strpbrk(token, "?!")) {
          mask = PGNAnnotationMask(mark);
          *mark = 0;
        }
        if (std::strchr(token, '$') || std::strchr(token, '*')) {
          h = ReadPGNItem(pgn, 0);
          continue;
        }
        bool taken = false;
        // Past the ply limit a token is counted without being parsed, so it cannot raise an
        // illegal-move error.
        if (ply < maxply && !runs_full) {
          int move = ParsePGNMoveToken(block, token, 2, side);
          if (move > 0) {
            taken = true;
            c.moves += 1;
            ply += 1;
            if (ply > c.deepest) c.deepest = ply;
            // Saved before MakeMove changes hash_key: the parent's top bits are what put one
            // position's moves into the same cluster.
            const std::uint64_t parent = block->pos.hash_key;
            MakeMove(block, 2, static_cast<Move>(move), side);
            // After a pawn move or capture no earlier position can recur, so the repetition lists
            // restart.
            if (block->position_state[3].rule_50_moves == 0) block->rep_index[0] = block->rep_index[1] = 0;
            // Copying the new state back lets the next move be made at ply 2 again, however long
            // the game.
            block->position_state[2] = block->position_state[3];
            BookSortRecord& r = buffer[stored++];
            r.key = BookKey(parent, block->pos.hash_key, side);
            // result is never 0, so flags is not either; that keeps a real record distinct from
            // the all-zero end mark.
            r.flags = static_cast<std::uint8_t>(mask | result);
            // A White move with play value 50 gives 128 + 50 = 178; clamping keeps the value out
            // of the mover bit.
            r.info = static_cast<std::uint8_t>(128 * side + ClampPlayValue(BookPlayValue));
            if (stored == BookSortBufferRecords) {
              // With buffers of 4,000,000 records, 103 runs hold 412,000,000 moves.
              if (runs < kMaxSortRuns) {
                WriteSortedRun(buffer, stored, ++runs);
                progress = "S";
              } else {
                Print(kDisplayAlways, "ERROR!  more than %d sort runs, the rest of the file is not read.\n",
                      kMaxSortRuns);
                runs_full = true;
              }
              stored = 0;
            }
            if (c.moves % 100000 == 0) {
              std::printf("%s", progress);
              progress = ".";
              if (c.moves % 6000000 == 0) std::printf(" (%dk)\n", c.moves / 1000);
              std::fflush(stdout);
            }
            if (!side) move_number += 1;
            side ^= 1;
          }
        } else {
          c.discarded_ply += 1;
          taken = true;
        }
        if (!taken && !OnlyResultCharacters(token)) {
          // Later moves make no sense without the right position, so the rest of the game is
          // skipped; moves already stored remain.
          c.errors += 1;
          Print(kDisplayAlways, "ERROR!  move %d: %s is illegal (line %d)\n", move_number, token, ReadPGNItem(pgn, -2));
          ReadPGNItem(pgn, -1);
          DisplayBoard(stdout, block->pos);
          h = ReadPGNItem(pgn, 0);
          while (h != kPgnTag && h != kPgnEnd) h = ReadPGNItem(pgn, 0);
          break;
        }
        h = ReadPGNItem(pgn, 0);
      }
    } else {
      h = ReadPGNItem(pgn, 0);
    }
    if (std::strcmp(CommandLine, "end") == 0 || h == kPgnEnd) break;
  }
  if (stored > 0 && !runs_full) WriteSortedRun(buffer, stored, ++runs);
  return runs;
}

// What a book keeps of the moves parsed.
struct MergeRules {
  bool start_book;  // the count field holds the "play" percentage, not the number of games
  int minplay;
  double winlose;   // a fraction; 0 switches the rule off
};

// The sort and merge pass. Equal keys over the runs become one record each; positions played fewer
// than minplay times or lost too often are dropped, the rest are written as clusters behind the index
// into the book file name, created again, with the version word last. The book stays open as the
// main book. false when it cannot be created (the runs are removed all the same).
bool MergeRuns(const char* name, int runs, const MergeRules& rules, CreationCounts& c) {
  std::printf("merging sorted files (%d) (100k/dot)\n", runs);
  std::fflush(stdout);
  std::uint32_t* index = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * kBookIndexEntries));
  if (!index) {
    Print(kDisplayAlways, "Unable to malloc() index block, aborting\n");
    FatalExit(1);
  }
  // ReadBookCluster reads this value back as -1 and takes an offset of 0 or less as an empty slot.
  for (int i = 0; i < kBookIndexEntries; ++i) index[i] = 0xFFFFFFFFu;
  BookSortRecord r;
  NextMergedRecord(runs, 1, &r);
  // The low 24 bits stay zero for a normal book until the played count is added: flags 0x88 with 3
  // games end as 0x88000003.
  auto status_of = [&rules](const BookSortRecord& x) {
    return (std::uint32_t{x.flags} << 24) | (rules.start_book ? (x.info & 0x7Fu) : 0u);
  };
  // These variables describe the group of equal keys being gathered, while r is read ahead to show
  // where the group ends.
  std::uint64_t key = r.key;
  std::uint32_t status = status_of(r);
  int played = 1, w = 0, l = 0;
  AddWinLose(r, w, l);
  // Closed in a call of its own: in the next line fopen runs, and empties the file, before
  // ReplaceMainBook could close the old stream.
  ReplaceMainBook(nullptr);
  ReplaceMainBook(std::fopen(name, "wb+"));
  if (!BookFile) {
    Print(kDisplayAlways, "ERROR!  unable to create %s.\n", name);
    while (r.key || r.flags || r.info) NextMergedRecord(runs, 0, &r);
    // Draining the runs to the end mark made NextMergedRecord close them, so they can be deleted
    // now.
    RemoveRuns(runs);
    std::free(index);
    return false;
  }
  std::FILE* book = BookFile;
  std::fseek(book, kBookClustersStart, SEEK_SET);
  long cluster_start = kBookClustersStart;
  index[BookSlot(key)] = static_cast<std::uint32_t>(cluster_start);
  std::fseek(book, kBookClustersStart + 4, SEEK_SET);
  int cluster_size = 0;
  long merged = 0;
  while (true) {
    NextMergedRecord(runs, 0, &r);
    const bool end = !r.key && !r.flags && !r.info;
    merged += 1;
    if (merged % 100000 == 0) {
      std::printf(".");
      if (merged % 6000000 == 0) std::printf(" (%ldk)\n", merged / 1000);
      std::fflush(stdout);
    }
    if (!end && r.key == key) {
      played += 1;
      status |= status_of(r);
      AddWinLose(r, w, l);
      continue;
    }
    // The rules are tried in turn, so a key failing both is counted once. With winlose 0.5, 5
    // losses against 2 wins drop a key (2.5 > 2); against 3 wins it stays.
    if (played < rules.minplay) {
      c.discarded_min += 1;
    } else if (l * rules.winlose > w) {
      c.discarded_winlose += 1;
    } else {
      c.unique += 1;
      cluster_size += 1;
      if (cluster_size > c.longest) c.longest = cluster_size;
      if (!rules.start_book) status += static_cast<std::uint32_t>(played);
      unsigned char bytes[kBookRecordBytes];
      PutU64LE(bytes, key);
      PutU32LE(bytes + 8, status);
      PutF32LE(bytes + 12, 0.0f);
      if (std::fwrite(bytes, 1, kBookRecordBytes, book) != kBookRecordBytes)
        Print(kDisplayAlways, "ERROR!  write failed, disk probably full.\n");
    }
    // Sorted keys keep a slot's records together, so a change of slot closes the cluster. Its
    // count, known only now, goes into the four bytes left free at its start. Three records from
    // 131,072 take 4 + 48 bytes, so the next cluster starts at 131,124 and its records at 131,128.
    // A cluster that lost all its keys keeps a count of 0.
    if (end || BookSlot(r.key) != BookSlot(key)) {
      long p = std::ftell(book);
      std::fseek(book, cluster_start, SEEK_SET);
      WriteU32At(book, static_cast<std::uint32_t>(cluster_size));
      if (end) break;
      std::fseek(book, p + 4, SEEK_SET);
      cluster_start = p;
      index[BookSlot(r.key)] = static_cast<std::uint32_t>(p);
      cluster_size = 0;
    }
    key = r.key;
    status = status_of(r);
    played = 1;
    w = l = 0;
    AddWinLose(r, w, l);
  }
  std::fseek(book, 0, SEEK_SET);
  {
    static unsigned char bytes[4 * kBookIndexEntries];
    for (int i = 0; i < kBookIndexEntries; ++i) PutU32LE(bytes + 4 * i, index[i]);
    if (std::fwrite(bytes, 1, sizeof bytes, book) != sizeof bytes)
      Print(kDisplayAlways, "ERROR!  write failed, disk probably full.\n");
  }
  // The version word has to be the last four bytes, which is where BookLooksSound reads it.
  std::fseek(book, 0, SEEK_END);
  WriteU32At(book, kBookVersionWord);
  std::fflush(book);
  RemoveRuns(runs);
  std::free(index);
  return true;
}

void ReportCreation(const CreationCounts& c, int maxply, const MergeRules& rules, std::uint32_t start_time) {
  Print(kDisplayAlways, "\n\nparsed %d moves (%d games).\n", c.moves, c.games);
  Print(kDisplayAlways, "found %d errors during parsing.\n", c.errors);
  Print(kDisplayAlways, "discarded %d moves (maxply=%d).\n", c.discarded_ply, maxply);
  Print(kDisplayAlways, "discarded %d moves (minplayed=%d).\n", c.discarded_min, rules.minplay);
  Print(kDisplayAlways, "discarded %d moves (win/lose=%.1f%%).\n", c.discarded_winlose, rules.winlose * 100);
  Print(kDisplayAlways, "book contains %d unique positions.\n", c.unique);
  Print(kDisplayAlways, "deepest book line was %d plies.\n", c.deepest);
  Print(kDisplayAlways, "longest cluster of moves was %d.\n", c.longest);
  Print(kDisplayAlways, "time used:  %s elapsed.\n", FormatTime(ReadClock() - start_time));
}

// The block's position served as scratch; the game goes back to the standard initial position.
void ResetScratchPosition(SearchBlock* block) {
  InitialPositionText[0] = 0;
  SetInitialPosition(block);
}

}  // namespace

void CreateBook(SearchBlock* block, const char* pgn_path, const char* book_name, int max_ply, int min_play,
                double win_lose_percent) {
  char name[256];
  std::snprintf(name, sizeof name, "%s%s", book_name, std::strstr(book_name, ".bin") ? "" : ".bin");
  // "book" and "mybook" lead to a normal book, but "books" becomes "books.bin", which does not
  // contain "book.bin", and makes a start book. 50 percent becomes 0.5.
  const MergeRules rules{!std::strstr(name, "book.bin"), min_play, win_lose_percent / 100};

  std::FILE* pgn = OpenRegularFile(pgn_path);
  if (!pgn) {
    std::printf("file %s does not exist.\n", pgn_path);
    std::fflush(stdout);
    return;
  }
  ReadPGNItem(nullptr, 0);
  // Opening now shows before the long parse whether the book can be created, and empties an
  // existing file of that name. MergeRuns opens it again.
  ReplaceMainBook(std::fopen(name, "wb+"));
  BookSortRecord* buffer = static_cast<BookSortRecord*>(std::malloc(sizeof(BookSortRecord) * BookSortBufferRecords));
  if (!buffer) {
    Print(kDisplayAlways, "Unable to malloc() sort buffer, aborting\n");
    FatalExit(1);
  }
  if (BookFile) std::fseek(BookFile, 0, SEEK_SET);
  std::printf("parsing pgn move file (100k moves/dot)\n");
  std::fflush(stdout);
  const std::uint32_t start_time = ReadClock();
  if (!BookFile) {
    // The book cannot be created: nothing is parsed, and nothing of the creation stays behind.
    std::free(buffer);
    std::fclose(pgn);
    ResetScratchPosition(block);
    return;
  }

  CreationCounts c;
  const int runs = ParseGames(block, pgn, buffer, max_ply, c);
  if (pgn != stdin) std::fclose(pgn);
  std::free(buffer);
  std::printf("S  <done>\n");
  std::fflush(stdout);
  if (c.moves == 0) {
    Print(kDisplayAlways, "ERROR - empty input PGN file\n");
    // An empty file is no book: it is not left open for the probe.
    ReplaceMainBook(nullptr);
    RemoveRuns(runs);
    ResetScratchPosition(block);
    return;
  }
  if (MergeRuns(name, runs, rules, c)) ReportCreation(c, max_ply, rules, start_time);
  ResetScratchPosition(block);
}

}  // namespace tolvak
