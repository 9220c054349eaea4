/*
 * Reads, rewrites and checks book files, and manages the streams open on them. A lookup goes from
 * position key to index slot to cluster offset, and the decoded records land in the shared
 * BookRecordBuffer, from which RewriteBookCluster writes them back. Since several global handles
 * may name one stream, closing goes through CloseBookStream, which keeps a closed stream from
 * staying behind in another handle.
 */
#include "book/book_file.h"

#include <cstring>

#include "board/game_state.h"
#include "board/output.h"

namespace tolvak {

float ReadF32LE(const unsigned char* b) {
  std::uint32_t bits = ReadU32LE(b);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Shifting makes the byte order independent of the host: the version word 0x00170003 is stored as
// 03 00 17 00.
void PutU32LE(unsigned char* b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
}

void PutU64LE(unsigned char* b, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
}

void PutF32LE(unsigned char* b, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  PutU32LE(b, bits);
}

namespace {
// Shared by the read and write functions, so each call overwrites what the last one left here.
unsigned char record_bytes[kBookBufferRecords * kBookRecordBytes];
}

int ReadBookRecords(std::FILE* file, int count, BookRecord* records) {
  if (count <= 0) return 0;
  if (count > kBookBufferRecords) count = kBookBufferRecords;
  std::size_t got = std::fread(record_bytes, 1, static_cast<std::size_t>(count) * kBookRecordBytes, file);
  // A partial record at the end is dropped: 40 bytes read give 2 records.
  int whole = static_cast<int>(got / kBookRecordBytes);
  for (int i = 0; i < whole; ++i) {
    const unsigned char* b = record_bytes + i * kBookRecordBytes;
    records[i].key = ReadU64LE(b);
    records[i].status = ReadU32LE(b + 8);
    records[i].learn = ReadF32LE(b + 12);
  }
  return whole;
}

int WriteBookRecords(std::FILE* file, int count, const BookRecord* records) {
  if (count <= 0) return 1;
  if (count > kBookBufferRecords) count = kBookBufferRecords;
  for (int i = 0; i < count; ++i) {
    unsigned char* b = record_bytes + i * kBookRecordBytes;
    PutU64LE(b, records[i].key);
    PutU32LE(b + 8, records[i].status);
    PutF32LE(b + 12, records[i].learn);
  }
  std::size_t n = static_cast<std::size_t>(count) * kBookRecordBytes;
  return std::fwrite(record_bytes, 1, n, file) == n;
}

int ReadBookClusterAt(std::FILE* file, long offset) {
  unsigned char word[4];
  if (std::fseek(file, offset, SEEK_SET) != 0 || std::fread(word, 1, 4, file) != 4) {
    Print(kDisplayAlways, "ERROR!  book file is truncated (cluster at %ld).\n", offset);
    return 0;
  }
  std::uint32_t n = ReadU32LE(word);
  // Compared as unsigned, so a huge count word is cut to 8,000 and cannot turn into a negative
  // count.
  int count = static_cast<int>(n > static_cast<std::uint32_t>(kBookBufferRecords) ? kBookBufferRecords : n);
  if (n > static_cast<std::uint32_t>(kBookBufferRecords))
    Print(kDisplayAlways, "ERROR!  book cluster at %ld holds %u records, more than the %d read.\n", offset, n,
          kBookBufferRecords);
  int got = ReadBookRecords(file, count, BookRecordBuffer);
  if (got < count) {
    // A cluster cut short is not trusted at all.
    Print(kDisplayAlways, "ERROR!  book file is truncated (cluster at %ld).\n", offset);
    return 0;
  }
  return count;
}

int ReadBookCluster(std::FILE* file, std::uint64_t position_key, long* offset) {
  *offset = 0;
  unsigned char word[4];
  // The slot is the key's top 15 bits, so the last entry lies at byte 4 x 32,767 = 131,068.
  // Positions that share those bits share a cluster, so records of other positions can come back
  // too.
  long at = 4L * BookSlot(position_key);
  if (std::fseek(file, at, SEEK_SET) != 0 || std::fread(word, 1, 4, file) != 4) {
    Print(kDisplayAlways, "ERROR!  book file is truncated (index entry %ld).\n", at / 4);
    return 0;
  }
  std::int32_t v = static_cast<std::int32_t>(ReadU32LE(word));
  if (v <= 0) return 0;
  *offset = v;
  // If this read fails the result is 0, yet *offset keeps the cluster's place.
  return ReadBookClusterAt(file, v);
}

// Expects the records in BookRecordBuffer, in file order from the cluster's first. count must not
// exceed the cluster's own, or the write runs into what follows. The seek also allows the stream
// to switch from reading to writing.
int RewriteBookCluster(std::FILE* file, long offset, int count) {
  if (std::fseek(file, offset + 4, SEEK_SET) != 0) return 0;
  int ok = WriteBookRecords(file, count, BookRecordBuffer);
  std::fflush(file);
  return ok;
}

int BookLooksSound(std::FILE* file, std::uint32_t* version) {
  *version = 0;
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  long size = std::ftell(file);
  // The least size is 131,072 + 4 bytes. A shorter file leaves *version at 0, which OpenBookFiles
  // uses to choose its message.
  if (size < kBookClustersStart + 4) return 0;
  unsigned char word[4];
  if (std::fseek(file, -4, SEEK_END) != 0 || std::fread(word, 1, 4, file) != 4) return 0;
  *version = ReadU32LE(word);
  return (static_cast<std::int32_t>(*version) >> 16) >= 23;
}

namespace {

std::FILE* OpenInBookPath(const char* name, const char* mode) {
  char path[kPathSize + 32];
  std::snprintf(path, sizeof path, "%s/%s", BookPath, name);
  return std::fopen(path, mode);
}

// Refuses the main book and the start book in use (the start-up version check).
void RefuseMainBook() {
  // Handles are read afresh for each call, so when two name the same stream the later call gets
  // null and does nothing.
  CloseBookStream(BookFile);
  CloseBookStream(ActiveStartBook);
  CloseBookStream(StartBookFile);
}

}  // namespace

void OpenBookFiles() {
  BookFile = OpenInBookPath("book.bin", "rb+");
  // A book that can only be read still serves for lookups, so read-only opening is the second try.
  if (!BookFile) {
    BookFile = OpenInBookPath("book.bin", "rb");
    if (BookFile) {
      Print(kDisplayGeneral, "unable to open book file [%s/book.bin] for \"write\".\n", BookPath);
      Print(kDisplayGeneral, "learning is disabled\n");
    } else {
      Print(kDisplayGeneral, "unable to open book file [%s/book.bin].\n", BookPath);
      Print(kDisplayGeneral, "book is disabled\n");
    }
  }
  StartBookFile = OpenInBookPath("books.bin", "rb");
  ActiveStartBook = StartBookFile;
  if (!StartBookFile) Print(kDisplayGeneral, "unable to open book file [%s/books.bin].\n", BookPath);
  ComputerBookFile = OpenInBookPath("bookc.bin", "rb");
  if (ComputerBookFile) Print(kDisplayGeneral, "found computer opening book file [%s/bookc.bin].\n", BookPath);
  if (BookFile) {
    std::uint32_t version;
    if (!BookLooksSound(BookFile, &version)) {
      if (version == 0)
        Print(kDisplayAlways, "\nERROR!  book.bin is too short to be a book\n");
      else
        Print(kDisplayAlways, "\nERROR!  book.bin not made by version 23.0 or later\n");
      RefuseMainBook();
    }
  }
}

void BookOn() {
  if (BookFile) return;
  BookFile = OpenInBookPath("book.bin", "rb+");
  std::FILE* start = OpenInBookPath("books.bin", "rb+");
  // The stream becomes ActiveStartBook and SpecialPlayerBook, not StartBookFile; CloseBookFiles
  // covers those handles too.
  if (start) SetActiveStartBook(start);
  Print(kDisplayAlways, "book file enabled.\n");
}

// The stream is passed by value, so clearing the handle it came from does not disturb the
// comparisons.
void CloseBookStream(std::FILE* stream) {
  if (!stream) return;
  std::fclose(stream);
  for (std::FILE** handle : {&BookFile, &StartBookFile, &ComputerBookFile, &ActiveStartBook, &SpecialPlayerBook})
    if (*handle == stream) *handle = nullptr;
}

void CloseBookFiles() {
  CloseBookStream(BookFile);
  CloseBookStream(ActiveStartBook);
  CloseBookStream(StartBookFile);
  CloseBookStream(ComputerBookFile);
  CloseBookStream(SpecialPlayerBook);
}

void BookOff() {
  CloseBookFiles();
  Print(kDisplayAlways, "book file disabled.\n");
}

void SetActiveStartBook(std::FILE* stream) {
  // A book of its own (not one of the three program-wide streams) is closed when it is replaced.
  std::FILE* old = ActiveStartBook;
  ActiveStartBook = stream;
  // Closing the old stream also clears SpecialPlayerBook if it held it, before the new stream is
  // recorded there below.
  if (old && old != stream && old != StartBookFile && old != ComputerBookFile && old != BookFile)
    CloseBookStream(old);
  if (stream && stream != StartBookFile && stream != ComputerBookFile) SpecialPlayerBook = stream;
}

void ReplaceMainBook(std::FILE* stream) {
  // The test keeps a stream that is already the main book from being closed and then installed
  // again. Passing null just closes the book.
  if (BookFile != stream) CloseBookStream(BookFile);
  BookFile = stream;
}

}  // namespace tolvak
