// The 880 index functions of the catalogue, TbIndex<Table>Wtm (side 0, the table's white to move) and
// TbIndex<Table>Btm (side 1), such as TbIndexKpkWtm or TbIndexKqrbkqBtm. Each takes the two man lists in
// the table's colours (first = the colour named first in the table name), the en passant square (127 for
// none) and the invert flag (1 when the lists hold the position's colours exchanged: tables with pawns
// then mirror the board top to bottom), and returns the entry number in that side's file.
//
// Pure functions of their arguments and the tables of TbInitEnumerations (which must have run); any
// number of threads call them at once. Every result is below the side's entry count: an en passant
// square that no capture can use gives the ordinary entry of the position, adjacent kings give 0, and
// other input no legal position gives (two men on a square, a man on a square its enumeration leaves out)
// gives 0 when its number would lie past the file.
#pragma once

#include <cstdint>

#include "egtb/index_rows.h"
#include "egtb/index_scheme.h"

namespace tolvak {

#define TOLVAK_TB_DECLARE_INDEX(id, camel, name, flags, short0, short1)                                       \
  std::uint64_t TbIndex##camel##Wtm(const TbManList& first, const TbManList& second, std::int32_t ep, \
                                    std::int32_t invert);                                             \
  std::uint64_t TbIndex##camel##Btm(const TbManList& first, const TbManList& second, std::int32_t ep, \
                                    std::int32_t invert);                                             \
  std::uint64_t TbIndexUnguarded##camel##Wtm(const TbManList& first, const TbManList& second,         \
                                             std::int32_t ep, std::int32_t invert);                   \
  std::uint64_t TbIndexUnguarded##camel##Btm(const TbManList& first, const TbManList& second,         \
                                             std::int32_t ep, std::int32_t invert);
TB_TABLE_ROWS(TOLVAK_TB_DECLARE_INDEX)
#undef TOLVAK_TB_DECLARE_INDEX

// Entry count and index range of a table side (id 1-440, side 0/1), as compile-time constants.
template <int Row, int Side>
inline constexpr std::uint64_t kTbSideEntries = tbindex::Traits<Row, Side>::kEntries;
template <int Row, int Side>
inline constexpr std::uint64_t kTbSideRange = tbindex::Traits<Row, Side>::kRange;

}  // namespace tolvak

// Defines the named functions of every row in a list (one list per source file keeps builds parallel and
// each unit small). The unguarded ones give the index before the final range guard, for the tests that
// check every index against the entry count without compiling the index templates again. Input no legal
// position gives (two men on a square, a man on a square its enumeration leaves out) may compute a number
// past the file: the guarded ones read entry 0 for it instead.
#define TOLVAK_TB_DEFINE_INDEX(id, camel, name, flags, short0, short1)                                  \
  std::uint64_t TbIndexUnguarded##camel##Wtm(const TbManList& first, const TbManList& second,   \
                                             std::int32_t ep, std::int32_t invert) {             \
    return tbindex::IndexUnguarded<id, 0>(first, second, ep, invert);                           \
  }                                                                                             \
  std::uint64_t TbIndexUnguarded##camel##Btm(const TbManList& first, const TbManList& second,   \
                                             std::int32_t ep, std::int32_t invert) {             \
    return tbindex::IndexUnguarded<id, 1>(first, second, ep, invert);                           \
  }                                                                                             \
  std::uint64_t TbIndex##camel##Wtm(const TbManList& first, const TbManList& second, std::int32_t ep, \
                                    std::int32_t invert) {                                      \
    const std::uint64_t index = TbIndexUnguarded##camel##Wtm(first, second, ep, invert);        \
    return index < kTbSideEntries<id, 0> ? index : 0;                                           \
  }                                                                                             \
  std::uint64_t TbIndex##camel##Btm(const TbManList& first, const TbManList& second, std::int32_t ep, \
                                    std::int32_t invert) {                                      \
    const std::uint64_t index = TbIndexUnguarded##camel##Btm(first, second, ep, invert);        \
    return index < kTbSideEntries<id, 1> ? index : 0;                                           \
  }
