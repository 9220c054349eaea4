/*
 * Serves single tablebase bytes from a fixed pool of cached file blocks shared by all searching
 * threads. TbCacheReadByte looks in the bucket chain of the table side; on a miss it takes a node,
 * fills it from a plain or compressed file and links it in. A node is on the free list, or in both
 * the LRU list and a bucket chain, or held by the one thread that is filling it. A bucket lock is
 * taken before the LRU lock, and a side's file lock is taken with neither held. Setup, reset and
 * release rewrite this state without those locks, so they need a time without readers.
 */
#include "egtb/block_cache.h"

#include <sys/types.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "board/output.h"
#include "platform/file.h"

namespace tolvak {

namespace {

// The area begins with the node array; the data blocks follow it, and node.data is an offset from
// the start of the area.
TbCacheNode* Nodes() { return reinterpret_cast<TbCacheNode*>(TbCacheArea); }
unsigned char* NodeData(const TbCacheNode& node) { return TbCacheArea + node.data; }

// The counters order no other data, so relaxed additions are enough.
void Relax(std::atomic<std::uint64_t>& counter) { counter.fetch_add(1, std::memory_order_relaxed); }

// LRU list moves; the LRU lock is held.
void LruUnlink(TbCacheNode* nodes, std::int32_t n) {
  TbCacheNode& node = nodes[n];
  // A node without a predecessor is the head, so TbCacheMru has to move on; the tail below is the
  // mirror case.
  if (node.lru_prev != kTbNoNode)
    nodes[node.lru_prev].lru_next = node.lru_next;
  else
    TbCacheMru = node.lru_next;
  if (node.lru_next != kTbNoNode)
    nodes[node.lru_next].lru_prev = node.lru_prev;
  else
    TbCacheLru = node.lru_prev;
  node.lru_next = node.lru_prev = kTbNoNode;
}

void LruPushFront(TbCacheNode* nodes, std::int32_t n) {
  TbCacheNode& node = nodes[n];
  node.lru_prev = kTbNoNode;
  node.lru_next = TbCacheMru;
  if (TbCacheMru != kTbNoNode) nodes[TbCacheMru].lru_prev = n;
  TbCacheMru = n;
  // The first node of an empty list is its tail as well; without this TakeNode would find nothing
  // to evict.
  if (TbCacheLru == kTbNoNode) TbCacheLru = n;
}

// Bucket chain moves; the bucket's lock is held.
void BucketUnlink(TbCacheNode* nodes, TbCacheBucket& bucket, std::int32_t n) {
  TbCacheNode& node = nodes[n];
  if (node.bucket_prev != kTbNoNode)
    nodes[node.bucket_prev].bucket_next = node.bucket_next;
  else
    bucket.head = node.bucket_next;
  // Chains keep no tail pointer, so the last node needs no further update.
  if (node.bucket_next != kTbNoNode) nodes[node.bucket_next].bucket_prev = node.bucket_prev;
  node.bucket_next = node.bucket_prev = kTbNoNode;
}

void BucketPushFront(TbCacheNode* nodes, TbCacheBucket& bucket, std::int32_t n) {
  TbCacheNode& node = nodes[n];
  node.bucket_prev = kTbNoNode;
  node.bucket_next = bucket.head;
  if (bucket.head != kTbNoNode) nodes[bucket.head].bucket_prev = n;
  bucket.head = n;
}

// A node to fill: the first free one, else the least recently used one, taken out of its bucket. When
// every node is being filled by other threads at this moment, waits until one comes back.
std::int32_t TakeNode(TbCacheNode* nodes) {
  // The LRU lock is held at the top of every pass, and each continue below must keep it so.
  TbCacheLruLock.Acquire();
  for (;;) {
    if (TbCacheFreeList != kTbNoNode) {
      std::int32_t n = TbCacheFreeList;
      // Free nodes are chained through lru_next alone, which is unused while a node is outside the
      // LRU list.
      TbCacheFreeList = nodes[n].lru_next;
      nodes[n].lru_next = kTbNoNode;
      TbCacheLruLock.Release();
      return n;
    }
    std::int32_t victim = TbCacheLru;
    if (victim == kTbNoNode) {
      // The lock must be let go while waiting, as the filling threads need it to link or return
      // their nodes.
      TbCacheLruLock.Release();
      CpuPause();
      TbCacheLruLock.Acquire();
      continue;
    }
    // The victim's bucket lock has to come before the LRU lock, the order TbCacheReadByte uses;
    // taking it while holding the LRU lock could deadlock. So the node's identity is noted, the
    // lock dropped, and both are taken in order.
    std::int32_t id = nodes[victim].id, side = nodes[victim].side, bucket = nodes[victim].block & (kTbBuckets - 1);
    TbCacheLruLock.Release();
    TbCacheBucket& chain = TbTableSides[id][side].buckets[bucket];
    chain.lock.Acquire();
    TbCacheLruLock.Acquire();
    const TbCacheNode& v = nodes[victim];
    // Between the locks the victim may have been used, evicted or refilled, so it must still be
    // the tail and belong to the bucket now locked.
    if (TbCacheLru != victim || v.id != id || v.side != side || (v.block & (kTbBuckets - 1)) != bucket) {
      chain.lock.Release();  // another thread moved it meanwhile: try the new tail
      continue;
    }
    LruUnlink(nodes, victim);
    TbCacheLruLock.Release();
    // Once out of the chain, the node can't be found by a lookup, so its data may be overwritten
    // without a lock.
    BucketUnlink(nodes, chain, victim);
    chain.lock.Release();
    Relax(TbCacheStats.evictions);
    return victim;
  }
}

// An empty slot means a lent block or one never allocated, and the loop can't tell which. Callers
// check DecodePoolHasBlocks first, or an unfilled pool would keep them here forever.
DecodeBlock* BorrowDecodeBlock(int* slot_out) {
  for (;;) {
    TbDecodePoolLock.Acquire();
    for (int slot = 0; slot < kTbDecodePoolSize; ++slot) {
      if (TbDecodePool[slot]) {
        DecodeBlock* block = TbDecodePool[slot];
        TbDecodePool[slot] = nullptr;
        TbDecodePoolLock.Release();
        *slot_out = slot;
        return block;
      }
    }
    TbDecodePoolLock.Release();
    CpuPause();  // every block is in use by other readers; one comes back soon
  }
}

// The block goes back to the slot it came from, which stayed null while it was lent.
void ReturnDecodeBlock(DecodeBlock* block, int slot) {
  TbDecodePoolLock.Acquire();
  TbDecodePool[slot] = block;
  TbDecodePoolLock.Release();
}

// Counts allocated blocks, lent or not, so a positive answer means that waiting for one can
// succeed.
int DecodePoolHasBlocks() {
  static_assert(kTbDecodePoolSize > 0);
  return TbDecodePoolCount.load(std::memory_order_relaxed) > 0;
}

// Reads block `block` of the part into data; the side's lock is held on entry and released on every way
// out. 1 on success.
int FillFromFile(TbSideFiles& files, int part, int block, unsigned char* data) {
  // Relaxed is enough here, since the side's lock orders this load with the opening and closing of
  // the stream.
  std::FILE* stream = files.file[part].load(std::memory_order_relaxed);
  if (!stream) {
    const char* path = files.path[part].load(std::memory_order_acquire);
    if (!path) {
      files.lock.Release();
      return 0;
    }
    stream = OpenRegularFile(path);
    if (!stream) {
      // Perhaps out of handles: close everything and try once more.
      files.lock.Release();
      // This takes the lock of each side with an open file, possibly this one too, so the lock
      // must be released before the call. Another thread may open the file in the meantime, hence
      // the new look at the handle afterwards.
      TbCloseAllFiles();
      files.lock.Acquire();
      stream = files.file[part].load(std::memory_order_relaxed);
      if (!stream) {
        path = files.path[part].load(std::memory_order_acquire);
        if (path) stream = OpenRegularFile(path);
      }
      if (!stream) {
        files.lock.Release();
        return 0;
      }
    }
    files.file[part].store(stream, std::memory_order_relaxed);
  }
  Relax(TbCacheStats.file_reads);
  if (const CompressedFile* compressed = files.compressed[part]) {
    if (!DecodePoolHasBlocks()) {
      files.lock.Release();
      return 0;
    }
    int slot;
    DecodeBlock* decoder = BorrowDecodeBlock(&slot);
    int code = InitDecompressorContext(decoder, data);
    if (!code) code = CompReadBlock(decoder, *compressed, stream, block);
    // The compressed bytes are already in the decoder, so other threads may use the file while
    // this one decodes.
    files.lock.Release();
    if (!code) code = CompDecodeBlock(decoder, *compressed, decoder->block_size);
    ReturnDecodeBlock(decoder, slot);
    return code == 0;
  }
  // Widened before the multiplication, so that the product is formed in off_t and not in int.
  off_t offset = static_cast<off_t>(block) * kTbBlockBytes;
  int ok = fseeko(stream, offset, SEEK_SET) == 0;
  if (ok) {
    // A short read is the end of the file; only a stream error fails.
    std::fread(data, 1, kTbBlockBytes, stream);
    ok = !std::ferror(stream);
    // The stream stays open for later blocks, and an error mark left on it would make their ferror
    // check fail too.
    std::clearerr(stream);
  }
  files.lock.Release();
  return ok;
}

}  // namespace

void TbCacheCounters::Clear() {
  hits.store(0, std::memory_order_relaxed);
  misses.store(0, std::memory_order_relaxed);
  file_reads.store(0, std::memory_order_relaxed);
  evictions.store(0, std::memory_order_relaxed);
  failures.store(0, std::memory_order_relaxed);
}

// Keeps its own copy of name and takes over compressed, which TbForgetTableSide frees; a null
// compressed means a plain file. On 0 an earlier registration of the part is unchanged.
int TbRegisterPart(int id, int side, int part, const char* name, CompressedFile* compressed) {
  TbSideFiles& files = TbTableSides[id][side];
  std::size_t length = std::strlen(name) + 1;
  char* copy = static_cast<char*>(std::malloc(length));
  if (!copy) return 0;
  std::memcpy(copy, name, length);
  // The first part of a side brings the buckets and later parts share them.
  if (!files.buckets) {
    files.buckets = new (std::nothrow) TbCacheBucket[kTbBuckets];
    if (!files.buckets) {
      std::free(copy);
      return 0;
    }
  }
  // path_storage owns the text and path is the readers' view of it. Giving up a part clears only
  // path, so a thread still opening that name keeps valid text.
  std::free(files.path_storage[part]);
  files.path_storage[part] = copy;
  files.path[part].store(copy, std::memory_order_release);
  files.compressed[part] = compressed;
  return 1;
}

// Takes no side lock and leaves cached nodes on the LRU list, although eviction looks up their
// buckets. It therefore belongs where no thread reads, with TbCacheReset before the next read.
void TbForgetTableSide(int id, int side) {
  TbSideFiles& files = TbTableSides[id][side];
  for (int part = 0; part < kTbMaxParts; ++part) {
    if (std::FILE* stream = files.file[part].exchange(nullptr)) std::fclose(stream);
    files.path[part].store(nullptr, std::memory_order_relaxed);
    std::free(files.path_storage[part]);
    files.path_storage[part] = nullptr;
    if (files.compressed[part]) CompFreeFile(files.compressed[part]);
    files.compressed[part] = nullptr;
  }
  delete[] files.buckets;
  files.buckets = nullptr;
  files.split = files.sixteen_bit = 0;
  files.lock.Reset();
}

// One part with a path is enough; parts given up after a failed read no longer count.
int TbSideRegistered(int id, int side) {
  for (const auto& path : TbTableSides[id][side].path)
    if (path.load(std::memory_order_relaxed)) return 1;
  return 0;
}

// Fills only empty slots, so a call after a failure keeps what was allocated and tries the rest.
// No block may be lent out meanwhile, because its slot looks empty too.
int TbFillDecodePool() {
  for (auto& slot : TbDecodePool) {
    if (slot) continue;
    slot = static_cast<DecodeBlock*>(std::malloc(sizeof(DecodeBlock)));
    if (!slot) {
      std::printf("*** Cannot allocate decode block: error code %d\n", kTbDecodePoolError);
      std::fflush(stdout);
      return 0;
    }
    InitDecompressorContext(slot, nullptr);
    TbDecodePoolCount.fetch_add(1, std::memory_order_relaxed);
    TablebaseMemoryUsed += kDecodeBlockBytes;
  }
  return 1;
}

// Lent blocks are not in their slots and would be missed, so all must have been returned.
void TbFreeDecodePool() {
  for (auto& slot : TbDecodePool) {
    std::free(slot);
    slot = nullptr;
  }
  TbDecodePoolCount.store(0, std::memory_order_relaxed);
}

void TbCloseAllFiles() {
  // Without entries TbCacheReadByte opens nothing, and TbCacheInitialize closes the files before
  // it sets the count to 0.
  if (TbCacheEntryCount == 0) return;
  for (int id = 1; id < kTbTableRows; ++id) {
    for (TbSideFiles& files : TbTableSides[id]) {
      for (auto& file : files.file) {
        // The look without the lock spares locking sides that have nothing open; the second look
        // under it is needed because another thread may have closed the stream.
        if (!file.load(std::memory_order_relaxed)) continue;
        files.lock.Acquire();
        if (std::FILE* stream = file.load(std::memory_order_relaxed)) {
          std::fclose(stream);
          file.store(nullptr, std::memory_order_relaxed);
        }
        files.lock.Release();
      }
    }
  }
}

int TbCacheInitialize(unsigned char* area, std::int32_t size) {
  // Must come before the count changes, since with a count of 0 it would return without closing
  // anything.
  TbCloseAllFiles();
  TbCacheMru = kTbNoNode;
  if (size < 32 || !area) {
    TbCacheEntryCount = 0;
    return 0;
  }
  TbCacheArea = area;
  TbCacheEntryCount = size / kTbCacheEntryBytes;
  TbCacheReset();
  return 1;
}

void TbCacheReset() {
  if (TbCacheEntryCount == 0) return;
  TbCloseAllFiles();
  TbCacheNode* nodes = Nodes();
  std::int32_t entries = TbCacheEntryCount;
  for (std::int32_t i = 0; i < entries; ++i) {
    TbCacheNode& node = nodes[i];
    node.id = node.side = 0;
    node.block = -1;
    // Data blocks lie behind the whole node array: entry 0 starts right after the last node, entry
    // 1 kTbCacheDataBytes later.
    node.data = kTbCacheNodeBytes * entries + kTbCacheDataBytes * i;
    node.lru_prev = node.bucket_next = node.bucket_prev = kTbNoNode;
    // Chains all nodes into the free list: with three entries 0 leads to 1, 1 to 2, and 2 ends it.
    // TbCacheFreeList is set to 0 below as its head.
    node.lru_next = i + 1 < entries ? i + 1 : kTbNoNode;
  }
  for (int id = 1; id < kTbTableRows; ++id) {
    for (TbSideFiles& files : TbTableSides[id]) {
      if (!files.buckets) continue;
      for (int b = 0; b < kTbBuckets; ++b) {
        files.buckets[b].lock.Reset();
        // Old chains must be dropped, as their nodes are all on the free list now.
        files.buckets[b].head = kTbNoNode;
      }
    }
  }
  TbCacheLru = TbCacheMru = kTbNoNode;
  TbCacheFreeList = 0;
}

unsigned char* TbAllocateCacheArea(std::int32_t size) {
  if (size < 0) return nullptr;
  // A zero-byte area is no failure: it turns the cache off.
  std::size_t bytes = size > 0 ? static_cast<std::size_t>(size) : 1;
  // The area is later released with std::free, so a TbCacheAllocator has to return memory that
  // free accepts.
  return static_cast<unsigned char*>(TbCacheAllocator ? TbCacheAllocator(bytes) : std::malloc(bytes));
}

namespace {

TbCacheMemory CacheMemory;

// The one writer of CacheMemory: frees the old area and takes size bytes (none below 0), or, when they
// are not there, reports it and takes the default size. 0 on that fallback.
int ReplaceCacheArea(std::int32_t size, int level, const char* failure) {
  // The old area goes first, so the two never take up memory together; its contents are lost even
  // if the new request fails.
  std::free(CacheMemory.bytes);
  CacheMemory.bytes = nullptr;
  TbCacheArea = nullptr;
  CacheMemory.size = size;
  unsigned char* buffer = TbAllocateCacheArea(size);
  const int ok = buffer != nullptr;
  if (!ok) {
    Print(level, "%s", failure);
    buffer = TbAllocateCacheArea(kTbDefaultCacheSize);
    CacheMemory.size = kTbDefaultCacheSize;
  }
  CacheMemory.bytes = buffer;
  // If even the default size is refused, size 0 turns the cache off and reads return kTbNoValue.
  TbCacheInitialize(buffer, buffer ? CacheMemory.size : 0);
  return ok;
}

}  // namespace

const TbCacheMemory& TablebaseCache() { return CacheMemory; }

int TbResizeCache(std::int32_t size) {
  return ReplaceCacheArea(size, kTbCacheFallbackLevel, "ERROR:  unable to malloc specified cache size, using default\n");
}

void TbEnableCache() {
  if (!CacheMemory.bytes) {
    ReplaceCacheArea(CacheMemory.size, kDisplayGeneral, "ERROR  EGTB cache malloc failed\n");
    return;
  }
  // The area is kept but starts empty again, with all files closed.
  TbCacheInitialize(CacheMemory.bytes, CacheMemory.size);
}

void TbReleaseCache() {
  // Closes the files and sets the entry count to 0 before the memory goes, so later reads stop at
  // their first checks.
  TbCacheInitialize(nullptr, 0);
  std::free(CacheMemory.bytes);
  CacheMemory = TbCacheMemory{};
  TbCacheArea = nullptr;
}

// Returns the byte as a signed value, or kTbNoValue for arguments out of range, a cache that is
// off, an unregistered side or a failed read.
int TbCacheReadByte(int id, int side, int block, int offset) {
  if (id < 1 || id >= kTbTableRows || side < 0 || side > 1 || block < 0 || offset < 0 || offset >= kTbBlockBytes)
    return kTbNoValue;
  TbSideFiles& files = TbTableSides[id][side];
  if (TbCacheEntryCount == 0 || !files.buckets) return kTbNoValue;
  TbCacheNode* nodes = Nodes();
  // The mask picks a bucket by the low bits of the block number, which needs kTbBuckets to be a
  // power of two.
  const int b = block & (kTbBuckets - 1);
  TbCacheBucket& bucket = files.buckets[b];

  bucket.lock.Acquire();
  for (std::int32_t n = bucket.head; n != kTbNoNode; n = nodes[n].bucket_next) {
    // The block number alone identifies the node, because each table side has its own buckets.
    if (nodes[n].block != block) continue;
    TbCacheLruLock.Acquire();
    if (TbCacheMru != n) {
      LruUnlink(nodes, n);
      LruPushFront(nodes, n);
    }
    TbCacheLruLock.Release();
    if (bucket.head != n) {
      BucketUnlink(nodes, bucket, n);
      BucketPushFront(nodes, bucket, n);
    }
    // Read under the bucket lock, which an evicting thread needs before it can unlink the node and
    // let it be refilled. The cast makes a stored 0xFF come out as -1.
    int value = static_cast<signed char>(NodeData(nodes[n])[offset]);
    bucket.lock.Release();
    Relax(TbCacheStats.hits);
    return value;
  }
  bucket.lock.Release();
  Relax(TbCacheStats.misses);

  // No lock may be held here, since TakeNode locks buckets itself. Two threads missing the same
  // block each load a copy; lookups use the one nearer the chain's front and the other ages
  // towards eviction.
  std::int32_t n = TakeNode(nodes);
  int part = 0, part_block = block;
  if (files.split) {
    // The high bits choose the file and the low bits the block in it: block (1 <<
    // kTbPartBlockBits) + 5 is block 5 of part 1.
    part = block >> kTbPartBlockBits;
    part_block = block & ((1 << kTbPartBlockBits) - 1);
  }
  int ok = 0;
  if (part < kTbMaxParts) {
    files.lock.Acquire();
    ok = FillFromFile(files, part, part_block, NodeData(nodes[n]));
  }
  if (!ok) {
    // The part is given up for the rest of the run; the side lock is already released.
    TbCacheLruLock.Acquire();
    if (part < kTbMaxParts) files.path[part].store(nullptr, std::memory_order_release);
    // The node was in no chain, so its half-written data was visible to nobody; back on the free
    // list, it can also end the wait of a thread in TakeNode.
    nodes[n].lru_next = TbCacheFreeList;
    TbCacheFreeList = n;
    TbCacheLruLock.Release();
    Relax(TbCacheStats.failures);
    return kTbNoValue;
  }
  bucket.lock.Acquire();
  TbCacheLruLock.Acquire();
  // The node's marks change only under both locks, so an evicting thread's re-check sees them whole.
  nodes[n].id = id;
  nodes[n].side = side;
  nodes[n].block = block;
  LruPushFront(nodes, n);
  BucketPushFront(nodes, bucket, n);
  // Read before the locks are released, because after that the node may be evicted and refilled.
  int value = static_cast<signed char>(NodeData(nodes[n])[offset]);
  TbCacheLruLock.Release();
  bucket.lock.Release();
  return value;
}

}  // namespace tolvak
