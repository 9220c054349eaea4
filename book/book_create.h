// Book creation from a PGN file: every move up to a ply limit becomes a sort record; full buffers are
// sorted into run files "sort.N" in the working directory, and a merge over the runs writes the book.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/search_block.h"

namespace tolvak {

#pragma pack(push, 1)
struct BookSortRecord {
  std::uint64_t key;
  std::uint8_t flags;  // annotation bits | result bits (0x80 White won, 0x20 Black won, 0x40 drawn)
  std::uint8_t info;   // 128 when White moved, plus the "play" percentage (0-127)
};
#pragma pack(pop)
static_assert(sizeof(BookSortRecord) == 10);

inline constexpr int kBookSortBufferRecords = 4000000;
// Records per sort buffer; tests lower it to force several runs with a small file.
inline int BookSortBufferRecords = kBookSortBufferRecords;
inline constexpr int kMergeBufferRecords = 1000;
inline constexpr int kMaxSortRuns = 103;

// Flag bits of an annotation text ("??" 0x01, "?" 0x02, "=" 0x04, "!" 0x08, "!!" 0x10, ORed).
int PGNAnnotationMask(const char* text);
int CompareBookKeys(const void* a, const void* b);
// Sorts and writes run file "sort.<run>"; 1 on success.
int WriteSortedRun(BookSortRecord* records, int count, int run);
// first non-zero: opens runs 1..runs. Each call gives the smallest key over the runs (lowest run on
// ties); the all-zero record marks the end (then every run is closed). 0 when a run cannot be opened.
int NextMergedRecord(int runs, int first, BookSortRecord* out);
// The 'play' value of a comment, kept within the seven bits below the mover bit.
inline int ClampPlayValue(int play) { return play < 0 ? 0 : play > 127 ? 127 : play; }

// Builds the book book_name (".bin" appended when the name lacks it; a name without "book.bin" makes a
// start book) from the games of pgn_path: moves up to max_ply plies, positions played at least min_play
// times, and none lost more often than won by win_lose_percent (L x percent / 100 > W; 0 switches the
// rule off). The new book stays open as the main book.
void CreateBook(SearchBlock* block, const char* pgn_path, const char* book_name, int max_ply, int min_play,
                double win_lose_percent);

}  // namespace tolvak
