// libFuzzer harness for the PGN reader: every input is a PGN file, read with "read" (and "reada" on top
// of the game read), then made into a book with "book.bin create" and a start book with
// "books.bin create". After each reader the game position is cross-checked and every move of the side
// to move reads back from its own text.
#include <cstdint>

#include "board/board.h"
#include "book/book_create.h"
#include "book/book_file.h"
#include "tools/fuzz/fuzz_engine.h"

using namespace tolvak;

namespace {

void CheckPosition(const char* after) {
  tolvak_fuzz::CheckEnginePosition(after);
  tolvak_fuzz::CheckNotationRoundTrip(after);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tolvak_fuzz::StartEngine(argc, argv);
  // Small sort runs, so that a few games already make several runs to merge.
  BookSortBufferRecords = 64;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return -1;
  BookOff();
  tolvak_fuzz::ClearScratch();
  tolvak_fuzz::ResetEngine();
  tolvak_fuzz::WriteScratchFile("games.pgn", data, size);

  RunCommandLine("read games.pgn");
  CheckPosition("read");
  RunCommandLine("reada games.pgn");
  CheckPosition("reada");

  tolvak_fuzz::ResetEngine();
  RunCommandLine("book.bin create games.pgn 60");
  CheckPosition("book.bin create");
  RunCommandLine("books.bin create games.pgn 30 1 50");
  CheckPosition("books.bin create");
  BookOff();
  return 0;
}
