// A test-only writer of compressed table files, written from the byte format alone: header with the
// signature, sizes and distances stream, code lengths in the long form (codes A and B with repeats), the
// checksum, then blocks stored raw or as Huffman streams of literals and matches.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvak::test {

using Bytes = std::vector<std::uint8_t>;

// MSB-first bit writer.
class BitWriter {
 public:
  void Put(std::uint64_t value, int bits);
  std::uint64_t BitCount() const { return bits_; }
  Bytes Finish() const;  // the last byte padded with zero bits

 private:
  Bytes bytes_;
  std::uint64_t bits_ = 0;
};

// One item of a block: a literal byte, or a match of `length` bytes from distance slot `slot`.
struct Token {
  bool match = false;
  int literal = 0;
  int slot = 0;
  int length = 0;
};
inline Token Literal(int byte) { return Token{false, byte, 0, 0}; }
inline Token Match(int slot, int length) { return Token{true, 0, slot, length}; }

// Symbol and extra bits of a match length: lc 0-14 lengths 1-15; lc 15-30 n = lc - 14 extra bits,
// 2^n + e + 14; lc 31 17 extra bits, 2^17 + e + 14.
struct LengthCode {
  int code;
  int extra_bits;
  std::uint32_t extra;
};
LengthCode EncodeLength(int length);

// Canonical (deflate-order) codes of a set of lengths: code[s] holds the bits, most significant first.
std::vector<std::uint32_t> CanonicalCodes(const std::vector<int>& lengths);
// Huffman code lengths for the frequencies, at most max_length bits; a single used symbol gets length 1.
std::vector<int> HuffmanLengths(const std::vector<std::uint64_t>& frequencies, int max_length);

struct EncoderBlock {
  enum Mode { kAuto, kStored, kTokens };
  Mode mode = kAuto;
  Bytes data;                 // kAuto/kStored: the plain bytes (the expanded size)
  std::vector<Token> tokens;  // kTokens: the stream, with `data` giving the expanded size only
};

struct EncoderOptions {
  int block_bits = 13;
  int distance_slot_byte = 24;
  std::uint32_t format_tag = 0x004001F5;
  std::array<int, 24> distances = {1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 24, 32,
                                   48, 64, 96, 128, 256, 512, 1000, 1024, 2048, 3000, 4096, 8000};
  bool matches = true;          // kAuto blocks look for matches at the distances
  int min_match = 3;
  std::vector<int> lengths;     // forced code lengths of the 1024 symbols (empty: Huffman of the blocks)
  int header_padding = 4;       // zero bytes between the code lengths and the checksum
};

struct EncodedFile {
  Bytes bytes;
  std::uint32_t header_bytes = 0;
  std::vector<std::uint32_t> compressed_sizes;  // per block
  std::vector<bool> stored;
  std::uint64_t second_stream = 0;              // byte where the code lengths start
};

// A file from explicit blocks (the last one may be shorter than the block size).
EncodedFile EncodeBlocks(const std::vector<EncoderBlock>& blocks, const EncoderOptions& options = {});
// A file holding plain, cut into blocks of the block size, each kAuto.
EncodedFile EncodePlain(const Bytes& plain, const EncoderOptions& options = {});

// Writes the checksum again for the header length found at bytes 64..67 (after a test patched the header).
void ResealHeader(Bytes& file);
void PutU32BE(Bytes& file, std::size_t at, std::uint32_t value);

// Test helpers.
void WriteFile(const std::string& path, const Bytes& bytes);
// Reproducible pseudo-random bytes; `runs` makes them compressible (repeats at short distances).
Bytes SampleData(std::size_t size, std::uint32_t seed, bool runs);

}  // namespace tolvak::test
