/*
 * Clears the cache's allocator hook first, then releases the block cache.
 */
#include "egtb/tablebase_settings.h"

#include "egtb/block_cache.h"

namespace tolvak {

void ResetTablebaseSettings() {
  TbCacheAllocator = nullptr;
  TbReleaseCache();
}

}  // namespace tolvak
