// The fixed pseudo-random generator and the hash key tables drawn from it. Book files store keys made
// from these tables, so their values are part of the file format.
#pragma once

#include <array>
#include <cstdint>

namespace tolvak {

inline constexpr std::uint32_t RandomSeedTable[55] = {
    0x5414D5F4, 0xB3935330, 0xD0773E27, 0xAC62A182, 0x5DB20C92, 0xC1E618AC, 0xD003926A, 0x171FA3B3,
    0x9AD12101, 0x762172C1, 0xBC5D9DC3, 0x07B72A70, 0x6E5AC890, 0xF7BE54D1, 0x0D6332FA, 0x56BA8FBE,
    0xEBA585EC, 0x571421C5, 0x96B3C079, 0x12EB9B92, 0xC07C0978, 0x0700C5BD, 0x31A43513, 0x74EBA4AA,
    0x4EC55DB5, 0x2C91C2E9, 0x208771F6, 0x304EE204, 0x1E004673, 0xF3AC22F9, 0xA8561FEB, 0xDED13435,
    0xD03E7513, 0xDAE66BC2, 0x01C20BE1, 0x46638997, 0xFB26CE62, 0x01F87FC3, 0xC0016099, 0x44429270,
    0xB04F4481, 0xF31B8AD7, 0x86DD7A46, 0x03E72091, 0x96A22589, 0x74DCB7D4, 0x12D0FC03, 0x474A16E8,
    0x2FF5717C, 0x54BDED92, 0x783A9487, 0xE767978C, 0x3052D5CD, 0x16ECA191, 0x8EAF6D15};

// Additive lagged-Fibonacci generator over 55 words; a value type so that the key tables can be drawn at
// compile time without touching the run-time state.
struct RandomState {
  std::uint32_t s[55];
  int i, j;
  bool first_use;

  constexpr std::uint32_t Next() {
    if (first_use) {
      first_use = false;
      for (int k = 0; k < 55; ++k) s[k] = RandomSeedTable[k];
      i = 54;
      j = 23;
    }
    s[i] += s[j];
    std::uint32_t result = s[i];
    if (--j < 0) j = 54;
    if (--i < 0) i = 54;
    return result;
  }
};

// The program-wide generator, at its start until the first draw (a test that needs the start resets it
// to kRandomStart). Shared by all threads without a lock: a lost update only changes which numbers come
// out.
inline constexpr RandomState kRandomStart{{}, 0, 0, true};
inline RandomState ProgramRandom = kRandomStart;

// Next number of the program-wide generator.
std::uint32_t Random32();

struct RandomTables {
  std::uint64_t piece[2][7][64];  // [colour][kind][square]
  std::uint64_t castle[2][2];     // [right: 0 O-O, 1 O-O-O][colour]
  std::uint64_t enpassant[64];
};

constexpr RandomTables DrawRandomTables() {
  RandomTables t{};
  RandomState r{};
  r.first_use = true;
  auto next64 = [&r]() {
    std::uint64_t low = r.Next();
    std::uint64_t high = r.Next();
    return low | (high << 32);
  };
  for (int c = 0; c < 2; ++c)
    for (int k = 1; k <= 6; ++k)
      for (int sq = 0; sq < 64; ++sq) {
        std::uint64_t v = next64();
        t.piece[c][k][sq] = (k == 1 && (sq < 8 || sq >= 56)) ? 0 : v;
      }
  t.castle[0][0] = next64();
  t.castle[1][0] = next64();
  t.castle[0][1] = next64();
  t.castle[1][1] = next64();
  for (int sq = 16; sq < 24; ++sq) t.enpassant[sq] = next64();
  for (int sq = 40; sq < 48; ++sq) t.enpassant[sq] = next64();
  return t;
}

inline constexpr RandomTables kRandomTables = DrawRandomTables();
inline constexpr const auto& PieceRandom = kRandomTables.piece;
inline constexpr const auto& CastleRandom = kRandomTables.castle;
inline constexpr const auto& EnPassantRandom = kRandomTables.enpassant;

}  // namespace tolvak
