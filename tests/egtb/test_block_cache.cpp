// The tablebase block cache: layout and entry counts, hits without file access, LRU and free list, plain,
// split, sparse and compressed parts, the failure paths, and many threads reading at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "egtb/block_cache.h"
#include "tests/egtb/compressed_test_encoder.h"

namespace tolvak {
namespace {

using test::Bytes;

// Gives each test its own directory and clean counters. The tables, the decode pool and the cache
// are global, so TearDown has to undo whatever a test registered, or it would show up in the next
// one.
class BlockCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into its argument, so this has to be a writable array.
    char pattern[] = "/tmp/tolvak-cache-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    TbCacheStats.Clear();
    ASSERT_TRUE(TbFillDecodePool());
  }
  void TearDown() override {
    TbCacheInitialize(nullptr, 0);  // closes the files while the cache still has entries
    // An id can be listed more than once, as each registered part adds one, so a side may be
    // forgotten repeatedly.
    for (int id : used_)
      for (int side = 0; side < 2; ++side) TbForgetTableSide(id, side);
    TbFreeDecodePool();
    TablebaseMemoryUsed = 0;
    std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  void UseCache(std::int32_t bytes) {
    // The 0xCD fill keeps a test from passing just because the area happened to be zeroed. At
    // least one byte is allocated so that size 0 still comes with a real pointer. The cache works
    // inside area_, so it must not be resized without initialising again.
    area_.assign(static_cast<std::size_t>(bytes > 0 ? bytes : 1), 0xCD);
    TbCacheInitialize(area_.data(), bytes);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Register(int id, int side, int part, const std::string& path, CompressedFile* compressed = nullptr) {
    // Noted before the assertion, so TearDown cleans up even after a failed registration.
    used_.push_back(id);
    ASSERT_TRUE(TbRegisterPart(id, side, part, path.c_str(), compressed));
  }
  // A plain part holding bytes.
  std::string PlainPart(int id, int side, int part, const Bytes& bytes, const std::string& name) {
    std::string path = Path(name);
    test::WriteFile(path, bytes);
    Register(id, side, part, path);
    return path;
  }
  // A compressed part of the test encoder for plain.
  std::string CompressedPart(int id, int side, int part, const test::EncodedFile& encoded, const std::string& name) {
    std::string path = Path(name);
    test::WriteFile(path, encoded.bytes);
    // The descriptor is read back from the written file, so the header passes through the real
    // reader before the part is registered.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    CompressedFile* descriptor = nullptr;
    EXPECT_EQ(CompReadHeader(&descriptor, f), 0);
    std::fclose(f);
    Register(id, side, part, path, descriptor);
    return path;
  }
  static std::uint64_t FileReads() { return TbCacheStats.file_reads.load(); }

  std::string dir_;
  std::vector<unsigned char> area_;
  std::vector<int> used_;
};

// Block b, offset o of the sample tables.
std::uint8_t Pattern(int table, int block, int offset) {
  // The sum is cut to eight bits: table 1, block 0, offset 100 gives 31 + 1300 + 3 = 1334, stored
  // as 54. Without the shifted term, bytes 256 apart would be equal and a wrong offset could go
  // unnoticed; the block term tells neighbouring blocks apart.
  return static_cast<std::uint8_t>(table * 31 + block * 7 + offset * 13 + (offset >> 5));
}
// Here last is the byte count of the final block, the others being full: three blocks with last
// 500 make 2 * 8192 + 500 = 16884 bytes.
Bytes PatternBytes(int table, int blocks, int last = kTbBlockBytes) {
  Bytes out;
  for (int b = 0; b < blocks; ++b)
    for (int o = 0; o < (b == blocks - 1 ? last : kTbBlockBytes); ++o) out.push_back(Pattern(table, b, o));
  return out;
}
// Table bytes are read as signed, so 0x85 is expected back as -123.
int Signed(std::uint8_t byte) { return static_cast<signed char>(byte); }

TEST_F(BlockCacheTest, EntriesAsTheSizeGivesThemAndTheLayoutFitsTheArea) {
  struct Case {
    std::int32_t size;
    int result, entries;
  };
  // Entries are the size divided by 8260, rounded down: 65536 gives 7 and 8259 gives none. The
  // result is a separate matter: 32 bytes still return 1 with no entry, 31 return 0.
  const Case cases[] = {{1048576, 1, 126}, {65536, 1, 7}, {2097152, 1, 253}, {8260, 1, 1},
                        {8259, 1, 0},      {32, 1, 0},    {31, 0, 0},        {0, 0, 0}};
  for (const Case& c : cases) {
    // The extra byte keeps the vector from being empty for size 0.
    area_.assign(static_cast<std::size_t>(c.size) + 1, 0);
    EXPECT_EQ(TbCacheInitialize(area_.data(), c.size), c.result) << c.size;
    EXPECT_EQ(TbCacheEntryCount, c.entries) << c.size;
    if (!c.entries) continue;
    // Nodes first, then the data blocks: every entry costs 8260 bytes on this machine too.
    auto* nodes = reinterpret_cast<TbCacheNode*>(area_.data());
    // The first data block must start behind the whole node array and the last one must end inside
    // the area, or nodes and data would overwrite memory that is not theirs.
    EXPECT_GE(nodes[0].data, static_cast<std::int32_t>(sizeof(TbCacheNode)) * c.entries);
    EXPECT_LE(nodes[c.entries - 1].data + kTbCacheDataBytes, c.size) << c.size;
    // A fresh cache has all its nodes free, beginning with node 0 and ending at the last one.
    EXPECT_EQ(TbCacheFreeList, 0);
    EXPECT_EQ(nodes[c.entries - 1].lru_next, kTbNoNode);
  }
}

TEST_F(BlockCacheTest, CacheOffFailsEveryRead) {
  PlainPart(1, 0, 0, PatternBytes(1, 2), "kpk.nbw");
  // One byte short of a single entry, so the read fails without touching the file. The part stays
  // registered, and the same table reads normally once the cache has its one entry.
  UseCache(8259);
  EXPECT_EQ(TbCacheReadByte(1, 0, 0, 0), kTbNoValue);
  EXPECT_EQ(FileReads(), 0u);
  UseCache(8260);
  EXPECT_EQ(TbCacheReadByte(1, 0, 0, 3), Signed(Pattern(1, 0, 3)));
}

TEST_F(BlockCacheTest, HitsReadNoFileAndTheLeastRecentlyUsedBlockGoes) {
  Bytes bytes = PatternBytes(1, 8);
  std::string path = PlainPart(1, 0, 0, bytes, "kpk.nbw");
  UseCache(3 * kTbCacheEntryBytes);
  ASSERT_EQ(TbCacheEntryCount, 3);
  EXPECT_EQ(TbCacheReadByte(1, 0, 0, 100), Signed(Pattern(1, 0, 100)));
  EXPECT_EQ(FileReads(), 1u);
  // Change the file under the cache: a hit must still give the cached byte.
  Bytes changed = bytes;
  // Block 0 alone is changed, so later reads of the other blocks from the file still match the
  // pattern.
  for (int o = 0; o < kTbBlockBytes; ++o) changed[static_cast<std::size_t>(o)] ^= 0xFF;
  test::WriteFile(path, changed);
  EXPECT_EQ(TbCacheReadByte(1, 0, 0, 100), Signed(Pattern(1, 0, 100)));
  EXPECT_EQ(TbCacheReadByte(1, 0, 0, 8191), Signed(Pattern(1, 0, 8191)));
  EXPECT_EQ(FileReads(), 1u);
  EXPECT_EQ(TbCacheStats.hits.load(), 2u);

  // Fill the other two entries, touch block 0 again: block 1 is now the oldest and goes for block 3.
  EXPECT_EQ(TbCacheReadByte(1, 0, 1, 5), Signed(Pattern(1, 1, 5)));
  EXPECT_EQ(TbCacheReadByte(1, 0, 2, 5), Signed(Pattern(1, 2, 5)));
  // Touching block 0 makes the order, newest first, 0, 2, 1. Without this read block 0 would be
  // the one to go next.
  EXPECT_EQ(TbCacheReadByte(1, 0, 0, 5), Signed(Pattern(1, 0, 5)));
  EXPECT_EQ(TbCacheStats.evictions.load(), 0u);
  EXPECT_EQ(TbCacheReadByte(1, 0, 3, 5), Signed(Pattern(1, 3, 5)));
  EXPECT_EQ(TbCacheStats.evictions.load(), 1u);
  // Four reads so far, one for each of blocks 0 to 3. The checks below count from here.
  std::uint64_t reads = FileReads();
  EXPECT_EQ(TbCacheReadByte(1, 0, 0, 6), Signed(Pattern(1, 0, 6)));  // still cached
  EXPECT_EQ(TbCacheReadByte(1, 0, 2, 6), Signed(Pattern(1, 2, 6)));
  EXPECT_EQ(FileReads(), reads);
  // Block 1 was evicted: it comes from the file again (and block 3, now the oldest, goes).
  EXPECT_EQ(TbCacheReadByte(1, 0, 1, 6), Signed(Pattern(1, 1, 6)));
  EXPECT_EQ(FileReads(), reads + 1);
  EXPECT_EQ(TbCacheReadByte(1, 0, 0, 7), Signed(Pattern(1, 0, 7)));  // 0, 1, 2 from newest to oldest
  // The third eviction, after blocks 1 and 3. The two reads that follow must be hits, which shows
  // that block 2 was the one dropped.
  EXPECT_EQ(TbCacheReadByte(1, 0, 4, 0), Signed(Pattern(1, 4, 0)));  // evicts 2
  EXPECT_EQ(TbCacheReadByte(1, 0, 0, 6), Signed(Pattern(1, 0, 6)));
  EXPECT_EQ(TbCacheReadByte(1, 0, 1, 6), Signed(Pattern(1, 1, 6)));
  EXPECT_EQ(FileReads(), reads + 2);
  EXPECT_EQ(TbCacheStats.evictions.load(), 3u);
  // Until now block 0 was answered from the cache with its old bytes; the inverted byte can come
  // only from a new read of the file.
  TbCacheReset();
  EXPECT_EQ(TbCacheReadByte(1, 0, 0, 6), Signed(static_cast<std::uint8_t>(Pattern(1, 0, 6) ^ 0xFF)))
      << "after a reset the block is read from its file again";
}

TEST_F(BlockCacheTest, OneEntryServesTwoAlternatingBlocks) {
  PlainPart(1, 0, 0, PatternBytes(1, 3), "kpk.nbw");
  CompressedPart(4, 1, 0, test::EncodePlain(PatternBytes(4, 3, 500)), "krk.nbb.emd");
  UseCache(kTbCacheEntryBytes);
  // Eight reads alternate between a plain and a compressed block. The first fills the empty entry
  // and each of the other seven pushes out its predecessor, hence seven evictions.
  for (int round = 0; round < 4; ++round) {
    EXPECT_EQ(TbCacheReadByte(1, 0, 2, round), Signed(Pattern(1, 2, round)));
    EXPECT_EQ(TbCacheReadByte(4, 1, 2, 499 - round), Signed(Pattern(4, 2, 499 - round)));
  }
  EXPECT_EQ(TbCacheStats.evictions.load(), 7u);
  EXPECT_EQ(TbCacheStats.failures.load(), 0u);
}

TEST_F(BlockCacheTest, SignedBytesAndAShortLastBlock) {
  // The file has 8292 bytes, so block 1 holds only 100 of them and offset 99 is its last.
  Bytes bytes(kTbBlockBytes + 100, 0);
  bytes[1] = 0x80;
  bytes[2] = 0x7F;
  bytes[3] = 0xFF;
  bytes[kTbBlockBytes + 99] = 0x81;
  PlainPart(2, 1, 0, bytes, "knk.nbb");
  UseCache(2 * kTbCacheEntryBytes);
  EXPECT_EQ(TbCacheReadByte(2, 1, 0, 1), -128);
  EXPECT_EQ(TbCacheReadByte(2, 1, 0, 2), 127);
  EXPECT_EQ(TbCacheReadByte(2, 1, 0, 3), -1);
  EXPECT_EQ(TbCacheReadByte(2, 1, 1, 99), -127) << "the short last block is read";
  EXPECT_EQ(TbCacheStats.failures.load(), 0u);
}

TEST_F(BlockCacheTest, CompressedPartsDecodeEveryBlockKind) {
  // Compressed and stored blocks, more than 16 of them, a short last block.
  Bytes plain = test::SampleData(19 * kTbBlockBytes + 321, 21, true);
  Bytes noise = test::SampleData(2 * kTbBlockBytes, 22, false);
  // Noise replaces blocks 5 and 6 so that the encoder stores them uncompressed.
  std::memcpy(plain.data() + 5 * kTbBlockBytes, noise.data(), 2 * kTbBlockBytes);
  test::EncodedFile encoded = test::EncodePlain(plain);
  // Checks the sample itself: if the encoder chose otherwise, the test would pass without covering
  // both kinds of block.
  ASSERT_TRUE(encoded.stored[5] && encoded.stored[6] && !encoded.stored[4]);
  CompressedPart(5, 0, 0, encoded, "kqk.nbw.emd");
  UseCache(4 * kTbCacheEntryBytes);
  for (int block = 0; block < 20; ++block) {
    int size = block == 19 ? 321 : kTbBlockBytes;
    // Both ends and the middle of each block; for the short block 19 these are offsets 0, 1, 160
    // and 320.
    for (int offset : {0, 1, size / 2, size - 1})
      ASSERT_EQ(TbCacheReadByte(5, 0, block, offset),
                Signed(plain[static_cast<std::size_t>(block) * kTbBlockBytes + static_cast<std::size_t>(offset)]))
          << block << ":" << offset;
  }
  int back = 0;
  // Pool slots in use are null, so counting the others after the last read shows whether a block
  // was kept.
  for (DecodeBlock* slot : TbDecodePool) back += slot != nullptr;
  EXPECT_EQ(back, kTbDecodePoolSize) << "every borrowed decode block went back to the pool";
}

TEST_F(BlockCacheTest, SplitSidesSelectThePartByTheBlockNumber) {
  PlainPart(200, 0, 1, PatternBytes(9, 2), "krnkbn.1.nbw");
  // With this flag the block number carries the part above its low 18 bits: 262145 is part 1,
  // block 1, while 5 is part 0, block 5.
  TbTableSides[200][0].split = 1;
  UseCache(2 * kTbCacheEntryBytes);
  EXPECT_EQ(TbCacheReadByte(200, 0, 262144, 7), Signed(Pattern(9, 0, 7))) << "part 1, block 0";
  EXPECT_EQ(TbCacheReadByte(200, 0, 262145, 8), Signed(Pattern(9, 1, 8))) << "part 1, block 1";
  EXPECT_EQ(TbCacheReadByte(200, 0, 5, 8), kTbNoValue) << "part 0 is not registered";
  EXPECT_EQ(TbCacheReadByte(200, 0, 18 << 18, 8), kTbNoValue) << "no part 18";
  // One registered part is enough for the side to count as registered.
  EXPECT_EQ(TbSideRegistered(200, 0), 1);
}

TEST_F(BlockCacheTest, PlainBlocksBeyond2And4GiB) {
  std::string path = Path("kbnkbn.nbw");
  int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // Block 524291, offset 17. An offset cut to 32 bits would land in block 3, which is a hole and
  // reads 0 instead of -123.
  const off_t far = (off_t{1} << 32) + 3 * off_t{kTbBlockBytes} + 17;
  // Block 262145, offset 1, just beyond what a signed 32-bit offset can hold. The side is not
  // split, so this large block number stays within one file.
  const off_t mid = (off_t{1} << 31) + kTbBlockBytes + 1;
  // Extending the file leaves holes that read as zero and take hardly any disk space. Where the
  // file system refuses, the test is skipped rather than failed.
  if (ftruncate(fd, (off_t{5} << 30)) != 0) {
    close(fd);
    GTEST_SKIP() << "no sparse files here";
  }
  ASSERT_EQ(pwrite(fd, "\x85", 1, far), 1);
  ASSERT_EQ(pwrite(fd, "\x44", 1, mid), 1);
  close(fd);
  Register(180, 0, 0, path);
  UseCache(2 * kTbCacheEntryBytes);
  EXPECT_EQ(TbCacheReadByte(180, 0, static_cast<int>(far / kTbBlockBytes), 17), -123);
  EXPECT_EQ(TbCacheReadByte(180, 0, static_cast<int>(mid / kTbBlockBytes), 1), 0x44);
  // The byte before the written one lies in a hole, so this checks that the offset is exact and
  // not one too high.
  EXPECT_EQ(TbCacheReadByte(180, 0, static_cast<int>(mid / kTbBlockBytes), 0), 0);
}

// Regression: the failure paths of a read after the side lock was taken went on with the lock held
// (the next read of that side would spin for ever). Every failure now leaves the lock free.
TEST_F(BlockCacheTest, FailuresReleaseTheSideLockClearThePathAndFreeTheNode) {
  PlainPart(3, 0, 0, PatternBytes(3, 2), "kbk.nbw");
  // Registration succeeds without the file; its absence shows only when a read tries to open it.
  Register(3, 0, 1, Path("missing.nbw"));  // a part whose file is not there
  TbTableSides[3][0].split = 1;
  // A compressed part whose only block reaches before its own start.
  test::EncoderBlock bad;
  bad.mode = test::EncoderBlock::kTokens;
  // After one literal the block holds a single byte, so the match points in front of it and
  // decoding has to fail.
  bad.tokens = {test::Literal(1), test::Match(6, 4)};
  bad.data.assign(5, 0);
  CompressedPart(3, 1, 0, test::EncodeBlocks({bad}), "kbk.nbb.emd");
  UseCache(2 * kTbCacheEntryBytes);

  // An open file elsewhere: a failed open closes every table file before it tries again.
  ASSERT_EQ(TbCacheReadByte(3, 0, 0, 9), Signed(Pattern(3, 0, 9)));
  ASSERT_NE(TbTableSides[3][0].file[0].load(), nullptr);
  // Part 1, block 1: the part whose file is missing.
  EXPECT_EQ(TbCacheReadByte(3, 0, (1 << 18) + 1, 0), kTbNoValue);
  EXPECT_EQ(TbTableSides[3][0].file[0].load(), nullptr) << "all files were closed for the retry";
  EXPECT_FALSE(TbTableSides[3][0].lock.Held());
  EXPECT_EQ(TbTableSides[3][0].path[1].load(), nullptr) << "the part is given up";
  EXPECT_EQ(TbCacheReadByte(3, 0, (1 << 18) + 1, 0), kTbNoValue) << "no path: fails at once";
  EXPECT_FALSE(TbTableSides[3][0].lock.Held());
  // Closing all files for the retry also closed this part's file, so the read has to open it
  // again.
  EXPECT_EQ(TbCacheReadByte(3, 0, 1, 9), Signed(Pattern(3, 1, 9))) << "the side's other part still reads";

  EXPECT_EQ(TbCacheReadByte(3, 1, 0, 0), kTbNoValue) << "decode error";
  EXPECT_FALSE(TbTableSides[3][1].lock.Held());
  EXPECT_EQ(TbTableSides[3][1].path[0].load(), nullptr);
  // This side had just the one part, so giving it up leaves the side unregistered, whereas side 0
  // keeps its good part.
  EXPECT_EQ(TbSideRegistered(3, 1), 0);
  // The missing file, the second read of the same part without a path, and the decode error.
  EXPECT_EQ(TbCacheStats.failures.load(), 3u);
  EXPECT_FALSE(TbCacheLruLock.Held());
  EXPECT_FALSE(TbDecodePoolLock.Held());

  // The failed nodes went back to the free list: two entries still hold two blocks.
  EXPECT_EQ(TbCacheReadByte(3, 0, 0, 1), Signed(Pattern(3, 0, 1)));
  EXPECT_EQ(TbCacheReadByte(3, 0, 1, 1), Signed(Pattern(3, 1, 1)));
  std::uint64_t reads = FileReads();
  // Had a failed read lost its node, one entry would remain, block 1 would have displaced block 0
  // and this read would go to the file.
  EXPECT_EQ(TbCacheReadByte(3, 0, 0, 2), Signed(Pattern(3, 0, 2)));
  EXPECT_EQ(FileReads(), reads);
}

TEST_F(BlockCacheTest, ReadsOutsideTheTablesFail) {
  PlainPart(1, 0, 0, PatternBytes(1, 1), "kpk.nbw");
  UseCache(kTbCacheEntryBytes);
  EXPECT_EQ(TbCacheReadByte(1, 1, 0, 0), kTbNoValue) << "side without buckets";
  // Valid ids run from 1 to 440, so 0 and 441 are the nearest ones outside.
  EXPECT_EQ(TbCacheReadByte(0, 0, 0, 0), kTbNoValue);
  EXPECT_EQ(TbCacheReadByte(441, 0, 0, 0), kTbNoValue);
  EXPECT_EQ(TbCacheReadByte(1, 0, 0, 8192), kTbNoValue);
  EXPECT_EQ(TbCacheReadByte(1, 0, -1, 0), kTbNoValue);
  // The last valid offset, read after the refused ones to show that they left the cache usable.
  EXPECT_EQ(TbCacheReadByte(1, 0, 0, 8191), Signed(Pattern(1, 0, 8191)));
}

// Many threads over a small cache: plain, compressed and split parts and a part that fails, against the
// bytes the files hold. Bounded by a watchdog; run it under ThreadSanitizer too (make test).
TEST_F(BlockCacheTest, ThreadsReadingAtOnceAgreeWithTheFiles) {
  const int kBlocks = 12;
  Bytes plain = PatternBytes(1, kBlocks);
  // 97604 bytes: eleven full blocks and a last one of 7492. Block 3 is overwritten with noise so
  // that the data is not compressible throughout.
  Bytes packed = test::SampleData(kBlocks * kTbBlockBytes - 700, 31, true);
  std::memcpy(packed.data() + 3 * kTbBlockBytes, test::SampleData(kTbBlockBytes, 32, false).data(), kTbBlockBytes);
  Bytes split = PatternBytes(7, 4);
  PlainPart(10, 0, 0, plain, "kqkr.nbw");
  CompressedPart(10, 1, 0, test::EncodePlain(packed), "kqkr.nbb.emd");
  PlainPart(190, 0, 2, split, "kqbkqn.2.nbw");
  TbTableSides[190][0].split = 1;
  PlainPart(190, 1, 0, PatternBytes(8, 1), "kqbkqn.0.nbb");
  Register(190, 1, 1, Path("kqbkqn.1.nbb"));  // missing: fails, its path is cleared meanwhile
  TbTableSides[190][1].split = 1;
  // Five entries for 29 readable blocks (12 plain, 12 compressed, 4 split and 1 more), so the
  // threads keep evicting each other's blocks.
  UseCache(5 * kTbCacheEntryBytes);

  const int kThreads = 8;
  const int kReads = 3000;
  // Workers only count mismatches; the single check is made after all of them have been joined.
  std::atomic<int> mismatches{0};
  auto worker = [&](unsigned seed) {
    // Each thread has its own generator with a fixed seed, so its sequence of reads repeats from
    // run to run, though the interleaving does not.
    std::mt19937 random(seed);
    for (int i = 0; i < kReads; ++i) {
      int kind = static_cast<int>(random() % 4);
      int block = static_cast<int>(random() % kBlocks);
      int offset = static_cast<int>(random() % kTbBlockBytes);
      int expected, got;
      if (kind == 0) {
        got = TbCacheReadByte(10, 0, block, offset);
        expected = Signed(plain[static_cast<std::size_t>(block) * kTbBlockBytes + static_cast<std::size_t>(offset)]);
      } else if (kind == 1) {
        std::size_t at = static_cast<std::size_t>(block) * kTbBlockBytes + static_cast<std::size_t>(offset);
        // Positions past the end move into the last 100 bytes: 98112 becomes 97603 - 12 = 97591,
        // which is block 11, offset 7479. The offset must be recomputed to match.
        if (at >= packed.size()) at = packed.size() - 1 - (at % 100), offset = static_cast<int>(at % kTbBlockBytes);
        got = TbCacheReadByte(10, 1, static_cast<int>(at / kTbBlockBytes), offset);
        expected = Signed(packed[at]);
      } else if (kind == 2) {
        got = TbCacheReadByte(190, 0, (2 << 18) + block % 4, offset);
        expected = Signed(Pattern(7, block % 4, offset));
      } else {
        // Odd numbers read the part without a file. The first failure clears its path while other
        // threads may be asking for the same part, and all of them must get no value.
        bool missing = block % 2;
        got = TbCacheReadByte(190, 1, missing ? (1 << 18) : 0, offset);
        expected = missing ? kTbNoValue : Signed(Pattern(8, 0, offset));
      }
      if (got != expected) mismatches.fetch_add(1);
    }
  };
  // Run in a separate task so that this thread can wait with a time limit; join alone has none.
  auto run = std::async(std::launch::async, [&] {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(worker, 1000u + static_cast<unsigned>(t));
    for (auto& t : threads) t.join();
  });
  if (run.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
    std::fprintf(stderr, "cache readers still running after 120 s: a lock is never released\n");
    // A failed assertion would not end the test here: the future from std::async waits for its
    // task when destroyed, so a stuck reader would hang the program.
    std::abort();
  }
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_FALSE(TbCacheLruLock.Held());
  // Every node is cached or free: the LRU list and the free list hold all five.
  int listed = 0;
  auto* nodes = reinterpret_cast<TbCacheNode*>(TbCacheArea);
  // Both lists are linked through lru_next. A total below five means a node was lost, a total
  // above five that one is in both lists.
  for (std::int32_t n = TbCacheMru; n != kTbNoNode; n = nodes[n].lru_next) ++listed;
  for (std::int32_t n = TbCacheFreeList; n != kTbNoNode; n = nodes[n].lru_next) ++listed;
  EXPECT_EQ(listed, 5);
  EXPECT_GT(TbCacheStats.hits.load(), 0u);
}

}  // namespace
}  // namespace tolvak
