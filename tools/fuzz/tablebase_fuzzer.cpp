// libFuzzer harness for compressed tablebase parts: the input is a file after its 64-byte signature,
// which the harness puts in front, and whose header checksum the harness writes in when the header
// size fits the file, so that mutations reach the fields behind it. The part is loaded as registration loads it (header, block size,
// length, with no table's length to match), and its first blocks and its last are read and expanded.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "egtb/compressed.h"
#include "tools/fuzz/fuzz_engine.h"

using namespace tolvak;

namespace {

constexpr int kBlocksRead = 4;

std::uint32_t ReadU32BE(const std::uint8_t* b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

void ReadBlocks(const CompressedFile& file, std::FILE* stream) {
  auto* block = static_cast<DecodeBlock*>(std::malloc(sizeof(DecodeBlock)));
  std::vector<std::uint8_t> output(kTbBlockBytes + kDecodeOutputSlack);
  for (std::int64_t i = 0; i < file.block_count; ++i) {
    if (i == kBlocksRead) i = file.block_count - 1;
    if (InitDecompressorContext(block, output.data()) != 0) break;
    if (CompReadBlock(block, file, stream, i) != 0) continue;
    CompDecodeBlock(block, file, block->block_size);
  }
  std::free(block);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tolvak_fuzz::StartEngine(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return -1;
  std::vector<std::uint8_t> file(kCompSignatureBytes + size);
  std::memcpy(file.data(), kCompSignature, sizeof kCompSignature - 1);
  if (size) std::memcpy(file.data() + kCompSignatureBytes, data, size);
  if (file.size() >= kCompPrefixBytes) {
    const std::uint32_t header = ReadU32BE(file.data() + 64);
    if (header >= kCompMinHeaderBytes && header <= file.size()) {
      const std::uint32_t sum = CompChecksum(file.data(), header - 4);
      for (int k = 0; k < 4; ++k) file[header - 4 + k] = static_cast<std::uint8_t>(sum >> (24 - 8 * k));
    }
  }
  std::FILE* stream = fmemopen(file.data(), file.size(), "rb");
  if (!stream) std::abort();
  CompressedFile* part = nullptr;
  if (TbLoadCompressedPart("fuzz.nbw.emd", stream, 0, false, false, &part)) {
    ReadBlocks(*part, stream);
    TablebaseMemoryUsed -= CompDescriptorBytes(part->block_count);
    CompFreeFile(part);
  }
  std::fclose(stream);
  return 0;
}
