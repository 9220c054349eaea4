/*
 * Sizes the two hash tables from the command line and reports the sizes in use. The hash and hashp
 * commands differ only in limits, texts and functions, so both run one routine that takes these as
 * parameters. The memory command resizes nothing itself: it splits one total into two sizes,
 * writes a command line for each into CommandLine and runs it through the interpreter. A resize
 * asked for during a search or pondering returns kRefused.
 */
#include "main/hash_commands.h"

#include <cstdint>
#include <cstdio>

#include "board/command_number.h"
#include "board/game_state.h"
#include "board/output.h"
#include "evaluate/pawn_hash.h"
#include "main/interpreter.h"
#include "search/transref.h"

namespace tolvak {

namespace {
// "hash" and "hashp": an optional new size, then the size in use.
int ResizeCommand(std::int64_t min_bytes, const char* too_small, int (*resize)(std::int64_t),
                  const char* label, std::int64_t (*bytes_in_use)()) {
  if (Thinking || Pondering) return kRefused;
  if (CommandArgCount > 1) {
    XboardMemoryAllowed = 0;
    Print(kDisplayAlways, "Warning--  xboard 'memory' option disabled\n");
    std::int64_t size = ParseMemorySize(CommandArgs[1]);
    // The memory option is already off here, so a size below the minimum leaves the table alone
    // but still ends that option.
    if (size < min_bytes) {
      std::printf("%s", too_small);
      std::fflush(stdout);
      return kDone;
    }
    // A failed resize does not end the command: the size in use is still read afresh and reported
    // below.
    if (!resize(size)) {
      std::printf("AlignedRemalloc() failed, not enough memory.\n");
      std::fflush(stdout);
    }
  }
  Print(kDisplayGeneral, "%s memory = %s bytes.\n", label, FormatMemorySize(bytes_in_use()));
  return kDone;
}
}  // namespace

int CommandHash(SearchBlock*) {
  return ResizeCommand(kMinTransRefBytes, "ERROR.  Minimum hash table size is 64K bytes.\n", ResizeTransRefTable,
                       "hash table", [] { return static_cast<std::int64_t>(TransRefEntries * sizeof(TransRefEntry)); });
}

int CommandHashp(SearchBlock*) {
  return ResizeCommand(kMinPawnHashBytes, "ERROR.  Minimum pawn hash table size is 16K bytes.\n", ResizePawnHashTable,
                       "pawn hash table",
                       [] { return static_cast<std::int64_t>(PawnHashEntries * sizeof(PawnHashSlot)); });
}

int CommandMemory(SearchBlock* block) {
  if (CommandArgCount < 2) {
    std::printf("usage:  memory <size>\n");
    std::fflush(stdout);
    return kDone;
  }
  // Both nested commands would be refused: say so, so that the line runs again after the search.
  if (Thinking || Pondering) return kRefused;
  std::int64_t megabytes;
  if (!ParseCommandNumber(CommandArgs[1], INT64_MIN, INT64_MAX, &megabytes)) {
    std::printf("usage:  memory <size>\n");
    std::fflush(stdout);
    return kDone;
  }
  std::int64_t h, p;
  SplitMemorySize(megabytes, &h, &p);
  // ExecuteOption splits CommandLine into CommandArgs again, so the total has to be parsed before
  // this point.
  std::snprintf(CommandLine, sizeof CommandLine, "hash %lld\n", static_cast<long long>(h));
  int result = ExecuteOption(block);
  if (p) {
    std::snprintf(CommandLine, sizeof CommandLine, "hashp %lld\n", static_cast<long long>(p));
    int r = ExecuteOption(block);
    if (r == kRefused) result = kRefused;
  }
  return result == kRefused ? kRefused : kDone;
}

}  // namespace tolvak
