/*
 * Reads block-compressed table files. CompReadHeader checks a header and builds the descriptor
 * with decode table, match distances and block offsets; TbLoadCompressedPart adds the block size
 * and length checks. A block is then fetched in two steps on a DecodeBlock prepared by
 * InitDecompressorContext: CompReadBlock brings in the compressed bytes, and CompDecodeBlock
 * unpacks them from memory alone, as far as asked. The DecodeBlock keeps the decoder's state, so a
 * later call with a greater length goes on where the last one stopped.
 */
#include "egtb/compressed.h"

#include <sys/types.h>

#include <cinttypes>
#include <cstdlib>
#include <cstring>

namespace tolvak {

namespace {

std::uint32_t ReadU32BE(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

struct CrcTable {
  std::uint32_t t[256];
  CrcTable() {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      // The usual test turned round: the polynomial goes in when the low bit is clear.
      for (int step = 0; step < 8; ++step) c = (c & 1) ? c >> 1 : (c >> 1) ^ 0xEDB88320u;
      t[i] = c;
    }
  }
};

// Next k-bit-table symbol of a reader.
int DecodeSymbol(CompBitReader* reader, const std::int16_t* table, int k) {
  // The top k bits pick an entry. A non-negative one is symbol * 32 + code length: 34 is symbol 1
  // and takes 2 bits. A negative one belongs to a code longer than k bits: -v is the index of a
  // pair behind the primary table, and each further bit picks one of the two until a plain symbol
  // turns up.
  int v = table[reader->window >> (32 - k)];
  if (v >= 0) {
    CompTakeBits(reader, v & 31);
    return v >> 5;
  }
  CompTakeBits(reader, k);
  while (v < 0) {
    v = table[-v + static_cast<int>(reader->window >> 31)];
    CompTakeBits(reader, 1);
  }
  return v;
}

// The bytes from the stream's position to its end; the largest number when the stream cannot tell.
std::uint64_t BytesLeft(std::FILE* stream) {
  // The position is put back because the caller reads on from it. If it cannot be restored, the
  // answer 0 makes the caller give up; if the stream cannot tell its position or seek to its end,
  // the read itself decides.
  const long here = std::ftell(stream);
  if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return UINT64_MAX;
  const long end = std::ftell(stream);
  if (std::fseek(stream, here, SEEK_SET) != 0) return 0;
  return end < here ? 0 : static_cast<std::uint64_t>(end - here);
}

}  // namespace

const std::uint32_t* CompCrcTable() {
  static const CrcTable table;  // built once, before any search thread reads a block
  return table.t;
}

std::uint32_t CompChecksum(const std::uint8_t* buffer, std::size_t length) {
  const std::uint32_t* t = CompCrcTable();
  std::uint32_t c = 0;
  for (std::size_t i = 0; i < length; ++i) c = t[(c ^ buffer[i]) & 0xFF] ^ (c >> 8);
  return c;
}

// The window keeps the unread bits at its top, 16 + count of them valid. Bytes from size on are
// fed as zeros, so reading too far raises no error here; a caller that cares compares
// CompBitsConsumed with its limit.
void CompBitReaderStart(CompBitReader* reader, const std::uint8_t* data, std::size_t size, std::size_t start) {
  reader->data = data;
  reader->size = size;
  reader->start = start;
  reader->position = start;
  reader->window = 0;
  for (int i = 0; i < 4; ++i) {
    std::size_t at = reader->position++;
    reader->window = (reader->window << 8) | (at < size ? data[at] : 0u);
  }
  reader->count = 16;
}

std::uint32_t CompTakeBits(CompBitReader* reader, int n) {
  // A single step takes 16 bits at most, because one refill brings only 16; longer fields are read
  // in two steps, high part first.
  if (n > 16) {
    std::uint32_t high = CompTakeBits(reader, n - 16);
    return (high << 16) | CompTakeBits(reader, 16);
  }
  // Without this exit the shift below would be by 32, which is undefined for a 32-bit window.
  if (n == 0) return 0;
  std::uint32_t value = reader->window >> (32 - n);
  reader->window <<= n;
  reader->count -= n;
  if (reader->count <= 0) {
    std::size_t at = reader->position;
    std::uint32_t word = ((at < reader->size ? reader->data[at] : 0u) << 8) |
                         (at + 1 < reader->size ? reader->data[at + 1] : 0u);
    reader->position += 2;
    // The new 16 bits go directly below the valid ones. With count 3 and n = 5, count becomes -2,
    // 14 valid bits are left in 31..18, and the word moves up by 2 into 17..2.
    reader->window |= word << -reader->count;
    reader->count += 16;
  }
  return value;
}

std::uint64_t CompBitsConsumed(const CompBitReader& reader) {
  // Bits loaded less bits still valid: 32 - (16 + 16) = 0 after the start, and 32 - (16 + 11) = 5
  // once 5 bits are taken.
  return std::uint64_t{reader.position - reader.start} * 8 - static_cast<std::uint64_t>(16 + reader.count);
}

int CompReadCodeLengths(CompBitReader* reader, std::uint8_t* lengths, int n) {
  if (CompTakeBits(reader, 1)) {
    std::memset(lengths, 0, static_cast<std::size_t>(n));
    return 0;
  }
  if (n <= 128) {
    // Short lists use fields of one width. A zero is followed by four bits telling how many more
    // zeros come, so 0 and then 0011 makes four zeros. Larger values are capped to fit the byte,
    // still above 31, so CompBuildDecodeTable refuses them.
    int width = static_cast<int>(CompTakeBits(reader, 5));
    for (int i = 0; i < n;) {
      std::uint32_t value = CompTakeBits(reader, width);
      lengths[i++] = static_cast<std::uint8_t>(value > 255 ? 255 : value);
      if (value == 0) {
        int run = static_cast<int>(CompTakeBits(reader, 4));
        if (i + run > n) return kCompZeroRunPastEnd;
        std::memset(lengths + i, 0, static_cast<std::size_t>(run));
        i += run;
      }
    }
    return 0;
  }
  // Longer lists are themselves coded: the nested lengths describe two codes of 64 symbols, one
  // for lengths and one for repeat counts. As 128 takes the short branch above, the recursion is
  // one level deep.
  std::uint8_t nested[128];
  int code = CompReadCodeLengths(reader, nested, 128);
  if (code) return code;
  std::int16_t table_a[256 + 128];
  std::int16_t table_b[256 + 128];
  if ((code = CompBuildDecodeTable(table_a, nested, 64, 8))) return code;
  if ((code = CompBuildDecodeTable(table_b, nested + 64, 64, 8))) return code;
  for (int i = 0; i < n;) {
    int a = DecodeSymbol(reader, table_a, 8);
    if (a < 32) {
      lengths[i++] = static_cast<std::uint8_t>(a);
      continue;
    }
    // From 32 up, a - 32 is a length to repeat, and the second code tells how often.
    int c = DecodeSymbol(reader, table_b, 8);
    std::int64_t repeat;
    if (c < 32) {
      repeat = c + 2;
    } else {
      int j = c - 32;
      // c = 32 gives 1 + 0 + 33 = 34, the next count after the 33 that c = 31 stands for; c = 34
      // gives 37 to 40. With c up to 63 the sum needs 64 bits.
      repeat = (std::int64_t{1} << j) + CompTakeBits(reader, j) + 33;
    }
    if (i + repeat > n) return kCompRepeatPastEnd;
    std::memset(lengths + i, a - 32, static_cast<std::size_t>(repeat));
    i += static_cast<int>(repeat);
  }
  return 0;
}

// The table needs room for (1 << k) + 2 * n entries: the direct ones, then the pairs for codes
// longer than k bits. Symbols must be below 1024, or symbol << 5 would turn negative in 16 bits
// and pass for a link.
int CompBuildDecodeTable(std::int16_t* table, const std::uint8_t* lengths, int n, int k) {
  int count[32] = {};
  for (int s = 0; s < n; ++s) {
    if (lengths[s] > 31) return kCompLengthAbove31;
    ++count[lengths[s]];
  }
  const int primary = 1 << k;
  int used = n - count[0];
  if (used == 0) {
    std::memset(table, 0, sizeof(std::int16_t) * static_cast<std::size_t>(primary));
    return 0;
  }
  if (used == 1) {
    int symbol = 0;
    while (lengths[symbol] == 0) ++symbol;
    if (lengths[symbol] != 1) return kCompSingleNotLength1;
    // The length bits stay 0, so a lone symbol is decoded without taking any bits from the stream.
    for (int i = 0; i < primary; ++i) table[i] = static_cast<std::int16_t>(symbol << 5);
    return 0;
  }
  // Complete codes only: halving the running count from the longest length up leaves exactly 1.
  std::int64_t s = 0;
  // Lengths 1, 2, 2 give 2 / 2 = 1 and then (1 + 1) / 2 = 1. The even count on every level also
  // means that the tree entries below come in pairs, which the links rely on.
  for (int length = 31; length >= 1; --length) {
    s += count[length];
    if (s & 1) return kCompOddCount;
    s /= 2;
  }
  if (s != 1) return kCompTooManyCodes;

  // Used symbols by (length, symbol).
  int first[33] = {};
  for (int length = 1; length <= 31; ++length) first[length + 1] = first[length] + count[length];
  int sorted[kCompSymbols];
  int fill[32];
  for (int length = 1; length <= 31; ++length) fill[length] = first[length];
  for (int sym = 0; sym < n; ++sym)
    if (lengths[sym]) sorted[fill[lengths[sym]]++] = sym;

  // The tree part from its top down, deepest level first: at each level the links to the pairs of the
  // level below (higher codes), then that level's symbols, all in descending code order.
  int cursor = primary + 2 * n;
  int level_low = cursor, level_count = 0;  // entries made for the level below
  for (int length = 31; length > k; --length) {
    int level_top = cursor;
    // A link is the negated index of a pair's first entry, so the decoder only has to add the next
    // bit to reach the right half.
    for (int p = level_low + level_count - 2; p >= level_low; p -= 2) table[--cursor] = static_cast<std::int16_t>(-p);
    for (int i = first[length] + count[length] - 1; i >= first[length]; --i)
      table[--cursor] = static_cast<std::int16_t>(sorted[i]);
    level_low = cursor;
    level_count = level_top - cursor;
  }
  // The primary table from its top down: links into the tree, then the short codes.
  int slot = primary;
  for (int p = level_low + level_count - 2; p >= level_low; p -= 2) table[--slot] = static_cast<std::int16_t>(-p);
  for (int length = k; length >= 1; --length) {
    int span = 1 << (k - length);
    for (int i = first[length] + count[length] - 1; i >= first[length]; --i) {
      // With k = 8 and lengths 1, 2, 2, symbol 2 fills slots 192..255, symbol 1 fills 128..191 and
      // symbol 0 fills 0..127. Since the code is complete, slot ends at exactly 0.
      slot -= span;
      for (int j = 0; j < span; ++j) table[slot + j] = static_cast<std::int16_t>((sorted[i] << 5) | length);
    }
  }
  return 0;
}

// The offset arrays share the descriptor's allocation, so one free releases everything.
// TablebaseMemoryUsed is left alone: the caller subtracts first, while block_count can still be
// read.
void CompFreeFile(CompressedFile* descriptor) { std::free(descriptor); }

int CompReadHeader(CompressedFile** descriptor_out, std::FILE* stream) {
  if (!descriptor_out) return kCompNoDescriptorVariable;
  CompCrcTable();
  *descriptor_out = nullptr;

  std::uint8_t prefix[kCompPrefixBytes];
  if (std::fread(prefix, 1, kCompPrefixBytes, stream) != kCompPrefixBytes) return kCompShortPrefix;
  std::uint8_t signature[kCompSignatureBytes] = {};
  std::memcpy(signature, kCompSignature, sizeof kCompSignature - 1);
  if (std::memcmp(prefix, signature, kCompSignatureBytes) != 0) return kCompBadSignature;
  std::uint32_t header_bytes = ReadU32BE(prefix + 64);
  int block_bits = prefix[70];
  std::uint32_t blocks = ReadU32BE(prefix + 72);
  if (block_bits > 16 || header_bytes < kCompMinHeaderBytes) return kCompBadBlockBits;
  if (prefix[71] != kCompDistanceSlots) return kCompBadDistanceSlots;
  if (ReadU32BE(prefix + 76) != kCompFormatTag) return kCompBadFormatTag;
  // A damaged size field can name gigabytes: a header longer than the file cannot be read, so it is
  // turned down before its buffer is allocated.
  if (header_bytes - kCompPrefixBytes > BytesLeft(stream)) return kCompShortHeader;

  auto* header = static_cast<std::uint8_t*>(std::malloc(header_bytes));
  if (!header) return kCompNoHeaderBuffer;
  std::memcpy(header, prefix, kCompPrefixBytes);
  if (std::fread(header + kCompPrefixBytes, 1, header_bytes - kCompPrefixBytes, stream) !=
      header_bytes - kCompPrefixBytes) {
    std::free(header);
    return kCompShortHeader;
  }
  int result = 0;
  std::uint32_t* sizes = nullptr;
  CompressedFile* file = nullptr;
  // The streams lie between the per-block records and the checksum; nothing may be read beyond.
  const std::uint64_t stream_end = header_bytes - 4;
  // Eight bytes per block are skipped ahead of the first stream. That stream has fields of
  // block_bits each and is rounded up to whole bytes: 3 blocks at 13 bits take (28 * 13 + 7) / 8 =
  // 46 bytes.
  const std::uint64_t first_stream = kCompPrefixBytes + 8 * std::uint64_t{blocks};
  const std::uint64_t second_stream = first_stream + ((std::uint64_t{blocks} + 25) * block_bits + 7) / 8;
  // The order of these tests matters: the block count sizes the allocations only after the
  // checksum and the stream bounds hold, and its upper limit keeps blocks + 1u from wrapping and
  // lets it fit the signed block_count.
  if (CompChecksum(header, header_bytes - 4) != ReadU32BE(header + header_bytes - 4)) {
    result = kCompBadChecksum;
  } else if (second_stream > stream_end || blocks > 0x7FFFFFFF) {
    result = kCompStreamsPastHeader;
  } else if (!(sizes = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * (blocks + 1u))))) {
    result = kCompNoSizeArray;
  } else {
    // The 32-bit bases come before the 16-bit distances so that both arrays are aligned. There is
    // one base more than there are groups, so that blocks in the last group also have a next base
    // to count back from.
    std::size_t bytes = sizeof(CompressedFile) + sizeof(std::uint32_t) * (blocks / 16 + 2) +
                        sizeof(std::uint16_t) * (blocks + 1u);
    file = static_cast<CompressedFile*>(std::calloc(1, bytes));
    if (!file) result = kCompNoDescriptor;
  }
  if (result == 0) {
    TablebaseMemoryUsed += CompDescriptorBytes(blocks);
    file->base = reinterpret_cast<std::uint32_t*>(file + 1);
    file->delta = reinterpret_cast<std::uint16_t*>(file->base + blocks / 16 + 2);
    file->block_bits = block_bits;
    file->block_size = 1 << block_bits;
    file->block_count = static_cast<std::int32_t>(blocks);

    CompBitReader reader;
    CompBitReaderStart(&reader, header, stream_end, first_stream);
    // There is one field more than blocks: the last holds the unpacked size of the final block. A
    // full size does not fit its field and is written as 0, so with 13 bits 0 means 8192.
    for (std::uint32_t i = 0; i <= blocks; ++i) {
      std::uint32_t value = CompTakeBits(&reader, block_bits);
      sizes[i] = value ? value : std::uint32_t{1} << block_bits;
    }
    for (int slot = 0; slot < kCompDistanceSlots; ++slot)
      file->distances[slot] = -static_cast<std::int32_t>(CompTakeBits(&reader, block_bits));

    std::uint8_t lengths[kCompSymbols];
    CompBitReaderStart(&reader, header, stream_end, second_stream);
    // The reader runs on with zeros past the header's end, so the bits consumed are compared with
    // that end before a table is built from the lengths.
    if (CompReadCodeLengths(&reader, lengths, kCompSymbols) != 0)
      result = kCompBadCodeLengths;
    else if (second_stream * 8 + CompBitsConsumed(reader) > stream_end * 8)
      result = kCompStreamsPastHeader;
    else if (CompBuildDecodeTable(file->table, lengths, kCompSymbols, kCompPrimaryBits) != 0)
      result = kCompBadDecodeTable;
  }
  if (result == 0) {
    file->last_block_size = static_cast<std::int32_t>(sizes[blocks]);
    // Offsets: block 0 right after the header, each next one after the last's compressed bytes.
    std::uint64_t offset = header_bytes;
    std::uint32_t* base = file->base;
    std::uint16_t* delta = file->delta;
    for (std::uint32_t i = 0; i <= blocks && result == 0; ++i) {
      // With 20 blocks, base[0] and base[1] are set here and base[2] receives the end offset after
      // the loop. The distances need the next group's base, hence the second pass.
      if (i % 16 == 0) base[i / 16] = static_cast<std::uint32_t>(offset);
      if (i < blocks) {
        offset += sizes[i];
        if (offset > 0xFFFFFFFFu) result = kCompOffsetsTooLarge;
      }
    }
    if (result == 0) {
      base[blocks / 16 + 1] = static_cast<std::uint32_t>(offset);
      offset = header_bytes;
      for (std::uint32_t i = 0; i <= blocks; ++i) {
        // Positions 0 to 7 of a group count forward from its base, 8 to 15 back from the next one.
        // With blocks of 8192 bytes, the size TbLoadCompressedPart insists on, the forward
        // distance is at most 7 * 8192 = 57344 and fits 16 bits.
        std::uint32_t g = i / 16;
        // Eight stored blocks behind position 8 of a group make 65536, kept as 0 (see CompBlockOffset).
        delta[i] = static_cast<std::uint16_t>((i & 8) ? base[g + 1] - offset : offset - base[g]);
        if (i < blocks) offset += sizes[i];
      }
    }
  }
  std::free(sizes);
  std::free(header);
  if (result) {
    // A descriptor exists here only if its bytes were counted above, so the subtraction matches
    // the addition on every failure path.
    if (file) TablebaseMemoryUsed -= CompDescriptorBytes(blocks);
    CompFreeFile(file);
    return result;
  }
  *descriptor_out = file;
  return 0;
}

std::uint32_t CompBlockOffset(const CompressedFile& file, std::int64_t i) {
  // Block 23 is base[1] + delta[23]; block 24 has bit 3 set and is base[2] - delta[24].
  if (!(i & 8)) return file.base[i >> 4] + file.delta[i];
  std::uint32_t delta = file.delta[i];
  // Block sizes are at least 1, so a zero distance back to the next group before the end is 65536.
  if (delta == 0 && i < file.block_count) delta = 65536;
  return file.base[(i >> 4) + 1] - delta;
}

// Ties the block to its output buffer, which needs the decode slack behind the block's data. The
// marker set here is what CompReadBlock and CompDecodeBlock demand before they touch a block, and
// -1 means that no block is loaded.
int InitDecompressorContext(DecodeBlock* block, std::uint8_t* output) {
  if (!block) return kDecodeNoRecord;
  block->result_data = nullptr;
  block->stored_count = -1;
  block->result_size = -1;
  block->block_number = -1;
  block->requested_block = -1;
  block->output_base = output;
  block->input = block->input_buffer;
  block->pending_length = 0;
  block->marker = kDecodeBlockMarker;
  return 0;
}

int CompReadBlock(DecodeBlock* block, const CompressedFile& file, std::FILE* stream, std::int64_t i) {
  if (!block || block->marker != kDecodeBlockMarker) return kReadBadRecord;
  block->requested_block = static_cast<std::int32_t>(i);
  if (i < 0 || i >= file.block_count) return kReadBlockNumber;
  std::int32_t size = i == file.block_count - 1 ? file.last_block_size : file.block_size;
  std::uint32_t start = CompBlockOffset(file, i);
  std::uint32_t compressed = CompBlockOffset(file, i + 1) - start;
  // Keeps the read within one block's worth of input and the result within the output buffer.
  // Offsets that run backwards are caught too, as their unsigned difference is huge.
  if (compressed > static_cast<std::uint32_t>(size) || size > kTbBlockBytes) return kReadBlockTooLong;
  // Seek and read depend on the stream's shared position, so the caller has to hold the side's
  // file lock over both.
  if (fseeko(stream, static_cast<off_t>(start), SEEK_SET) != 0) return kReadSeekFailed;
  if (std::fread(block->input, 1, compressed, stream) != compressed) return kReadShort;
  block->compressed_size = static_cast<std::int32_t>(compressed);
  block->block_size = size;
  block->pending_length = 0;
  // Equal sizes mark a block stored as it is. Setting output_position to its end makes
  // CompDecodeStream return at once.
  if (compressed == static_cast<std::uint32_t>(size)) {
    std::memcpy(block->output_base, block->input, compressed);
    block->output_position = size;
    block->stored_count = size;
  } else {
    block->output_position = 0;
    block->stored_count = 0;
  }
  block->result_size = size;
  block->block_number = static_cast<std::int32_t>(i);
  block->result_data = block->output_base;
  return 0;
}

int CompDecodeStream(const CompressedFile& file, DecodeBlock* block, int end) {
  std::int32_t out = block->output_position;
  if (out >= end) return 0;
  std::uint8_t* const base = block->output_base;
  const std::uint8_t* const in = block->input;
  const std::int32_t in_size = block->compressed_size;
  std::uint32_t bits;
  std::int32_t count, at;
  std::int32_t source = block->match_source;
  std::int32_t pending = 0;
  // Position 0 means a freshly read block, so the bit window is loaded from the input; otherwise
  // the state saved by the previous call is taken up.
  if (out == 0) {
    bits = 0;
    for (int b = 0; b < 4; ++b) bits = (bits << 8) | (b < in_size ? in[b] : 0u);
    at = 4;
    count = 16;
  } else {
    bits = block->bit_buffer;
    count = block->bit_count;
    at = block->input_position;
    pending = block->pending_length;
  }
  // Bytes past the block's compressed data read as zero, so no refill leaves the input buffer.
  auto take = [&](int n) {
    // The same refill as in CompTakeBits. It leaves at least 17 valid bits, so 17 may be looked
    // at, but no more than 16 taken in one step.
    bits <<= n;
    count -= n;
    if (count <= 0) {
      std::uint32_t word = ((at < in_size ? in[at] : 0u) << 8) | (at + 1 < in_size ? in[at + 1] : 0u);
      at += 2;
      bits |= word << -count;
      count += 16;
    }
  };
  auto copy = [&](std::int32_t n) {
    // The copy must run upwards byte by byte, because source and target may overlap: a distance of
    // -1 repeats the last byte.
    for (std::int32_t i = 0; i < n; ++i) base[out + i] = base[source + i];
    out += n;
    source += n;
  };
  int result = 0;
  // The previous call stopped inside a match; match_source already points at the next byte to
  // copy.
  if (pending) {
    std::int32_t n = pending < end - out ? pending : end - out;
    copy(n);
    pending -= n;
  }
  const std::int16_t* table = file.table;
  while (out < end) {
    int v = table[bits >> (32 - kCompPrimaryBits)];
    if (v >= 0) {
      take(v & 31);
      v >>= 5;
    } else {
      take(kCompPrimaryBits);
      while (v < 0) {
        v = table[-v + static_cast<int>(bits >> 31)];
        take(1);
      }
    }
    if (v < 256) {
      base[out++] = static_cast<std::uint8_t>(v);
      continue;
    }
    // v = 336 gives m = 80, so slot 2 and code 16. Then n = 2, and with extra bits 11 the length
    // is 4 + 3 + 14 = 21. Codes below 15 need no extra bits and mean lengths 1 to 15.
    int m = v - 256;
    int slot = m >> 5;
    int code = m & 31;
    std::int32_t length;
    if (code < 15) {
      length = code + 1;
    } else if (code < 31) {
      int n = code - 14;
      std::int32_t extra = static_cast<std::int32_t>(bits >> (32 - n));
      take(n);
      length = (1 << n) + extra + 14;
    } else {
      // The 17 extra bits are taken as 16 and 1 to keep within the limit of one refill.
      std::int32_t extra = static_cast<std::int32_t>(bits >> 16);
      take(16);
      extra = (extra << 1) | static_cast<std::int32_t>(bits >> 31);
      take(1);
      length = (1 << 17) + extra + 14;
    }
    source = out + file.distances[slot];
    if (source < 0) {
      result = kDecodeSourceBeforeBase;
      break;
    }
    if (length <= 4) {
      // Four bytes go, the position moves by the length; the rest is overwritten or lies past the end.
      for (int i = 0; i < 4; ++i) base[out + i] = base[source + i];
      out += length;
    } else if (length <= 16) {
      // Matches of up to 16 bytes are not cut at end, so out may pass it by as much as 15 bytes;
      // the output slack takes them. Only longer ones leave a pending rest.
      copy(length);
    } else if (length > end - out) {
      pending = length - (end - out);
      copy(end - out);
    } else {
      copy(length);
    }
  }
  block->output_position = out;
  block->match_source = source;
  block->pending_length = pending;
  block->bit_buffer = bits;
  block->bit_count = count;
  block->input_position = at;
  return result;
}

int CompDecodeBlock(DecodeBlock* block, const CompressedFile& file, int length) {
  if (!block || block->marker != kDecodeBlockMarker) return kDecodeBadRecord;
  if (length < 1 || length > block->block_size) return kDecodeBadLength;
  int code = CompDecodeStream(file, block, length);
  block->result_data = block->output_base;
  block->result_size = block->block_size;
  if (code) return code;
  if (block->stored_count > block->block_size) return kDecodeOverrun;
  // A partial request may rightly stop inside a match, so these tests wait for the full length.
  // Stored blocks were copied whole and need none.
  if (length == block->block_size && block->stored_count == 0) {
    // The whole block: a sound one ends exactly at its end.
    if (block->output_position > block->block_size) return kDecodeOverrun;
    if (block->pending_length) return kDecodePending;
  }
  return 0;
}

int TbCheckFileLength(std::uint64_t expected, bool split, bool sixteen_bit, std::uint64_t length, const char* name) {
  if (expected == 0) return 1;
  std::uint64_t first = expected, second = expected;
  // A part may be a full one or the last one, and either length is accepted. For 5000000000
  // one-byte entries these are 2147483648 and 705032704.
  if (split) {
    first = sixteen_bit ? std::uint64_t{1} << 30 : std::uint64_t{1} << 31;
    second = expected % first;
  }
  if (length == first || length == second) return 1;
  std::printf("*** %s corrupted %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", name, first, second, length);
  std::fflush(stdout);
  return 0;
}

std::uint64_t CompLengthInEntries(const CompressedFile& file, bool sixteen_bit) {
  // Without this exit block_count - 1 would wrap to a huge number. Three blocks with 100 bytes in
  // the last make 2 * 8192 + 100 = 16484 entries, or 8242 of two bytes.
  if (file.block_count == 0) return 0;
  std::uint64_t full = static_cast<std::uint64_t>(file.block_count - 1);
  return sixteen_bit ? full * 4096 + static_cast<std::uint64_t>(file.last_block_size / 2)
                     : full * 8192 + static_cast<std::uint64_t>(file.last_block_size);
}

int TbLoadCompressedPart(const char* name, std::FILE* stream, std::uint64_t expected, bool split, bool sixteen_bit,
                         CompressedFile** out) {
  *out = nullptr;
  CompressedFile* file = nullptr;
  int code = CompReadHeader(&file, stream);
  if (code) {
    std::printf("*** Unable to read %s - ", name);
    switch (CompErrorKind(code)) {
      case kCompKindRead: std::printf("read error\n"); break;
      case kCompKindMemory: std::printf("out of memory\n"); break;
      case kCompKindBroken: std::printf("file broken\n"); break;
      default: std::printf("error %d\n", code); break;
    }
    std::fflush(stdout);
    return 0;
  }
  // This has to come before the length check, because CompLengthInEntries counts each full block
  // as 8192 bytes.
  if (file->block_size != kTbBlockBytes) {
    std::printf("*** %s: Unsupported block size %d\n", name, file->block_size);
    std::fflush(stdout);
    TablebaseMemoryUsed -= CompDescriptorBytes(file->block_count);
    CompFreeFile(file);
    return 0;
  }
  if (!TbCheckFileLength(expected, split, sixteen_bit, CompLengthInEntries(*file, sixteen_bit), name)) {
    TablebaseMemoryUsed -= CompDescriptorBytes(file->block_count);
    CompFreeFile(file);
    return 0;
  }
  *out = file;
  return 1;
}

}  // namespace tolvak
