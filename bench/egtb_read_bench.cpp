// Tablebase reads: the block decoder's throughput and cache reads that hit or miss, for plain and
// compressed parts. The files are made by the test encoder in a temporary directory.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "egtb/block_cache.h"
#include "tests/egtb/compressed_test_encoder.h"

namespace tolvak {
namespace {

constexpr int kBlocks = 64;

struct Fixture {
  Fixture() {
    char pattern[] = "/tmp/tolvak-bench-XXXXXX";
    dir = mkdtemp(pattern);
    plain = test::SampleData(kBlocks * kTbBlockBytes, 77, true);
    encoded = test::EncodePlain(plain);
    test::WriteFile(dir + "/kqkr.nbw", plain);
    test::WriteFile(dir + "/kqkr.nbb.emd", encoded.bytes);
    std::FILE* f = std::fopen((dir + "/kqkr.nbb.emd").c_str(), "rb");
    CompReadHeader(&descriptor, f);
    std::fclose(f);
    CompressedFile* second = nullptr;
    f = std::fopen((dir + "/kqkr.nbb.emd").c_str(), "rb");
    CompReadHeader(&second, f);
    std::fclose(f);
    TbRegisterPart(17, 0, 0, (dir + "/kqkr.nbw").c_str(), nullptr);
    TbRegisterPart(17, 1, 0, (dir + "/kqkr.nbb.emd").c_str(), second);
    TbFillDecodePool();
    for (bool s : encoded.stored) stored += s;
  }
  ~Fixture() {
    TbCacheInitialize(nullptr, 0);
    TbForgetTableSide(17, 0);
    TbForgetTableSide(17, 1);
    TbFreeDecodePool();
    CompFreeFile(descriptor);
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  std::string dir;
  test::Bytes plain;
  test::EncodedFile encoded;
  CompressedFile* descriptor = nullptr;
  int stored = 0;
};

Fixture& Files() {
  static Fixture fixture;
  return fixture;
}

// Expanding every block of the file in turn from memory, in MB/s of expanded data.
void BM_DecodeBlock(benchmark::State& state) {
  Fixture& fx = Files();
  std::FILE* f = std::fopen((fx.dir + "/kqkr.nbb.emd").c_str(), "rb");
  auto* record = static_cast<DecodeBlock*>(std::malloc(sizeof(DecodeBlock)));
  std::vector<std::uint8_t> out(kTbBlockBytes + kDecodeOutputSlack);
  // Read once (file access is not what is measured), then decode the saved input again and again.
  std::vector<std::vector<std::uint8_t>> inputs;
  std::vector<int> sizes;
  for (int i = 0; i < kBlocks; ++i) {
    InitDecompressorContext(record, out.data());
    CompReadBlock(record, *fx.descriptor, f, i);
    inputs.emplace_back(record->input, record->input + record->compressed_size);
    sizes.push_back(record->compressed_size);
  }
  int i = 0;
  for (auto _ : state) {
    if (fx.encoded.stored[static_cast<std::size_t>(i)]) i = (i + 1) % kBlocks;
    InitDecompressorContext(record, out.data());
    std::copy(inputs[static_cast<std::size_t>(i)].begin(), inputs[static_cast<std::size_t>(i)].end(), record->input);
    record->compressed_size = sizes[static_cast<std::size_t>(i)];
    record->block_size = kTbBlockBytes;
    record->output_position = 0;
    record->stored_count = 0;
    benchmark::DoNotOptimize(CompDecodeBlock(record, *fx.descriptor, kTbBlockBytes));
    i = (i + 1) % kBlocks;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kTbBlockBytes);
  std::free(record);
  std::fclose(f);
}
BENCHMARK(BM_DecodeBlock);

// Reads of random bytes of one table side: range(0) = 0 plain, 1 compressed; range(1) = cache entries
// (64 hold the whole side: hits; 1: nearly every read misses).
void BM_CacheRead(benchmark::State& state) {
  Files();
  int side = static_cast<int>(state.range(0));
  std::vector<unsigned char> area(static_cast<std::size_t>(state.range(1)) * kTbCacheEntryBytes);
  TbCacheInitialize(area.data(), static_cast<std::int32_t>(area.size()));
  std::uint32_t x = 12345;
  std::int64_t sum = 0;
  for (auto _ : state) {
    x = x * 1664525u + 1013904223u;
    sum += TbCacheReadByte(17, side, static_cast<int>((x >> 8) % kBlocks), static_cast<int>(x % kTbBlockBytes));
  }
  benchmark::DoNotOptimize(sum);
  TbCacheInitialize(nullptr, 0);
}
BENCHMARK(BM_CacheRead)->Args({0, 64})->Args({1, 64})->Args({0, 1})->Args({1, 1});

}  // namespace
}  // namespace tolvak
