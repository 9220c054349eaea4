// Compressed table files: checksum, code lengths, decoding tables, header outcomes and the block decoder,
// against files made by the test encoder from the byte format, and hand-made bit streams.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "egtb/compressed.h"
#include "tests/egtb/compressed_test_encoder.h"

namespace tolvak {
namespace {

using test::Bytes;
using test::EncodedFile;
using test::EncoderBlock;
using test::EncoderOptions;

// A stream over bytes in memory, closed at the end of the scope.
struct MemoryStream {
  explicit MemoryStream(const Bytes& bytes) : copy(bytes) {
    if (copy.empty()) copy.push_back(0), empty = true;
    stream = fmemopen(copy.data(), empty ? 0 : copy.size(), "rb");
    if (empty) stream = std::tmpfile();
  }
  ~MemoryStream() {
    if (stream) std::fclose(stream);
  }
  Bytes copy;
  bool empty = false;
  std::FILE* stream = nullptr;
};

struct Descriptor {
  CompressedFile* file = nullptr;
  ~Descriptor() { CompFreeFile(file); }
};

// Allocated to end right behind the input buffer, so that a read past it shows under the sanitizers.
struct DecodeRecord {
  DecodeRecord() : block(static_cast<DecodeBlock*>(std::malloc(offsetof(DecodeBlock, input_buffer) + kTbBlockBytes))) {}
  ~DecodeRecord() { std::free(block); }
  DecodeBlock* block;
};

// Every block of the file decoded whole, one after the other; the first non-zero code stops it.
int DecodeAll(const Bytes& file_bytes, Bytes* plain, int* failed_block = nullptr) {
  MemoryStream ms(file_bytes);
  Descriptor d;
  int code = CompReadHeader(&d.file, ms.stream);
  if (code) return code;
  DecodeRecord record;
  // Exactly one block and the decoder's room after it, so that an overrun shows under the sanitizers.
  auto output = std::make_unique<std::uint8_t[]>(kTbBlockBytes + kDecodeOutputSlack);
  plain->clear();
  for (int i = 0; i < d.file->block_count; ++i) {
    if (failed_block) *failed_block = i;
    if ((code = InitDecompressorContext(record.block, output.get()))) return code;
    if ((code = CompReadBlock(record.block, *d.file, ms.stream, i))) return code;
    if ((code = CompDecodeBlock(record.block, *d.file, record.block->block_size))) return code;
    plain->insert(plain->end(), output.get(), output.get() + record.block->result_size);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------------
// Checksum

// The ordinary CRC-32 table, computed the textbook way (checked by the standard check value below).
std::uint32_t TextbookCrcEntry(std::uint32_t n) {
  std::uint32_t c = n;
  for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  return c;
}

TEST(CompChecksum, TableIsTheOrdinaryCrcTableReadBackwards) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char* p = "123456789"; *p; ++p) crc = TextbookCrcEntry((crc ^ static_cast<std::uint8_t>(*p)) & 0xFF) ^ (crc >> 8);
  ASSERT_EQ(crc ^ 0xFFFFFFFFu, 0xCBF43926u) << "the textbook table itself";
  const std::uint32_t* t = CompCrcTable();
  for (std::uint32_t i = 0; i < 256; ++i) ASSERT_EQ(t[i], TextbookCrcEntry(255 - i)) << i;
  EXPECT_EQ(t[0], 0x2D02EF8Du);
  EXPECT_EQ(t[255], 0u);
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(CompChecksum(abc, 3), 0xCADBBEC2u);
  EXPECT_EQ(CompChecksum(abc, 0), 0u);
}

// ---------------------------------------------------------------------------------------------------
// Code lengths and decoding tables

struct TableCase {
  const char* name;
  std::vector<int> lengths;
  int code;
};

TEST(CompBuildDecodeTable, CompletenessAndSpecialCodes) {
  const TableCase cases[] = {
      {"1,2,2 complete", {1, 2, 2}, 0},
      {"2,2 too few codes", {2, 2}, kCompOddCount},
      {"1,1,1 odd at length 1", {1, 1, 1}, kCompOddCount},
      {"1,1,1,1 too many codes", {1, 1, 1, 1}, kCompTooManyCodes},
      {"one symbol of length 1", {0, 0, 1, 0}, 0},
      {"one symbol of length 2", {0, 2}, kCompSingleNotLength1},
      {"a length of 32", {1, 32, 1}, kCompLengthAbove31},
      {"all unused", {0, 0, 0}, 0},
      {"chain 1..31,31", {}, 0},
  };
  for (const TableCase& c : cases) {
    std::vector<int> lengths = c.lengths;
    if (lengths.empty()) {
      for (int l = 1; l <= 31; ++l) lengths.push_back(l);
      lengths.push_back(31);
    }
    std::vector<std::uint8_t> bytes(lengths.begin(), lengths.end());
    std::vector<std::int16_t> table((1 << 8) + 2 * bytes.size(), 0x5555);
    EXPECT_EQ(CompBuildDecodeTable(table.data(), bytes.data(), static_cast<int>(bytes.size()), 8), c.code) << c.name;
  }
}

TEST(CompBuildDecodeTable, SpecialCodesFillThePrimaryTable) {
  std::int16_t table[256 + 8];
  const std::uint8_t single[] = {0, 0, 1, 0};
  ASSERT_EQ(CompBuildDecodeTable(table, single, 4, 8), 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], 2 << 5) << "symbol 2 with no bits";
  const std::uint8_t none[] = {0, 0, 0, 0};
  ASSERT_EQ(CompBuildDecodeTable(table, none, 4, 8), 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], 0);
}

TEST(CompBuildDecodeTable, NineBitCodeWithEightBitLookupLinksToItsPair) {
  // 0, 10, 110, ..., 11111110 (symbols 0-7), then 111111110 and 111111111 (symbols 8 and 9).
  const std::uint8_t lengths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 9};
  std::int16_t table[256 + 20];
  ASSERT_EQ(CompBuildDecodeTable(table, lengths, 10, 8), 0);
  for (int i = 0; i < 128; ++i) ASSERT_EQ(table[i], (0 << 5) | 1) << i;
  for (int i = 128; i < 192; ++i) ASSERT_EQ(table[i], (1 << 5) | 2) << i;
  EXPECT_EQ(table[254], (7 << 5) | 8);
  ASSERT_LT(table[255], 0);
  EXPECT_EQ(table[-table[255] + 0], 8);
  EXPECT_EQ(table[-table[255] + 1], 9);
}

Bytes BitsToBytes(const std::string& bits) {
  test::BitWriter w;
  for (char c : bits)
    if (c == '0' || c == '1') w.Put(static_cast<std::uint64_t>(c - '0'), 1);
  return w.Finish();
}

TEST(CompReadCodeLengths, ShortFormWithAZeroRun) {
  // Flag 0, width 3, value 0 with a run of 2 more zeros, value 5.
  Bytes bytes = BitsToBytes("0 00011 000 0010 101");
  CompBitReader reader;
  CompBitReaderStart(&reader, bytes.data(), bytes.size(), 0);
  std::uint8_t lengths[4] = {9, 9, 9, 9};
  ASSERT_EQ(CompReadCodeLengths(&reader, lengths, 4), 0);
  EXPECT_EQ(std::vector<int>(lengths, lengths + 4), (std::vector<int>{0, 0, 0, 5}));
  EXPECT_EQ(CompBitsConsumed(reader), 1u + 5 + 3 + 4 + 3);

  Bytes past = BitsToBytes("0 00011 101 000 0011");  // 5, then a zero and three more: five lengths
  CompBitReaderStart(&reader, past.data(), past.size(), 0);
  EXPECT_EQ(CompReadCodeLengths(&reader, lengths, 4), kCompZeroRunPastEnd);

  Bytes flag = BitsToBytes("1");
  CompBitReaderStart(&reader, flag.data(), flag.size(), 0);
  ASSERT_EQ(CompReadCodeLengths(&reader, lengths, 4), 0);
  EXPECT_EQ(std::vector<int>(lengths, lengths + 4), (std::vector<int>{0, 0, 0, 0}));
}

// The nested 128-list in the short form with width 1, values as given.
std::string ShortFormBits(const std::vector<int>& values) {
  std::string bits = "0 00001 ";
  for (std::size_t i = 0; i < values.size();) {
    int v = values[i++];
    bits += v ? "1 " : "0 ";
    if (v == 0) {
      int r = 0;
      while (r < 15 && i < values.size() && values[i] == 0) ++r, ++i;
      for (int b = 3; b >= 0; --b) bits += ((r >> b) & 1) ? '1' : '0';
      bits += ' ';
    }
  }
  return bits;
}

TEST(CompReadCodeLengths, LongFormRepeatsOfCodesAAndB) {
  // Code A holds only a = 33 (length 1 repeated), code B only c = 31 (33 times): both decode with no
  // bits, so 1024 lengths are 31 repeats of 33 and then one that passes the end.
  std::vector<int> nested(128, 0);
  nested[33] = 1;
  nested[64 + 31] = 1;
  Bytes bytes = BitsToBytes("0 " + ShortFormBits(nested));
  CompBitReader reader;
  CompBitReaderStart(&reader, bytes.data(), bytes.size(), 0);
  std::vector<std::uint8_t> lengths(1024);
  EXPECT_EQ(CompReadCodeLengths(&reader, lengths.data(), 1024), kCompRepeatPastEnd);
  // The same with 33 x 31 = 1023 lengths plus one more fits exactly into 1024 when n is 1023.
  CompBitReaderStart(&reader, bytes.data(), bytes.size(), 0);
  EXPECT_EQ(CompReadCodeLengths(&reader, lengths.data(), 1023), 0);
  for (int i = 0; i < 1023; ++i) ASSERT_EQ(lengths[i], 1);

  // c >= 32: j = c - 32 extra bits x give 2^j + x + 33. A holds a = 32 and a = 34 (zeros and twos
  // repeated, codes 0 and 1), B holds c = 35 and c = 41 (j = 3 and j = 9, codes 0 and 1).
  std::vector<int> nested2(128, 0);
  nested2[32] = nested2[34] = 1;
  nested2[64 + 35] = nested2[64 + 41] = 1;
  // a=34 c=35 x=5: 8 + 5 + 33 = 46 twos; a=32 c=41 x=433: 512 + 433 + 33 = 978 zeros.
  Bytes b2 = BitsToBytes("0 " + ShortFormBits(nested2) + "1 0 101  0 1 110110001");
  CompBitReaderStart(&reader, b2.data(), b2.size(), 0);
  ASSERT_EQ(CompReadCodeLengths(&reader, lengths.data(), 1024), 0);
  for (int i = 0; i < 46; ++i) ASSERT_EQ(lengths[i], 2) << i;
  for (int i = 46; i < 1024; ++i) ASSERT_EQ(lengths[i], 0) << i;
}

// ---------------------------------------------------------------------------------------------------
// Round trips through files of the test encoder

struct RoundTrip {
  const char* name;
  std::vector<EncoderBlock> blocks;
  EncoderOptions options;
};

EncoderBlock Plain(Bytes data, EncoderBlock::Mode mode = EncoderBlock::kAuto) {
  EncoderBlock b;
  b.mode = mode;
  b.data = std::move(data);
  return b;
}

void ExpectRoundTrip(const std::vector<EncoderBlock>& blocks, const EncoderOptions& options, const char* name) {
  EncodedFile file = test::EncodeBlocks(blocks, options);
  Bytes expected;
  for (const EncoderBlock& b : blocks) expected.insert(expected.end(), b.data.begin(), b.data.end());
  Bytes plain;
  int failed = -1;
  ASSERT_EQ(DecodeAll(file.bytes, &plain, &failed), 0) << name << ", block " << failed;
  ASSERT_EQ(plain.size(), expected.size()) << name;
  EXPECT_TRUE(plain == expected) << name;
}

TEST(CompDecode, RoundTripsOfTheTestEncoder) {
  Bytes table_like = test::SampleData(20 * 8192 + 777, 7, true);
  Bytes noise = test::SampleData(8192 * 3, 9, false);
  {
    // Compressed blocks, stored blocks among them, more than 16 blocks, a short last block.
    std::vector<EncoderBlock> blocks;
    for (std::size_t at = 0; at < table_like.size(); at += 8192)
      blocks.push_back(Plain(Bytes(table_like.begin() + static_cast<long>(at),
                                   table_like.begin() + static_cast<long>(std::min(table_like.size(), at + 8192)))));
    blocks[3] = Plain(Bytes(noise.begin(), noise.begin() + 8192));
    EncodedFile f = test::EncodeBlocks(blocks);
    EXPECT_TRUE(f.stored[3]);
    EXPECT_FALSE(f.stored[0]);
    EXPECT_EQ(f.compressed_sizes.size(), 21u);
    ExpectRoundTrip(blocks, {}, "table-like data, 21 blocks");
  }
  {
    // A stored short last block.
    std::vector<EncoderBlock> blocks = {Plain(Bytes(table_like.begin(), table_like.begin() + 8192)),
                                        Plain(Bytes(noise.begin(), noise.begin() + 100), EncoderBlock::kStored)};
    ExpectRoundTrip(blocks, {}, "stored last block of 100 bytes");
  }
  {
    // Literals only; the code then covers just the bytes used.
    EncoderOptions options;
    options.matches = false;
    ExpectRoundTrip({Plain(Bytes(table_like.begin(), table_like.begin() + 5000))}, options, "literals only");
  }
  {
    // A single used symbol of length 1: every byte costs no bits (a block of 8192 zeros in one byte).
    EncoderOptions options;
    options.matches = false;
    EncodedFile f = test::EncodeBlocks({Plain(Bytes(8192, 0x41)), Plain(Bytes(300, 0x41))}, options);
    EXPECT_EQ(f.compressed_sizes[0], 1u);
    ExpectRoundTrip({Plain(Bytes(8192, 0x41)), Plain(Bytes(300, 0x41))}, options, "single symbol");
  }
  {
    // All code lengths zero: only stored blocks, and compressed ones that decode to zeros.
    EncoderOptions options;
    options.lengths.assign(1024, 0);
    std::vector<EncoderBlock> blocks = {Plain(Bytes(noise.begin(), noise.begin() + 8192), EncoderBlock::kStored),
                                        Plain(Bytes(8192, 0), EncoderBlock::kTokens), Plain(Bytes(40, 0), EncoderBlock::kTokens)};
    EncodedFile f = test::EncodeBlocks(blocks, options);
    EXPECT_EQ(f.bytes[f.second_stream] >> 7, 1) << "flag 1: all lengths zero";
    ExpectRoundTrip(blocks, options, "all-zero code");
  }
  {
    // Codes of 1 to 31 bits (a chain): the tree walk below the 13-bit primary table.
    EncoderOptions options;
    options.matches = false;
    options.lengths.assign(1024, 0);
    for (int s = 0; s < 31; ++s) options.lengths[static_cast<std::size_t>(s)] = s + 1;
    options.lengths[31] = 31;
    Bytes data;
    for (int i = 0; i < 3000; ++i) data.push_back(static_cast<std::uint8_t>((i * 7 + i / 13) % 32));
    ExpectRoundTrip({Plain(data)}, options, "codes up to 31 bits");
  }
}

TEST(CompDecode, HandComputedBlock) {
  // Code: 'A' = 0, 'B' = 10, symbol 256 (slot 0, length 1) = 110, symbol 271 (slot 0, lc 15: one extra
  // bit, 2 + e + 14) = 111. The stream A, B, match 1, match 17 (extra bit 1) is 0 10 110 111 1, padded:
  // 0x5B 0xC0. Distance slot 0 is 1, so the block is "ABB" and 17 more 'B'.
  EncoderOptions options;
  options.lengths.assign(1024, 0);
  options.lengths['A'] = 1;
  options.lengths['B'] = 2;
  options.lengths[256] = 3;
  options.lengths[271] = 3;
  EncoderBlock b;
  b.mode = EncoderBlock::kTokens;
  b.tokens = {test::Literal('A'), test::Literal('B'), test::Match(0, 1), test::Match(0, 17)};
  b.data.assign(20, 0);
  EncodedFile f = test::EncodeBlocks({b}, options);
  ASSERT_EQ(f.compressed_sizes[0], 2u);
  EXPECT_EQ(f.bytes[f.header_bytes], 0x5B);
  EXPECT_EQ(f.bytes[f.header_bytes + 1], 0xC0);
  Bytes plain;
  ASSERT_EQ(DecodeAll(f.bytes, &plain), 0);
  EXPECT_EQ(std::string(plain.begin(), plain.end()), "ABB" + std::string(17, 'B'));
}

TEST(CompDecode, EveryLengthClassAndOverlappingCopies) {
  // Blocks made of one literal and one match from distance 1 (slot 0): lengths of every class that
  // fits a block, each its own last block of 1 + length bytes.
  for (int length : {1, 2, 3, 4, 5, 12, 15, 16, 17, 18, 21, 22, 100, 1000, 4109, 8191}) {
    EncoderBlock b;
    b.mode = EncoderBlock::kTokens;
    b.tokens = {test::Literal(0x5A), test::Match(0, length)};
    b.data.assign(static_cast<std::size_t>(length) + 1, 0x5A);
    EncoderBlock first = Plain(Bytes(8192, 1), EncoderBlock::kStored);
    ExpectRoundTrip({first, b}, {}, ("distance 1, length " + std::to_string(length)).c_str());
  }
  // Distance 3 shorter than length 10: the last three bytes repeat.
  EncoderBlock b;
  b.mode = EncoderBlock::kTokens;
  b.tokens = {test::Literal(1), test::Literal(2), test::Literal(3), test::Match(2, 10), test::Literal(9)};
  b.data = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 9};
  ExpectRoundTrip({b}, {}, "distance 3, length 10");
}

// A compressed part of one block given as tokens, decoded step by step by the test.
struct TokenBlock {
  TokenBlock(std::vector<test::Token> tokens, int expanded) {
    EncoderBlock b;
    b.mode = EncoderBlock::kTokens;
    b.tokens = std::move(tokens);
    b.data.assign(static_cast<std::size_t>(expanded), 0);
    file = test::EncodeBlocks({b});
    ms = std::make_unique<MemoryStream>(file.bytes);
    EXPECT_EQ(CompReadHeader(&d.file, ms->stream), 0);
    InitDecompressorContext(record.block, output);
    EXPECT_EQ(CompReadBlock(record.block, *d.file, ms->stream, 0), 0);
  }
  EncodedFile file;
  std::unique_ptr<MemoryStream> ms;
  Descriptor d;
  DecodeRecord record;
  std::uint8_t output[kTbBlockBytes + kDecodeOutputSlack] = {};
};

TEST(CompDecode, ResumesAPendingMatch) {
  // 50 literals, then a match of 200 from distance 1, then a literal: decoding to 100 stops 150 short.
  std::vector<test::Token> tokens;
  for (int i = 0; i < 50; ++i) tokens.push_back(test::Literal(i + 1));
  tokens.push_back(test::Match(0, 200));
  tokens.push_back(test::Literal(0xEE));
  TokenBlock t(tokens, 251);
  ASSERT_EQ(CompDecodeStream(*t.d.file, t.record.block, 100), 0);
  EXPECT_EQ(t.record.block->output_position, 100);
  EXPECT_EQ(t.record.block->pending_length, 150);
  EXPECT_EQ(t.output[99], 50);
  ASSERT_EQ(CompDecodeBlock(t.record.block, *t.d.file, 251), 0);
  for (int i = 50; i < 250; ++i) ASSERT_EQ(t.output[i], 50) << i;
  EXPECT_EQ(t.output[250], 0xEE);
}

TEST(CompDecode, ShortMatchesRunPastTheEnd) {
  // Length 12 begun 3 bytes before the requested end writes all 12; length 3 copies four bytes.
  std::vector<test::Token> tokens = {test::Literal(7), test::Literal(8), test::Match(0, 12), test::Literal(1),
                                     test::Match(1, 3), test::Literal(2)};
  TokenBlock t(tokens, 19);
  ASSERT_EQ(CompDecodeStream(*t.d.file, t.record.block, 5), 0);
  EXPECT_EQ(t.record.block->output_position, 14);
  EXPECT_EQ(t.record.block->pending_length, 0);
  for (int i = 2; i < 14; ++i) ASSERT_EQ(t.output[i], 8) << i;
  ASSERT_EQ(CompDecodeBlock(t.record.block, *t.d.file, 19), 0);
  const std::uint8_t expected[] = {7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 1, 8, 1, 8, 2};
  EXPECT_EQ(std::memcmp(t.output, expected, sizeof expected), 0);
}

TEST(CompDecode, LongLengthClassesThroughThePendingCount) {
  // Lengths beyond one block (lc 27-31): decode 10 bytes and read what is left pending.
  struct Case {
    int code;
    std::uint32_t extra;
    std::int64_t length;
  };
  const Case cases[] = {{27, 0, (1 << 13) + 14}, {28, 77, (1 << 14) + 77 + 14}, {30, 65535, (1 << 16) + 65535 + 14},
                        {31, 0, (1 << 17) + 14}, {31, 5, (1 << 17) + 5 + 14}, {31, 131071, (1 << 17) + 131071 + 14}};
  for (const Case& c : cases) {
    ASSERT_EQ(test::EncodeLength(static_cast<int>(c.length)).code, c.code);
    ASSERT_EQ(test::EncodeLength(static_cast<int>(c.length)).extra, c.extra);
    TokenBlock t({test::Literal(3), test::Match(0, static_cast<int>(c.length))}, 8192);
    ASSERT_EQ(CompDecodeStream(*t.d.file, t.record.block, 10), 0);
    EXPECT_EQ(t.record.block->pending_length, c.length - 9) << "lc " << c.code;
    // Decoded whole, the match passes the block's end: broken data, not a silent cut.
    EXPECT_EQ(CompDecodeBlock(t.record.block, *t.d.file, 8192), kDecodePending);
  }
}

TEST(CompDecode, RefusesWhatASoundFileCannotHold) {
  TokenBlock t({test::Literal(3), test::Match(5, 4)}, 5);  // distance 6 from position 1
  EXPECT_EQ(CompDecodeBlock(t.record.block, *t.d.file, 5), kDecodeSourceBeforeBase);
  EXPECT_EQ(CompErrorKind(kDecodeSourceBeforeBase), kCompKindBroken);

  TokenBlock u({test::Literal(3), test::Literal(4)}, 2);
  EXPECT_EQ(CompReadBlock(u.record.block, *u.d.file, u.ms->stream, 1), kReadBlockNumber);
  EXPECT_EQ(u.record.block->requested_block, 1);
  EXPECT_EQ(CompReadBlock(u.record.block, *u.d.file, u.ms->stream, 0), 0);
  EXPECT_EQ(CompDecodeBlock(u.record.block, *u.d.file, 0), kDecodeBadLength);
  EXPECT_EQ(CompDecodeBlock(u.record.block, *u.d.file, 3), kDecodeBadLength);
  u.record.block->marker = 0;
  EXPECT_EQ(CompReadBlock(u.record.block, *u.d.file, u.ms->stream, 0), kReadBadRecord);
  EXPECT_EQ(CompDecodeBlock(u.record.block, *u.d.file, 2), kDecodeBadRecord);
  EXPECT_EQ(InitDecompressorContext(nullptr, u.output), kDecodeNoRecord);
}

TEST(CompDecode, BlockOffsetsFromBasesAndDeltas) {
  // 40 blocks of growing compressed size: each offset is the header length plus the sizes before it,
  // through bases (groups of 16) and deltas forward (positions 0-7) or back from the next base (8-15).
  std::vector<EncoderBlock> blocks;
  for (int i = 0; i < 40; ++i) {
    EncoderBlock b;
    b.mode = EncoderBlock::kTokens;
    for (int k = 0; k <= 3 * i; ++k) b.tokens.push_back(test::Literal((k * 5 + i) % 40));
    b.data.resize(8192);
    blocks.push_back(b);
  }
  EncodedFile f = test::EncodeBlocks(blocks);
  MemoryStream ms(f.bytes);
  Descriptor d;
  ASSERT_EQ(CompReadHeader(&d.file, ms.stream), 0);
  std::uint64_t offset = f.header_bytes;
  for (int i = 0; i <= 40; ++i) {
    ASSERT_EQ(CompBlockOffset(*d.file, i), offset) << i;
    if (i < 40) offset += f.compressed_sizes[static_cast<std::size_t>(i)];
  }
  EXPECT_EQ(offset, f.bytes.size());
  EXPECT_LT(f.compressed_sizes[0], f.compressed_sizes[39]);
}

// Regression: a group whose blocks 8-15 are all stored has 65,536 bytes from block 8 to the next group;
// the 16-bit delta wraps to 0 and the block was read as broken.
TEST(CompDecode, EightStoredBlocksAtGroupPositions8To15) {
  Bytes noise = test::SampleData(8 * 8192, 3, false);
  Bytes calm = test::SampleData(20 * 8192, 4, true);
  std::vector<EncoderBlock> blocks;
  Bytes expected;
  for (int i = 0; i < 20; ++i) {
    const Bytes& src = (i >= 8 && i < 16) ? noise : calm;
    std::size_t at = static_cast<std::size_t>(i >= 8 && i < 16 ? i - 8 : i) * 8192;
    blocks.push_back(Plain(Bytes(src.begin() + static_cast<long>(at), src.begin() + static_cast<long>(at + 8192))));
  }
  EncodedFile f = test::EncodeBlocks(blocks);
  for (int i = 8; i < 16; ++i) ASSERT_TRUE(f.stored[static_cast<std::size_t>(i)]) << i;
  ASSERT_FALSE(f.stored[7]);
  MemoryStream ms(f.bytes);
  Descriptor d;
  ASSERT_EQ(CompReadHeader(&d.file, ms.stream), 0);
  EXPECT_EQ(d.file->delta[8], 0) << "the 16-bit field itself wraps";
  EXPECT_EQ(CompBlockOffset(*d.file, 8), CompBlockOffset(*d.file, 16) - 65536);
  ExpectRoundTrip(blocks, {}, "stored blocks 8-15");
}

// Regression: the decoder's input buffer holds exactly one block while its reader looks four bytes ahead;
// a block of 8,189-8,191 compressed bytes must not read beyond it (a sanitizer build shows the overrun).
TEST(CompDecode, BlocksOfJustUnder8192CompressedBytes) {
  // Symbol 0 costs 7 bits, 1-254 cost 8: a block with z zero bytes takes 8192 - z/8 bytes.
  EncoderOptions options;
  options.matches = false;
  options.lengths.assign(1024, 0);
  options.lengths[0] = 7;
  for (int s = 1; s <= 254; ++s) options.lengths[static_cast<std::size_t>(s)] = 8;
  for (int zeros : {8, 16, 24}) {
    Bytes data = test::SampleData(8192, static_cast<std::uint32_t>(zeros), false);
    for (auto& byte : data) byte = static_cast<std::uint8_t>(1 + byte % 254);
    for (int z = 0; z < zeros; ++z) data[static_cast<std::size_t>(z * 300)] = 0;
    EncodedFile f = test::EncodeBlocks({Plain(data)}, options);
    ASSERT_EQ(f.compressed_sizes[0], static_cast<std::uint32_t>(8192 - zeros / 8));
    ASSERT_FALSE(f.stored[0]);
    ExpectRoundTrip({Plain(data)}, options, ("zeros " + std::to_string(zeros)).c_str());
  }
}

// ---------------------------------------------------------------------------------------------------
// Header outcomes

Bytes GoodFile() {
  return test::EncodePlain(test::SampleData(3 * 8192 + 10, 11, true)).bytes;
}

std::uint32_t HeaderLength(const Bytes& f) {
  return (std::uint32_t{f[64]} << 24) | (std::uint32_t{f[65]} << 16) | (std::uint32_t{f[66]} << 8) | f[67];
}

struct HeaderCase {
  const char* name;
  Bytes bytes;
  int code;
  const char* message;  // what registration prints
};

std::vector<HeaderCase> HeaderCases() {
  std::vector<HeaderCase> cases;
  Bytes good = GoodFile();
  cases.push_back({"sound file", good, 0, ""});
  cases.push_back({"shorter than 80 bytes", Bytes(good.begin(), good.begin() + 79), kCompShortPrefix,
                   "*** Unable to read ./TB/kqk.nbw.emd - read error\n"});
  Bytes b = good;
  b[10] = 'x';
  cases.push_back({"signature", b, kCompBadSignature, "*** Unable to read ./TB/kqk.nbw.emd - read error\n"});
  b = good;
  b[63] = 1;
  cases.push_back({"signature padding", b, kCompBadSignature, "*** Unable to read ./TB/kqk.nbw.emd - read error\n"});
  b = good;
  b[70] = 17;
  cases.push_back({"B above 16", b, kCompBadBlockBits, "*** Unable to read ./TB/kqk.nbw.emd - file broken\n"});
  b = good;
  test::PutU32BE(b, 64, 83);
  cases.push_back({"H below 84", b, kCompBadBlockBits, "*** Unable to read ./TB/kqk.nbw.emd - file broken\n"});
  b = good;
  b[71] = 23;
  cases.push_back({"distance slots", b, kCompBadDistanceSlots, "*** Unable to read ./TB/kqk.nbw.emd - file broken\n"});
  b = good;
  b[79] ^= 1;
  cases.push_back({"format tag", b, kCompBadFormatTag, "*** Unable to read ./TB/kqk.nbw.emd - file broken\n"});
  cases.push_back({"file shorter than its header", Bytes(good.begin(), good.begin() + HeaderLength(good) - 1),
                   kCompShortHeader, "*** Unable to read ./TB/kqk.nbw.emd - out of memory\n"});
  b = good;
  b[HeaderLength(good) - 1] ^= 0x10;
  cases.push_back({"checksum", b, kCompBadChecksum, "*** Unable to read ./TB/kqk.nbw.emd - file broken\n"});
  b = good;
  b[HeaderLength(good) - 10] ^= 0x10;
  cases.push_back({"header byte under the checksum", b, kCompBadChecksum,
                   "*** Unable to read ./TB/kqk.nbw.emd - file broken\n"});
  {
    // An incomplete code: two literals of length 2.
    EncoderOptions options;
    options.matches = false;
    options.lengths.assign(1024, 0);
    options.lengths[0] = options.lengths[1] = 2;
    EncoderBlock blk;
    blk.mode = EncoderBlock::kTokens;
    blk.tokens = {test::Literal(0), test::Literal(1)};
    blk.data.assign(2, 0);
    cases.push_back({"incomplete code", test::EncodeBlocks({blk}, options).bytes, kCompBadDecodeTable,
                     "*** Unable to read ./TB/kqk.nbw.emd - file broken\n"});
  }
  return cases;
}

TEST(CompReadHeader, OutcomesAndRegistrationMessages) {
  for (const HeaderCase& c : HeaderCases()) {
    MemoryStream ms(c.bytes);
    CompressedFile* file = reinterpret_cast<CompressedFile*>(1);
    EXPECT_EQ(CompReadHeader(&file, ms.stream), c.code) << c.name;
    if (c.code) {
      EXPECT_EQ(file, nullptr) << c.name;
    }
    CompFreeFile(c.code ? nullptr : file);

    MemoryStream again(c.bytes);
    CompressedFile* loaded = nullptr;
    testing::internal::CaptureStdout();
    int ok = TbLoadCompressedPart("./TB/kqk.nbw.emd", again.stream, 3 * 8192 + 10, false, false, &loaded);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.name;
    EXPECT_EQ(ok, c.code == 0) << c.name;
    CompFreeFile(loaded);
  }
  EXPECT_EQ(CompReadHeader(nullptr, nullptr), kCompNoDescriptorVariable);
}

// Reads the header of bytes with 1 GB of address space left to the process: 0 when it is turned down
// as shorter than the file, 1 for any other outcome, 2 when the limit cannot be set.
int ReadHeaderInLittleAddressSpace(const Bytes& bytes) {
  unsigned long long pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 2;
  const bool read = std::fscanf(statm, "%llu", &pages) == 1;
  std::fclose(statm);
  rlimit limit;
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages * 4096ull + (1ull << 30));
  if (!read || setrlimit(RLIMIT_AS, &limit) != 0) return 2;
  MemoryStream ms(bytes);
  CompressedFile* file = nullptr;
  return CompReadHeader(&file, ms.stream) == kCompShortHeader && !file ? 0 : 1;
}

// A header size of about 4 GB in a 212-byte file: turned down as a file shorter than its header before
// a buffer of that size is asked for (which here would fail, or abort a sanitizer build).
TEST(CompReadHeaderDeathTest, HeaderLongerThanTheFileIsNotAllocated) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Bytes b = GoodFile();
  b.resize(212);
  test::PutU32BE(b, 64, 0xFF0000B6u);
  EXPECT_EXIT(std::_Exit(ReadHeaderInLittleAddressSpace(b)), ::testing::ExitedWithCode(0), "");
}

TEST(CompReadHeader, ReadsExactlyTheHeaderAndCountsItsMemory) {
  EncodedFile f = test::EncodePlain(test::SampleData(40 * 8192, 5, true));
  MemoryStream ms(f.bytes);
  Descriptor d;
  std::int64_t before = TablebaseMemoryUsed;
  ASSERT_EQ(CompReadHeader(&d.file, ms.stream), 0);
  EXPECT_EQ(ftello(ms.stream), static_cast<off_t>(f.header_bytes));
  EXPECT_EQ(TablebaseMemoryUsed - before, 20634 + 4 * (40 / 16) + 2 * 40);
  EXPECT_EQ(d.file->block_count, 40);
  EXPECT_EQ(d.file->block_size, 8192);
  EXPECT_EQ(d.file->last_block_size, 8192) << "a last size of 0 is a full block";
  EXPECT_EQ(d.file->distances[0], -1);
  EXPECT_EQ(d.file->distances[23], -8000);
  TablebaseMemoryUsed = before;
}

TEST(TbLoadCompressedPart, BlockSizeAndLengthChecks) {
  struct Case {
    const char* name;
    int block_bits;
    std::uint64_t expected;
    bool split, sixteen;
    const char* message;
  };
  // 3 full blocks and 10 bytes: 24586 entries of 8 bits, or 12293 of 16 bits.
  const Case cases[] = {
      {"8-bit length", 13, 24586, false, false, ""},
      {"16-bit length", 13, 12293, false, true, ""},
      {"count 0 is not compared", 13, 0, false, false, ""},
      {"wrong length", 13, 26282, false, false, "*** ./TB/knk.nbw.emd corrupted 26282 26282 24586\n"},
      {"split remainder", 13, (std::uint64_t{1} << 31) + 24586, true, false, ""},
      {"split, neither full part nor remainder", 13, (std::uint64_t{1} << 31) + 5, true, false,
       "*** ./TB/knk.nbw.emd corrupted 2147483648 5 24586\n"},
      {"block size 4096", 12, 24586, false, false, "*** ./TB/knk.nbw.emd: Unsupported block size 4096\n"},
  };
  for (const Case& c : cases) {
    EncoderOptions options;
    options.block_bits = c.block_bits;
    Bytes plain = test::SampleData(3 * 8192 + 10, 2, true);
    MemoryStream ms(test::EncodePlain(plain, options).bytes);
    CompressedFile* file = nullptr;
    std::int64_t before = TablebaseMemoryUsed;
    testing::internal::CaptureStdout();
    int ok = TbLoadCompressedPart("./TB/knk.nbw.emd", ms.stream, c.expected, c.split, c.sixteen, &file);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.name;
    EXPECT_EQ(ok, c.message[0] == 0) << c.name;
    EXPECT_EQ(file != nullptr, ok == 1) << c.name;
    if (!ok) {
      EXPECT_EQ(TablebaseMemoryUsed, before) << c.name;
    }
    CompFreeFile(file);
    TablebaseMemoryUsed = before;
  }
}

// Regression: the header's bit streams were not bounded by its length: a large block count with a short
// header read far past the header buffer (the checksum still matched, it covers only H - 4 bytes).
TEST(CompReadHeader, StreamsMustLieInsideTheHeader) {
  Bytes good = GoodFile();
  std::uint32_t h = HeaderLength(good);
  Bytes big_n = good;
  test::PutU32BE(big_n, 72, 100000);
  test::ResealHeader(big_n);
  // The code lengths cut short: the header ends two bytes into them.
  EncodedFile f = test::EncodePlain(test::SampleData(3 * 8192 + 10, 11, true));
  Bytes cut(f.bytes.begin(), f.bytes.begin() + static_cast<long>(f.second_stream + 2));
  cut.resize(cut.size() + 4);
  test::PutU32BE(cut, 64, static_cast<std::uint32_t>(cut.size()));
  test::ResealHeader(cut);
  for (const Bytes* b : {&big_n, &cut}) {
    MemoryStream ms(*b);
    CompressedFile* file = nullptr;
    int code = CompReadHeader(&file, ms.stream);
    EXPECT_EQ(CompErrorKind(code), kCompKindBroken) << code;
    EXPECT_EQ(file, nullptr);
  }
  MemoryStream ms(big_n);
  CompressedFile* file = nullptr;
  EXPECT_EQ(CompReadHeader(&file, ms.stream), kCompStreamsPastHeader);
  EXPECT_GT(h, 84u);
}

}  // namespace
}  // namespace tolvak
