// libFuzzer harness for the book files as start-up finds them. The input's first byte says which of
// book.bin, books.bin and bookc.bin it is (bits 0-2, none: book.bin) and whether the next four bytes
// give the value of every index entry (bit 3; otherwise every entry points just past the index). The
// rest follows the 32,768-entry index: the shared cluster, further bytes and the version word at the
// end. The harness opens the books as start-up does, probes them in the initial position and after
// 1. e4, folds a learned value into the main book's probed clusters,
// and closes them as "book off" does.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "board/board.h"
#include "board/notation.h"
#include "book/book_file.h"
#include "book/book_learn.h"
#include "book/book_probe.h"
#include "tools/fuzz/fuzz_engine.h"

using namespace tolvak;

namespace {

void WriteBook(const char* name, std::uint32_t index_value, const std::uint8_t* rest, std::size_t size) {
  std::vector<std::uint8_t> file(kBookClustersStart + size);
  for (int i = 0; i < kBookIndexEntries; ++i) PutU32LE(file.data() + 4 * i, index_value);
  if (size) std::copy(rest, rest + size, file.begin() + kBookClustersStart);
  tolvak_fuzz::WriteScratchFile(name, file.data(), file.size());
}

void Probe(SearchBlock* root) {
  MovesOutOfBook = 0;
  // As before any search: the root's state is the game's.
  root->position_state[1] = root->position_state[0];
  if (BookProbe(root, WhiteToMove, 0)) RecordPlayedBookPosition(BookClusterOffset, BookCandidateKey, BookMoveCount);
  ValidatePosition(root, 0, 0, "fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tolvak_fuzz::StartEngine(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 65536) return -1;
  tolvak_fuzz::ClearScratch();
  tolvak_fuzz::ResetEngine();
  const int flags = data[0];
  std::size_t at = 1;
  std::uint32_t index_value = kBookClustersStart;
  if ((flags & 8) && size >= 5) {
    index_value = ReadU32LE(data + 1);
    at = 5;
  }
  const int which = (flags & 7) ? flags & 7 : 1;
  const char* names[] = {"book.bin", "books.bin", "bookc.bin"};
  for (int i = 0; i < 3; ++i)
    if (which & (1 << i)) WriteBook(names[i], index_value, data + at, size - at);

  BookPositionCount = 0;
  OpenBookFiles();
  SearchBlock* root = SearchBlocks[0];
  Probe(root);
  char e4[] = "e4";
  const Move move = SanToMove(root, e4, 0, 1, 1, 0);
  MakeGameMove(root, move, 1);
  WhiteToMove = 0;
  Probe(root);
  BookLearningEnabled = 1;
  UpdateBookLearning(flags & 0x10 ? 300 : -300);
  BookOff();
  return 0;
}
