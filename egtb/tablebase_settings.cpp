#include "egtb/tablebase_settings.h"

#include "egtb/block_cache.h"

namespace tolvak {

void ResetTablebaseSettings() {
  TbCacheAllocator = nullptr;
  // The buffer and its size change together, through the resize routine only.
  if (TablebaseCacheBuffer || TablebaseCacheSize != kTbDefaultCacheSize) TbResizeCache(kTbDefaultCacheSize);
}

}  // namespace tolvak
