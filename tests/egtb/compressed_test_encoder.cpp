/*
 * Builds a complete compressed table file in memory: a header that describes the blocks, then the
 * block bodies back to back. Each block becomes tokens unless it is marked as stored. Symbol
 * frequencies are summed over all token blocks first, because one Huffman code serves the whole
 * file and must exist before a block can be encoded. The header is assembled after the bodies,
 * since it carries their sizes, and its checksum is computed once its other bytes are in place.
 */
#include "tests/egtb/compressed_test_encoder.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <queue>
#include <stdexcept>

namespace tolvak::test {

namespace {

// Exactly 60 bytes without the terminating zero, the count EncodeBlocks copies.
const char kSignature[] = "Compressed by DATACOMP v 1.0 (c) 1991--1998 Ulrand Pelmoor\r\n";

// The ordinary reflected CRC-32 table; the format's table is this one read backwards.
std::uint32_t OrdinaryCrc(std::uint32_t i) {
  std::uint32_t c = i;
  for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  return c;
}

// The register starts at 0 and is not inverted at the end, so empty input gives 0.
std::uint32_t FormatChecksum(const std::uint8_t* p, std::size_t n) {
  static std::uint32_t table[256];
  static bool built = false;
  if (!built) {
    for (int i = 0; i < 256; ++i) table[i] = OrdinaryCrc(255 - i);
    built = true;
  }
  std::uint32_t c = 0;
  for (std::size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c;
}

// Literals take symbols 0 to 255 and each distance slot a group of 32 from 256 on, so 24 slots
// reach up to 1023. A match of length 20 in slot 2 has length code 16 and becomes 256 + 64 + 16 =
// 336.
int Symbol(const Token& t) {
  if (!t.match) return t.literal;
  return 256 + t.slot * 32 + EncodeLength(t.length).code;
}

struct Code {
  std::vector<int> lengths;
  std::vector<std::uint32_t> codes;
  bool single = false;  // one used symbol: written with no bits at all
};

Code MakeCode(std::vector<int> lengths) {
  Code code;
  int used = 0;
  for (int l : lengths) used += l != 0;
  code.single = used == 1;
  // The codes are taken before the next line moves lengths away.
  code.codes = CanonicalCodes(lengths);
  code.lengths = std::move(lengths);
  return code;
}

void PutSymbol(BitWriter& w, const Code& code, int symbol) {
  // Tested before the single-symbol return, so a token the code does not cover is caught even when
  // nothing would be written. Forced lengths that leave out a used symbol end here.
  if (code.lengths.at(static_cast<std::size_t>(symbol)) == 0) throw std::logic_error("symbol without a code");
  if (code.single) return;
  w.Put(code.codes[static_cast<std::size_t>(symbol)], code.lengths[static_cast<std::size_t>(symbol)]);
}

// The 1024 code lengths: the flag, then the nested 128-list and the stream of codes A and B.
void PutCodeLengths(BitWriter& w, const std::vector<int>& lengths) {
  // With every block stored and no lengths forced, no symbol has a code, and a lone 1 bit stands
  // for the whole list.
  if (std::all_of(lengths.begin(), lengths.end(), [](int l) { return l == 0; })) {
    w.Put(1, 1);
    return;
  }
  w.Put(0, 1);
  // a is the length itself for a lone entry and 32 + length for a run, so lengths have to stay
  // below 32. c describes the run for code B, with -1 for none, and x follows it in j raw bits.
  struct Item {
    int a;
    int c = -1;
    int j = 0;
    std::uint64_t x = 0;
  };
  std::vector<Item> items;
  for (std::size_t i = 0; i < lengths.size();) {
    std::size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == lengths[i]) ++run;
    int l = lengths[i];
    if (run == 1) {
      items.push_back({l});
    } else if (run <= 33) {
      items.push_back({32 + l, static_cast<int>(run) - 2});
    } else {
      // Longer runs are 33 + 2^j + x. A run of 100 leaves rest 67, so j is 6, c is 38 and x is 3,
      // written in 6 bits.
      std::uint64_t rest = run - 33;
      int j = 0;
      while ((std::uint64_t{2} << j) <= rest) ++j;  // 2^j <= rest < 2^(j+1)
      items.push_back({32 + l, 32 + j, j, rest - (std::uint64_t{1} << j)});
    }
    i += run;
  }
  std::vector<std::uint64_t> freq_a(64), freq_b(64);
  for (const Item& item : items) {
    ++freq_a[static_cast<std::size_t>(item.a)];
    if (item.c >= 0) ++freq_b[static_cast<std::size_t>(item.c)];
  }
  std::vector<int> la = HuffmanLengths(freq_a, 15), lb = HuffmanLengths(freq_b, 15);
  std::vector<int> nested(la);
  nested.insert(nested.end(), lb.begin(), lb.end());
  // The nested list in the short form: a width, then values, each 0 followed by a 4-bit zero count.
  w.Put(0, 1);
  int top = *std::max_element(nested.begin(), nested.end());
  int width = 1;
  while ((1 << width) <= top) ++width;
  w.Put(static_cast<std::uint64_t>(width), 5);
  for (std::size_t i = 0; i < nested.size();) {
    int v = nested[i++];
    w.Put(static_cast<std::uint64_t>(v), width);
    if (v == 0) {
      // One zero and its count cover up to 16 zeros, so 40 in a row go out as 16, 16 and 8, with
      // counts 15, 15 and 7.
      int r = 0;
      while (r < 15 && i < nested.size() && nested[i] == 0) ++r, ++i;
      w.Put(static_cast<std::uint64_t>(r), 4);
    }
  }
  Code a = MakeCode(la), b = MakeCode(lb);
  for (const Item& item : items) {
    PutSymbol(w, a, item.a);
    if (item.c < 0) continue;
    PutSymbol(w, b, item.c);
    if (item.j) w.Put(item.x, item.j);
  }
}

// Greedy: each position takes the longest match among the configured distances, and equal lengths
// keep the lowest slot. Positions count from the start of the block, so a match cannot reach into
// an earlier one. min_match has to be at least 1, because a match of length 0 would leave pos
// where it is.
std::vector<Token> Tokenize(const Bytes& data, const EncoderOptions& options) {
  std::vector<Token> tokens;
  for (std::size_t pos = 0; pos < data.size();) {
    int best_len = 0, best_slot = 0;
    if (options.matches) {
      for (int slot = 0; slot < 24; ++slot) {
        std::size_t d = static_cast<std::size_t>(options.distances[static_cast<std::size_t>(slot)]);
        if (d == 0 || d > pos) continue;
        // A match may overlap the bytes it produces: six equal bytes can become one literal and a
        // match of length 5 at distance 1.
        std::size_t len = 0;
        while (pos + len < data.size() && data[pos + len] == data[pos + len - d]) ++len;
        if (static_cast<int>(len) > best_len) best_len = static_cast<int>(len), best_slot = slot;
      }
    }
    if (best_len >= options.min_match) {
      tokens.push_back(Match(best_slot, best_len));
      pos += static_cast<std::size_t>(best_len);
    } else {
      tokens.push_back(Literal(data[pos++]));
    }
  }
  return tokens;
}

Bytes EncodeTokens(const std::vector<Token>& tokens, const Code& code) {
  BitWriter w;
  for (const Token& t : tokens) {
    PutSymbol(w, code, Symbol(t));
    if (t.match) {
      LengthCode lc = EncodeLength(t.length);
      if (lc.extra_bits) w.Put(lc.extra, lc.extra_bits);
    }
  }
  // Nothing was written if the only symbol takes no bits and has no extra ones. The added byte
  // keeps the size from being 0, which the size field uses for a full block.
  Bytes out = w.Finish();
  if (out.empty()) out.push_back(0);  // a size is at least 1
  return out;
}

}  // namespace

// Writes the low bits of value, highest first: Put(5, 3) and then Put(1, 2) leave 10101000, or
// 0xA8.
void BitWriter::Put(std::uint64_t value, int bits) {
  for (int i = bits - 1; i >= 0; --i) {
    // A byte is added only when a bit needs it, so a writer that got no bits stays empty.
    if (bits_ % 8 == 0) bytes_.push_back(0);
    if ((value >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (bits_ % 8));
    ++bits_;
  }
}

Bytes BitWriter::Finish() const { return bytes_; }

// The ranges follow each other without gaps, so the first n whose upper limit exceeds length is
// the right one. Length 17 is below 18, giving code 15 and extra 17 - 2 - 14 = 1; length 18 starts
// n = 2 with extra 0.
LengthCode EncodeLength(int length) {
  if (length < 1) throw std::logic_error("match length below 1");
  if (length <= 15) return {length - 1, 0, 0};
  for (int n = 1; n <= 16; ++n) {
    if (length < (1 << (n + 1)) + 14) return {14 + n, n, static_cast<std::uint32_t>(length - (1 << n) - 14)};
  }
  if (length < (1 << 18) + 14) return {31, 17, static_cast<std::uint32_t>(length - (1 << 17) - 14)};
  throw std::logic_error("match length too long");
}

std::vector<std::uint32_t> CanonicalCodes(const std::vector<int>& lengths) {
  // RFC 1951, 3.2.2.
  int max_bits = 0;
  for (int l : lengths) max_bits = std::max(max_bits, l);
  std::vector<std::uint64_t> bl_count(static_cast<std::size_t>(max_bits) + 2), next_code(static_cast<std::size_t>(max_bits) + 2);
  for (int l : lengths)
    if (l) ++bl_count[static_cast<std::size_t>(l)];
  // Each length starts where the codes of the shorter one end, with a bit appended. Lengths {3, 1,
  // 3, 2} give starts 0, 2 and 6, and so the codes 6, 0, 7 and 2.
  std::uint64_t code = 0;
  for (int bits = 1; bits <= max_bits; ++bits) {
    code = (code + bl_count[static_cast<std::size_t>(bits) - 1]) << 1;
    next_code[static_cast<std::size_t>(bits)] = code;
  }
  std::vector<std::uint32_t> codes(lengths.size());
  for (std::size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s]) codes[s] = static_cast<std::uint32_t>(next_code[static_cast<std::size_t>(lengths[s])]++);
  return codes;
}

// Measures leaf depths in a Huffman tree and rebuilds it from flatter frequencies while a leaf
// lies deeper than max_length. The limit must leave room for the used symbols, or the loop would
// not end: 1024 of them need at least 10.
std::vector<int> HuffmanLengths(const std::vector<std::uint64_t>& frequencies, int max_length) {
  std::vector<std::uint64_t> freq(frequencies);
  std::vector<int> lengths(freq.size());
  for (;;) {
    std::vector<int> used;
    for (std::size_t s = 0; s < freq.size(); ++s)
      if (freq[s]) used.push_back(static_cast<int>(s));
    std::fill(lengths.begin(), lengths.end(), 0);
    if (used.empty()) return lengths;
    // A tree of one leaf has depth 0, which would read as unused.
    if (used.size() == 1) {
      lengths[static_cast<std::size_t>(used[0])] = 1;
      return lengths;
    }
    // Nodes: leaves first, then merged ones; parent links give the depths.
    std::vector<int> parent(used.size() * 2, -1);
    using Entry = std::pair<std::uint64_t, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (std::size_t i = 0; i < used.size(); ++i) queue.push({freq[static_cast<std::size_t>(used[i])], static_cast<int>(i)});
    int next = static_cast<int>(used.size());
    while (queue.size() > 1) {
      auto [fa, a] = queue.top();
      queue.pop();
      auto [fb, b] = queue.top();
      queue.pop();
      parent[static_cast<std::size_t>(a)] = parent[static_cast<std::size_t>(b)] = next;
      queue.push({fa + fb, next++});
    }
    int deepest = 0;
    for (std::size_t i = 0; i < used.size(); ++i) {
      int depth = 0;
      for (int n = static_cast<int>(i); parent[static_cast<std::size_t>(n)] != -1; n = parent[static_cast<std::size_t>(n)]) ++depth;
      lengths[static_cast<std::size_t>(used[i])] = depth;
      deepest = std::max(deepest, depth);
    }
    if (deepest <= max_length) return lengths;
    // Halving narrows the spread, while | 1 keeps a used symbol from dropping to 0 and losing its
    // code: 9 becomes 5, then 3, then 1.
    for (auto& f : freq)
      if (f) f = (f >> 1) | 1;  // flatten and try again
  }
}

EncodedFile EncodeBlocks(const std::vector<EncoderBlock>& blocks, const EncoderOptions& options) {
  const std::size_t block_size = std::size_t{1} << options.block_bits;
  std::vector<std::vector<Token>> streams(blocks.size());
  std::vector<std::uint64_t> freq(1024);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const EncoderBlock& b = blocks[i];
    if (b.mode == EncoderBlock::kStored) continue;
    streams[i] = b.mode == EncoderBlock::kTokens ? b.tokens : Tokenize(b.data, options);
    // kAuto blocks count here even if they end up stored, because that choice needs the finished
    // code.
    for (const Token& t : streams[i]) ++freq[static_cast<std::size_t>(Symbol(t))];
  }
  std::vector<int> lengths = options.lengths.empty() ? HuffmanLengths(freq, 31) : options.lengths;
  Code code = MakeCode(lengths);

  EncodedFile out;
  std::vector<Bytes> bodies;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const EncoderBlock& b = blocks[i];
    Bytes body;
    bool stored = b.mode == EncoderBlock::kStored;
    if (!stored) {
      body = EncodeTokens(streams[i], code);
      // Raw wins a tie, so a kAuto block as large as its plain data is a stored one. kTokens
      // blocks are not swapped, as their data gives only a size.
      if (b.mode == EncoderBlock::kAuto && body.size() >= b.data.size()) stored = true;
    }
    if (stored) body = b.data;
    out.stored.push_back(stored);
    out.compressed_sizes.push_back(static_cast<std::uint32_t>(body.size()));
    bodies.push_back(std::move(body));
  }

  const std::uint32_t n = static_cast<std::uint32_t>(blocks.size());
  BitWriter first;
  // A full block does not fit the field: 8192 needs 14 bits where block_bits is 13, so it is
  // written as 0.
  auto size_field = [&](std::size_t s) { return s == block_size ? 0 : s; };
  for (std::uint32_t i = 0; i < n; ++i) first.Put(size_field(out.compressed_sizes[i]), options.block_bits);
  first.Put(n ? size_field(blocks.back().data.size()) : 0, options.block_bits);
  for (int d : options.distances) first.Put(static_cast<std::uint64_t>(d), options.block_bits);
  Bytes first_bytes = first.Finish();
  first_bytes.resize(((n + 25) * static_cast<std::size_t>(options.block_bits) + 7) / 8);
  BitWriter second;
  PutCodeLengths(second, lengths);
  Bytes second_bytes = second.Finish();

  Bytes& file = out.bytes;
  file.assign(kSignature, kSignature + 60);
  file.resize(64 + 16);
  file[70] = static_cast<std::uint8_t>(options.block_bits);
  file[71] = static_cast<std::uint8_t>(options.distance_slot_byte);
  PutU32BE(file, 72, n);
  PutU32BE(file, 76, options.format_tag);
  file.resize(80 + 8 * std::size_t{n});
  file.insert(file.end(), first_bytes.begin(), first_bytes.end());
  out.second_stream = file.size();
  file.insert(file.end(), second_bytes.begin(), second_bytes.end());
  file.resize(file.size() + static_cast<std::size_t>(options.header_padding) + 4);
  out.header_bytes = static_cast<std::uint32_t>(file.size());
  // The length goes in first, since ResealHeader finds the end of the header through it and the
  // checksum covers it.
  PutU32BE(file, 64, out.header_bytes);
  ResealHeader(file);
  for (const Bytes& body : bodies) file.insert(file.end(), body.begin(), body.end());
  return out;
}

EncodedFile EncodePlain(const Bytes& plain, const EncoderOptions& options) {
  const std::size_t block_size = std::size_t{1} << options.block_bits;
  std::vector<EncoderBlock> blocks;
  // Empty input gives a file with only a header; 20000 bytes at 13 bits give blocks of 8192, 8192
  // and 3616.
  for (std::size_t at = 0; at < plain.size(); at += block_size) {
    EncoderBlock b;
    b.data.assign(plain.begin() + static_cast<std::ptrdiff_t>(at),
                  plain.begin() + static_cast<std::ptrdiff_t>(std::min(plain.size(), at + block_size)));
    blocks.push_back(std::move(b));
  }
  return EncodeBlocks(blocks, options);
}

// Overwrites in place, so the four bytes must already exist.
void PutU32BE(Bytes& file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Goes by the stored length, not the vector size, so blocks may already follow the header. That
// length must be at least 4 and lie within the file.
void ResealHeader(Bytes& file) {
  std::uint32_t h = (std::uint32_t{file[64]} << 24) | (std::uint32_t{file[65]} << 16) |
                    (std::uint32_t{file[66]} << 8) | file[67];
  PutU32BE(file, h - 4, FormatChecksum(file.data(), h - 4));
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

Bytes SampleData(std::size_t size, std::uint32_t seed, bool runs) {
  std::uint32_t x = seed * 2654435761u + 12345;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  Bytes out;
  out.reserve(size);
  static const int kBack[] = {1, 2, 3, 4, 8, 16, 32, 64, 128, 1000};
  while (out.size() < size) {
    std::uint32_t r = next();
    // With runs, the first 16 bytes and about a quarter of the later steps add a single byte; the
    // other steps copy earlier output.
    if (!runs || out.size() < 16 || r % 4 == 0) {
      // Table-like values: mostly small distances to mate, some draws.
      out.push_back(runs ? static_cast<std::uint8_t>(r % 7 == 0 ? 0 : 100 + (r >> 8) % 20) : static_cast<std::uint8_t>(r >> 8));
      continue;
    }
    std::size_t d = static_cast<std::size_t>(kBack[(r >> 4) % 10]);
    if (d > out.size()) d = 1;
    std::size_t len = 3 + (r >> 12) % (r % 17 == 0 ? 600 : 40);
    for (std::size_t i = 0; i < len && out.size() < size; ++i) out.push_back(out[out.size() - d]);
  }
  return out;
}

}  // namespace tolvak::test
