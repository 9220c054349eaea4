// Compressed table files: the header with its checksum and Huffman code lengths, the canonical decoding
// table, the per-part descriptor, and the decoder of one block.
//
// A compressed part is a big-endian header followed by blocks that expand to 8192 bytes each (the last may
// be shorter), every block compressed on its own so that any one can be read without the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tolvak {

// Error codes: (check number << 8) | kind. Every routine here returns 0 or one of these.
inline constexpr int kCompKindRead = 2;
inline constexpr int kCompKindMemory = 5;
inline constexpr int kCompKindBroken = 6;
inline constexpr int kCompKindArgument = 7;
inline constexpr int CompErrorKind(int code) { return code & 0xFF; }

// Header reader.
inline constexpr int kCompNoDescriptorVariable = 0x28407;
inline constexpr int kCompShortPrefix = 0x28802;
inline constexpr int kCompBadSignature = 0x28A02;
inline constexpr int kCompBadBlockBits = 0x29106;  // B above 16, or H below 84
inline constexpr int kCompBadDistanceSlots = 0x29406;
inline constexpr int kCompBadFormatTag = 0x29906;
inline constexpr int kCompNoHeaderBuffer = 0x29B05;
inline constexpr int kCompShortHeader = 0x29F05;  // a file shorter than its header: kind 5 by tradition
inline constexpr int kCompBadChecksum = 0x2A506;
inline constexpr int kCompStreamsPastHeader = 0x2A806;  // the bit streams do not fit in the header
inline constexpr int kCompNoSizeArray = 0x2B105;
inline constexpr int kCompNoDescriptor = 0x2B905;
inline constexpr int kCompOffsetsTooLarge = 0x2C306;  // block offsets beyond 32 bits
inline constexpr int kCompBadCodeLengths = 0x2E606;
inline constexpr int kCompBadDecodeTable = 0x2EC06;
// Code lengths and decoding tables.
inline constexpr int kCompZeroRunPastEnd = 0x19606;
inline constexpr int kCompRepeatPastEnd = 0x1C006;
inline constexpr int kCompLengthAbove31 = 0x13406;
inline constexpr int kCompSingleNotLength1 = 0x13E06;
inline constexpr int kCompOddCount = 0x14C06;
inline constexpr int kCompTooManyCodes = 0x15006;
// Block reader and decoder.
inline constexpr int kDecodeNoRecord = 200455;
inline constexpr int kReadBadRecord = 209671;
inline constexpr int kReadBlockNumber = 210439;
inline constexpr int kReadBlockTooLong = 212998;  // compressed size above the block size
inline constexpr int kReadSeekFailed = 213250;
inline constexpr int kReadShort = 213762;
inline constexpr int kDecodeBadRecord = 219399;
inline constexpr int kDecodeBadLength = 220167;
inline constexpr int kDecodeSourceBeforeBase = 221702;
inline constexpr int kDecodeOverrun = 222214;  // the output ran past the block's end
inline constexpr int kDecodePending = 222726;  // a match goes on past the block's end

// Format constants.
inline constexpr char kCompSignature[] = "Compressed by DATACOMP v 1.0 (c) 1991--1998 Ulrand Pelmoor\r\n";
inline constexpr int kCompSignatureBytes = 64;  // the 60 characters above and four zero bytes
inline constexpr int kCompPrefixBytes = 80;
inline constexpr int kCompMinHeaderBytes = 84;
inline constexpr std::uint32_t kCompFormatTag = 0x004001F5;
inline constexpr int kCompSymbols = 1024;
inline constexpr int kCompPrimaryBits = 13;
inline constexpr int kCompTreeEntries = 2 * kCompSymbols;
inline constexpr int kCompDistanceSlots = 24;
inline constexpr int kTbBlockBytes = 8192;

// Bytes of compressed-file descriptors and decode blocks allocated by the registration in force.
inline std::int64_t TablebaseMemoryUsed = 0;

// The descriptor of one compressed part, built at registration and read-only afterwards.
struct CompressedFile {
  // 8192 primary entries for 13-bit lookup, then the tree part for longer codes.
  std::int16_t table[(1 << kCompPrimaryBits) + kCompTreeEntries];
  std::int32_t distances[kCompDistanceSlots];  // negated: added to the output position
  std::uint32_t* base;   // offset of block 16g per group g, then the end of the last block
  std::uint16_t* delta;  // per block 0..N, from base[g] (bit 3 clear) or back from base[g + 1] (bit 3 set)
  std::int32_t block_bits;
  std::int32_t block_size;
  std::int32_t last_block_size;
  std::int32_t block_count;
};

// The memory a descriptor of n blocks counts for.
inline constexpr std::int64_t CompDescriptorBytes(std::int64_t n) { return 20634 + 4 * (n / 16) + 2 * n; }

// The reflected CRC-32 table "turned round": T[i] is the ordinary table's entry 255 - i.
const std::uint32_t* CompCrcTable();
std::uint32_t CompChecksum(const std::uint8_t* buffer, std::size_t length);

// Bits most significant first from a byte range; bytes past the range read as zero.
struct CompBitReader {
  std::uint32_t window = 0;  // the next bit in the top bit
  int count = 0;             // bits beyond the next 16-bit refill
  std::size_t position = 0;  // next byte to load
  std::size_t start = 0;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};
void CompBitReaderStart(CompBitReader* reader, const std::uint8_t* data, std::size_t size, std::size_t start);
// n from 0 to 32.
std::uint32_t CompTakeBits(CompBitReader* reader, int n);
// Bits used since the start.
std::uint64_t CompBitsConsumed(const CompBitReader& reader);

int CompReadCodeLengths(CompBitReader* reader, std::uint8_t* lengths, int n);
// table: 2^k primary entries followed by room for 2n tree entries.
int CompBuildDecodeTable(std::int16_t* table, const std::uint8_t* lengths, int n, int k);

// Reads the header from the stream's start; on success *descriptor_out owns a new descriptor (free with
// CompFreeFile) and the stream stands right after the header.
int CompReadHeader(CompressedFile** descriptor_out, std::FILE* stream);
void CompFreeFile(CompressedFile* descriptor);

// File offset of block i (i may be the block count: the end of the last block).
std::uint32_t CompBlockOffset(const CompressedFile& file, std::int64_t i);

// The working record of one block's decompression.
inline constexpr std::uint32_t kDecodeBlockMarker = 0x79a3f29d;
inline constexpr int kDecodeBlockBytes = 8256;  // what a pool block counts for in the memory report
struct DecodeBlock {
  std::uint8_t* result_data;
  std::int32_t stored_count;
  std::int32_t result_size;
  std::int32_t block_number;
  std::uint8_t* output_base;
  std::int32_t block_size;
  std::uint8_t* input;
  std::int32_t compressed_size;
  std::int32_t output_position;  // from output_base
  std::int32_t match_source;     // from output_base
  std::int32_t pending_length;
  std::uint32_t bit_buffer;
  std::int32_t bit_count;
  std::int32_t input_position;
  std::int32_t requested_block;
  std::uint32_t marker;
  std::uint8_t input_buffer[kTbBlockBytes];
};

// The output buffer needs this many bytes beyond the block for the decoder's over-long copies.
inline constexpr int kDecodeOutputSlack = 36;

int InitDecompressorContext(DecodeBlock* block, std::uint8_t* output);
// Reads block i of the part into the record (the caller holds the stream); a stored block is complete.
int CompReadBlock(DecodeBlock* block, const CompressedFile& file, std::FILE* stream, std::int64_t i);
// Expands the block read last up to length bytes (1 .. its size).
int CompDecodeBlock(DecodeBlock* block, const CompressedFile& file, int length);
// Decodes until the output position reaches end (bytes from the output base); resumable. Returns 0, or
// kDecodeSourceBeforeBase for a match that reaches before the block.
int CompDecodeStream(const CompressedFile& file, DecodeBlock* block, int end);

// Registration checks. Each prints its reason straight to standard output and returns 0 when the file
// cannot be used; the caller then leaves that table side unregistered.
//
// A part's length in entries against the catalogue's count (0: not compared). An unsplit side must match
// exactly; a part of a split side may be a full part (2^31 bytes) or the remainder.
int TbCheckFileLength(std::uint64_t expected, bool split, bool sixteen_bit, std::uint64_t length, const char* name);
// Entries a compressed part holds: (N - 1) full blocks and the last one.
std::uint64_t CompLengthInEntries(const CompressedFile& file, bool sixteen_bit);
// A compressed part open at its start: the header, the 8192-byte block size, the length. On success
// *out owns the descriptor (its size counted in TablebaseMemoryUsed) and the result is 1.
int TbLoadCompressedPart(const char* name, std::FILE* stream, std::uint64_t expected, bool split, bool sixteen_bit,
                         CompressedFile** out);

}  // namespace tolvak
