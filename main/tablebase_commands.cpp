#include "main/tablebase_commands.h"

#include <cstdint>

#include "board/game_state.h"
#include "board/output.h"
#include "egtb/block_cache.h"
#include "main/interpreter.h"
#include "search/transref.h"

namespace tolvak {

int CommandCache(SearchBlock*) {
  // Search threads read the cache area: it is replaced only while none runs.
  if (Thinking || Pondering) return kRefused;
  // The size is taken as a 32-bit integer, so "4096M" is 0 and turns the cache off.
  auto size = static_cast<std::int32_t>(static_cast<std::uint32_t>(ParseMemorySize(CommandArgs[1])));
  TbResizeCache(size);
  Print(kDisplayGeneral, "EGTB cache memory = %s bytes.\n", FormatMemorySize(TablebaseCacheSize));
  return kDone;
}

}  // namespace tolvak
