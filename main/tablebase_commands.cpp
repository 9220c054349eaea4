#include "main/tablebase_commands.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "board/game_state.h"
#include "board/output.h"
#include "egtb/block_cache.h"
#include "egtb/registration.h"
#include "egtb/tablebase_line.h"
#include "main/interpreter.h"
#include "search/search_state.h"
#include "search/transref.h"

namespace tolvak {

namespace {

constexpr int kLargestSettableLimit = 5;

// A whole signed decimal number that fits an int.
bool ParseLimit(const char* text, int* out) {
  if (!*text) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || *end || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

// The first "egtb": registration, its report, and the cache area when there is none yet.
void EnableTablebases() {
  Print(kDisplayGeneral, "EGTB access enabled\n");
  Print(kDisplayGeneral, "using tbpath=%s\n", TablebasePath);
  TablebasePieceLimit = TbInitialize(TablebasePath);
  Print(kDisplayGeneral, "%d piece tablebase files found\n", TablebasePieceLimit);
  if (TablebaseMemoryUsed != 0)
    Print(kDisplayGeneral, "%dkb of RAM used for TB indices and decompression tables\n",
          static_cast<int>((TablebaseMemoryUsed + 1023) / 1024));
  if (TablebasePieceLimit == 0) return;
  TbEnableCache();
  TablebasesEnabled = 1;
}

}  // namespace

int CommandCache(SearchBlock*) {
  // Search threads read the cache area: it is replaced only while none runs.
  if (Thinking || Pondering) return kRefused;
  // The size is taken as a 32-bit integer, so "4096M" is 0 and turns the cache off.
  auto size = static_cast<std::int32_t>(static_cast<std::uint32_t>(ParseMemorySize(CommandArgs[1])));
  TbResizeCache(size);
  Print(kDisplayGeneral, "EGTB cache memory = %s bytes.\n", FormatMemorySize(TablebaseCache().size));
  return kDone;
}

int CommandEgtb(SearchBlock* block) {
  // Registration rebuilds what probing threads read, and the line display moves on the root block.
  if (Thinking || Pondering) return kRefused;
  if (!TablebasesEnabled) {
    EnableTablebases();
    return kDone;
  }
  if (CommandArgCount == 1) {
    ShowTablebaseLine(block, WhiteToMove);
  } else if (CommandArgCount == 2) {
    int n;
    // A negative number is kept as it is; anything but a number changes nothing.
    if (ParseLimit(CommandArgs[1], &n)) TablebasePieceLimit = n < kLargestSettableLimit ? n : kLargestSettableLimit;
  }
  return kDone;
}

}  // namespace tolvak
