// The book file: an index of 32,768 cluster offsets, clusters of 16-byte records, the version word last.
// Every field is read and written byte by byte in little-endian order, so a book moves between hosts.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/search_block.h"

namespace tolvak {

struct BookRecord {
  std::uint64_t key;     // book key of the move
  std::uint32_t status;  // bits 0-23 played count (start book: percentage), bits 24-31 flags
  float learn;           // learned value in pawns
};

inline constexpr int kBookIndexEntries = 32768;
inline constexpr long kBookClustersStart = 4L * kBookIndexEntries;  // 131,072
inline constexpr int kBookRecordBytes = 16;
// One cluster is read into one buffer of this many records; more on file count as absent.
inline constexpr int kBookBufferRecords = 8000;
inline constexpr std::uint32_t kBookVersionWord = (23u << 16) + 3;

// Flags byte bits.
inline constexpr int kBookBlunder = 0x01;    // "??"
inline constexpr int kBookBad = 0x02;        // "?"
inline constexpr int kBookEqual = 0x04;      // "="
inline constexpr int kBookGood = 0x08;       // "!"
inline constexpr int kBookExcellent = 0x10;  // "!!"
inline constexpr int kBookBlackWon = 0x20;
inline constexpr int kBookDrawn = 0x40;
inline constexpr int kBookWhiteWon = 0x80;

inline std::uint32_t ReadU32LE(const unsigned char* b) {
  return b[0] | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
}
inline std::uint64_t ReadU64LE(const unsigned char* b) {
  return ReadU32LE(b) | (std::uint64_t{ReadU32LE(b + 4)} << 32);
}
float ReadF32LE(const unsigned char* b);
void PutU32LE(unsigned char* b, std::uint32_t v);
void PutU64LE(unsigned char* b, std::uint64_t v);
void PutF32LE(unsigned char* b, float v);

// The open books, the one home of their handles. Several handles may hold the same stream
// (ActiveStartBook is one of the others, or a special player's book): a stream is closed only through
// CloseBookStream, which forgets it in every handle. The test suites and the benchmark take BookFile and
// ActiveStartBook away while they search.
inline std::FILE* BookFile = nullptr;           // "book.bin", null when the book is off
inline std::FILE* StartBookFile = nullptr;      // "books.bin"
inline std::FILE* ComputerBookFile = nullptr;   // "bookc.bin"
inline std::FILE* ActiveStartBook = nullptr;    // the start book the probe consults
inline std::FILE* SpecialPlayerBook = nullptr;  // opened by "name" or "book on"; closed when replaced

inline BookRecord BookRecordBuffer[kBookBufferRecords];

// Reads count records (at most the buffer) at the stream's position; returns the number decoded, which
// is less than asked on a short read.
int ReadBookRecords(std::FILE* file, int count, BookRecord* records);
// Writes count records (at most the buffer); 1 when all bytes were written.
int WriteBookRecords(std::FILE* file, int count, const BookRecord* records);

// Book key of move made by side white_moved: parent key's top 16 bits, the child key (complemented
// when Black moved) below.
inline std::uint64_t BookKey(std::uint64_t parent, std::uint64_t child, int white_moved) {
  std::uint64_t x = white_moved ? child : ~child;
  return (parent & 0xFFFF000000000000ULL) | (x & 0x0000FFFFFFFFFFFFULL);
}
inline int BookSlot(std::uint64_t key) { return static_cast<int>(key >> 49); }

// Reads the cluster of the position with this key into BookRecordBuffer. Returns the number of records
// (0 when none) and the cluster offset in *offset (0 when the slot is empty). A count beyond the buffer
// is cut to the buffer; a short read keeps the records read whole.
int ReadBookCluster(std::FILE* file, std::uint64_t position_key, long* offset);
// Reads the cluster at a known offset; the same result rules.
int ReadBookClusterAt(std::FILE* file, long offset);
// Rewrites count records of the cluster at offset in place (the count word stays); 1 on success.
int RewriteBookCluster(std::FILE* file, long offset, int count);

// 1 when the stream holds at least an index and a version word, with the version's major part 23 or
// more. Prints nothing.
int BookLooksSound(std::FILE* file, std::uint32_t* version);

// Start-up: opens book.bin, books.bin and bookc.bin in BookPath and checks book.bin.
void OpenBookFiles();
// "book on" / "book off".
void BookOn();
void BookOff();
// Closes stream (null: nothing) and clears every handle that holds it.
void CloseBookStream(std::FILE* stream);
// Closes every open book stream once and clears all handles ("book off", the program's exit).
void CloseBookFiles();
// Makes stream the start book in use (closing a special player's book that it replaces).
void SetActiveStartBook(std::FILE* stream);
// Closes BookFile (if open) and makes stream the main book.
void ReplaceMainBook(std::FILE* stream);

}  // namespace tolvak
