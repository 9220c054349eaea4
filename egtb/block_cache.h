// The tablebase block cache: recently used 8192-byte blocks of table data in one area that every search
// thread shares, with the files of each table side, the pool of decode blocks, and the one read routine.
//
// Locks and their order: a bucket lock before the LRU lock (never the reverse); a side's file lock before
// the pool lock; no bucket or LRU lock is held while a file lock is waited for or a file is read, and
// blocks are decompressed after the file lock is released.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "egtb/catalogue.h"  // kTbMaxParts
#include "egtb/compressed.h"
#include "platform/spin_lock.h"

namespace tolvak {

inline constexpr int kTbTableRows = 441;  // row 0 holds no table
inline constexpr int kTbBuckets = 32;
inline constexpr int kTbPartBlockBits = 18;  // 2^31-byte parts of a split side hold 2^18 blocks
inline constexpr int kTbCacheNodeBytes = 32;
inline constexpr int kTbCacheDataBytes = kTbBlockBytes + kDecodeOutputSlack;  // 8228
inline constexpr int kTbCacheEntryBytes = kTbCacheNodeBytes + kTbCacheDataBytes;  // 8260
inline constexpr int kTbNoValue = 32767;
inline constexpr int kTbNoNode = -1;
inline constexpr int kTbDecodePoolSize = 1024;
inline constexpr int kTbDecodePoolError = 205317;  // a pool block cannot be allocated (kind 5)
inline constexpr std::int32_t kTbDefaultCacheSize = 1048576;

// One cache entry. Links are node numbers (kTbNoNode for none) and the data block is found from the
// node's number, so a node keeps its 32 bytes on a 64-bit machine and the entry count stays size / 8260.
struct TbCacheNode {
  std::int32_t id;
  std::int32_t side;
  std::int32_t block;
  std::int32_t lru_next;  // in a free node: the next free node
  std::int32_t lru_prev;
  std::int32_t bucket_next;
  std::int32_t bucket_prev;
  std::int32_t data;  // byte offset of the node's data block in the area
};
static_assert(sizeof(TbCacheNode) == kTbCacheNodeBytes);

struct TbCacheBucket {
  SpinLock lock;
  std::int32_t head = kTbNoNode;
};

// The files of one table side. Registration fills it (paths, descriptors of compressed parts, the split
// flag, the bucket array at the first registered part); the fetch path opens and closes the streams and
// clears the path of a part it cannot read. Indexed by table row (1 to 440) and side (0 = the table's
// white to move, 1 = black; a symmetric table uses side 0 only).
struct TbSideFiles {
  int split = 0;        // the side is stored in parts of 2^31 bytes
  int sixteen_bit = 0;  // for registration's length checks; the cache reads bytes
  // The registered file of each part; null when not registered or given up. Read by every search thread.
  std::atomic<const char*> path[kTbMaxParts] = {};
  char* path_storage[kTbMaxParts] = {};  // registration's own copy, freed when it starts again
  std::atomic<std::FILE*> file[kTbMaxParts] = {};  // open stream, changed under lock only
  CompressedFile* compressed[kTbMaxParts] = {};    // null for a plain part
  SpinLock lock;                                   // the streams and the file positions
  TbCacheBucket* buckets = nullptr;                // kTbBuckets, null until the first part is registered
};
inline TbSideFiles TbTableSides[kTbTableRows][2];

// Registration's helpers. TbRegisterPart copies the name, takes over the descriptor (null for a plain
// file) and allocates the side's buckets when needed; 0 when memory ran out. TbForgetTableSide closes
// the side's files and frees everything registration gave it (its flags are cleared too).
int TbRegisterPart(int id, int side, int part, const char* name, CompressedFile* compressed);
void TbForgetTableSide(int id, int side);
// 1 when some part of the side still has a path.
int TbSideRegistered(int id, int side);

// The cache.
inline unsigned char* TbCacheArea = nullptr;
inline std::int32_t TbCacheEntryCount = 0;  // 0 = off: every read fails
inline std::int32_t TbCacheMru = kTbNoNode;
inline std::int32_t TbCacheLru = kTbNoNode;
inline std::int32_t TbCacheFreeList = kTbNoNode;
inline SpinLock TbCacheLruLock;  // the LRU list, its two ends, the free list, paths given up

// The decode blocks that readers of compressed parts borrow; a slot is empty while its block is in use.
inline DecodeBlock* TbDecodePool[kTbDecodePoolSize] = {};
inline SpinLock TbDecodePoolLock;
inline std::atomic<int> TbDecodePoolCount{0};  // blocks allocated; none means no compressed part can be read
// Fills every empty slot (each adds kDecodeBlockBytes to TablebaseMemoryUsed). On a failed allocation
// prints "*** Cannot allocate decode block: error code 205317" and returns 0; the caller exits.
int TbFillDecodePool();
void TbFreeDecodePool();

// Counters of the read routine, for the statistics and the tests (relaxed, all threads).
struct TbCacheCounters {
  std::atomic<std::uint64_t> hits{0};
  std::atomic<std::uint64_t> misses{0};
  std::atomic<std::uint64_t> file_reads{0};  // blocks read from a file (plain or compressed)
  std::atomic<std::uint64_t> evictions{0};
  std::atomic<std::uint64_t> failures{0};
  void Clear();
};
inline TbCacheCounters TbCacheStats;

// Closes every open table file (each under its side's lock); nothing when the cache is off.
void TbCloseAllFiles();
// Closes all files and lays the cache out in area: entries = size / 8260, none (off) below 32 or 8260.
// 0 when the size is below 32, else 1.
int TbCacheInitialize(unsigned char* area, std::int32_t size);
// Every node free, every bucket and the LRU list empty; the cached data is forgotten.
void TbCacheReset();

// A new area of size bytes (0 gives a usable empty area), or null when the memory is not there. Freed
// with std::free. Tests may replace the allocator.
inline void* (*TbCacheAllocator)(std::size_t bytes) = nullptr;
unsigned char* TbAllocateCacheArea(std::int32_t size);

// The cache's memory: the area and the size asked for ("cache", or the default), kept together so that
// the layout never uses a size the area does not have. Only the routines below change it; all run on
// the command thread while no search reads the cache.
struct TbCacheMemory {
  unsigned char* bytes = nullptr;  // null until "cache" or the first "egtb" that finds tables
  std::int32_t size = kTbDefaultCacheSize;
};
const TbCacheMemory& TablebaseCache();
// Replaces the area by one of size bytes and lays the cache out in it. When the memory is not there:
// prints the fallback error, takes 1048576 bytes and returns 0.
inline constexpr int kTbCacheFallbackLevel = 0x82F;
int TbResizeCache(std::int32_t size);
// The first "egtb" that found tables: an area of the size asked for when there is none yet ("ERROR
// EGTB cache malloc failed" and the default size when it cannot be had), and the cache laid out in it.
void TbEnableCache();
// Back to the start-up state: the cache off, no area, the default size.
void TbReleaseCache();

// The signed byte at offset (0..8191) of a table side's block (counted through the whole side), or
// 32767 when the block cannot be had. The caller passes side 0 for a symmetric table.
int TbCacheReadByte(int id, int side, int block, int offset);

}  // namespace tolvak
