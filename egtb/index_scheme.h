// How a placement of the men becomes an entry number of a table side, for every class of the catalogue.
//
// One template per class and side, parametrised at compile time by the row's men: every count, kind,
// radix and group slot below is a constant of the instantiation, so each of the 880 functions compiles to
// straight-line code (the small loops over constant counts unroll). The named functions of
// egtb/index_functions.h instantiate these.
//
// Frames: "normalised" squares have the king of the side to move on files a-d (tables with pawns, XOR the
// file mirror and the invert mask) or in the a1-d4 triangle (pawnless, quadrant fold and transposition).
// Black-to-move functions whose group holds a pawn number that group (and the kings) on the squares XOR 56,
// so that its pawns move up the board; the other side's men and the en-passant region always use the
// normalised squares.
#pragma once

#include <array>
#include <cstdint>

#include "egtb/enumerations.h"
#include "egtb/index_rows.h"

namespace tolvak {

// One colour's men as the index functions read them: slots 0-2 pawns, 3-5 knights, 6-8 bishops, 9-11
// rooks, 12-14 queens, 15 the king. A table with n men of a kind reads the first n slots of that kind in any
// order; other slots are never read.
struct TbManList {
  std::int32_t square[16];
};
inline constexpr int kTbSlotKing = 15;
inline constexpr int kTbFirstSlot[6] = {0, 0, 3, 6, 9, 12};  // by man kind 1 pawn .. 5 queen
inline constexpr std::int32_t kTbNoEnPassant = 127;

// (first list = the table's white, second = its black, en passant square or 127, invert flag 0/1) ->
// entry number in the side's file.
using TbIndexFn = std::uint64_t (*)(const TbManList& first, const TbManList& second, std::int32_t ep,
                                    std::int32_t invert);

namespace tbindex {

enum TableClass : int {
  kSmall = 0,             // rows 1-200: three to six men, the generic rule
  kTwoTwoPawns = 1,       // rows 201-265
  kThreeOnePawnless = 2,  // rows 266-345
  kThreeOnePawns = 3,     // rows 346-440
};

struct RowInfo {
  std::array<int, 6> white{};  // men by kind 1 pawn .. 5 queen
  std::array<int, 6> black{};
  int table_class = kSmall;
  int flags = 0;
  std::uint64_t shortfall[2] = {0, 0};
};

constexpr int KindOfLetter(char c) {
  return c == 'p' ? 1 : c == 'n' ? 2 : c == 'b' ? 3 : c == 'r' ? 4 : c == 'q' ? 5 : 0;
}

constexpr RowInfo MakeRow(int id, const char* name, int flags, std::uint64_t short0, std::uint64_t short1) {
  RowInfo row;
  int colour = -1;
  for (const char* p = name; *p; ++p) {
    if (*p == 'k') {
      ++colour;
      continue;
    }
    (colour == 0 ? row.white : row.black)[KindOfLetter(*p)]++;
  }
  row.table_class = id <= 200 ? kSmall : id <= 265 ? kTwoTwoPawns : id <= 345 ? kThreeOnePawnless : kThreeOnePawns;
  row.flags = flags;
  row.shortfall[0] = short0;
  row.shortfall[1] = short1;
  return row;
}

#define TOLVAK_TB_ROW_INFO(id, camel, name, flags, short0, short1) MakeRow(id, name, flags, short0, short1),
inline constexpr RowInfo kRows[441] = {MakeRow(0, "kk", 1, 0, 0), TB_TABLE_ROWS(TOLVAK_TB_ROW_INFO)};
#undef TOLVAK_TB_ROW_INFO

constexpr std::uint64_t Choose(std::uint64_t n, int k) {
  return k == 0 ? 1 : k == 1 ? n : k == 2 ? n * (n - 1) / 2 : n * (n - 1) * (n - 2) / 6;
}

// Like men, values sorted ascending: v0 + C(v1, 2) + C(v2, 3).
inline std::uint64_t Combine(const std::uint32_t* v, int n) {
  std::uint64_t x = v[0];
  if (n >= 2) x += Choose(v[1], 2);
  if (n >= 3) x += Choose(v[2], 3);
  return x;
}

inline void SortUp(int* v, int n) {
  auto order = [](int& a, int& b) {
    if (a > b) {
      const int t = a;
      a = b;
      b = t;
    }
  };
  if (n == 2) order(v[0], v[1]);
  if (n == 3) {
    order(v[0], v[1]);
    order(v[1], v[2]);
    order(v[0], v[1]);
  }
}

inline int CountBelow(int s, const int* squares, int n) {
  int below = 0;
  for (int i = 0; i < n; ++i) below += squares[i] < s;
  return below;
}

// A placement after normalisation: kings and men of S (the side to move) and O, each kind sorted ascending.
struct Board {
  int ks, ko;
  int s[6][3];
  int o[6][3];
  int ep;  // normalised en passant square, -1 for none
};

// Plain-men layouts: in which order the other side's pieces are placed (each skips the squares of those
// placed before it) and in which order their digits are combined.
enum PlainLayout : int {
  kSinglesFirst = 0,   // single pieces (higher kind first), then the like group; digits high kind first, pawns last
  kLowerFirst = 1,     // two-against-two with pawns: lower kind placed first; digits ascending, pawns major
  kHigherFirst = 2,    // three-against-one with pawns, black to move: higher kinds placed first
};

template <int Row, int Side>
struct Traits {
  static constexpr int kSideIndex = Side;
  static constexpr RowInfo kRow = kRows[Row];
  static constexpr int kClass = kRow.table_class;
  static constexpr std::array<int, 6> kS = Side == 0 ? kRow.white : kRow.black;
  static constexpr std::array<int, 6> kO = Side == 0 ? kRow.black : kRow.white;
  static constexpr bool kPawns = kRow.white[1] + kRow.black[1] > 0;
  static constexpr bool kEpRegion = kRow.white[1] > 0 && kRow.black[1] > 0;
  // Symmetric six-man rows with pawns keep only the white-to-move file: black to move forwards to it.
  static constexpr bool kForward = Side == 1 && (kRow.flags & 1) && kClass == kTwoTwoPawns;

  static constexpr int kSMen = kS[1] + kS[2] + kS[3] + kS[4] + kS[5];
  // The enumerated group E: the side to move's men, else the other side's pawns (kind 0), else nothing.
  static constexpr bool kEFromOPawns = kSMen == 0 && kPawns;
  static constexpr std::array<int, 6> kE = [] {
    std::array<int, 6> e{};
    if (kSMen > 0)
      for (int k = 1; k <= 5; ++k) e[k] = kS[k];
    else if (kPawns)
      e[0] = kO[1];
    return e;
  }();
  static constexpr int kEMen = kE[0] + kE[1] + kE[2] + kE[3] + kE[4] + kE[5];
  static constexpr bool kFlip = Side == 1 && kPawns && (kE[0] + kE[1] > 0);
  // Enumeration kinds of E, most significant digit first: more men first, then the higher kind.
  static constexpr std::array<int, 6> kEOrder = [] {
    std::array<int, 6> order{};
    int n = 0;
    for (int men = 3; men >= 1; --men)
      for (int k = 5; k >= 0; --k)
        if (kE[k] == men) order[n++] = k;
    return order;
  }();
  static constexpr int kEKinds = (kE[0] > 0) + (kE[1] > 0) + (kE[2] > 0) + (kE[3] > 0) + (kE[4] > 0) + (kE[5] > 0);
  static constexpr std::array<int, 3> kEGroup = [] {
    std::array<int, 3> g = {-1, -1, -1};
    int n = 0;
    for (int k = 5; k >= 0; --k)
      for (int i = 0; i < kE[k]; ++i) g[n++] = k;
    return g;
  }();
  static constexpr int kESlot = kEMen ? TbGroupSlot(!kPawns, kEGroup[0], kEGroup[1], kEGroup[2]) : -1;
  static_assert(kEMen == 0 || kESlot >= 0);
  static constexpr std::uint64_t kPairs = kPawns ? kTbPawnPairs : kTbPawnlessPairs;
  static constexpr std::uint64_t kERange =
      kEMen ? tbdetail::GroupTotal(!kPawns, kEGroup[0], kEGroup[1], kEGroup[2]) : kPairs;

  // Plain men: the other side's pawns when E is the side to move's men, and all its pieces.
  static constexpr int kPlainPawns = kEFromOPawns ? 0 : kO[1];
  static constexpr int kEPawns = kE[1];
  static constexpr int kLayout = kClass == kTwoTwoPawns                       ? kLowerFirst
                                 : (kClass == kThreeOnePawns && Side == 1) ? kHigherFirst
                                                                             : kSinglesFirst;
  static constexpr std::array<int, 4> kPlacement = [] {
    std::array<int, 4> order{};
    int n = 0;
    if (kLayout == kLowerFirst) {
      for (int k = 2; k <= 5; ++k)
        if (kO[k]) order[n++] = k;
    } else if (kLayout == kHigherFirst) {
      for (int k = 5; k >= 2; --k)
        if (kO[k]) order[n++] = k;
    } else {
      for (int k = 5; k >= 2; --k)
        if (kO[k] == 1) order[n++] = k;
      for (int k = 5; k >= 2; --k)
        if (kO[k] > 1) order[n++] = k;
    }
    return order;
  }();
  static constexpr int kPlainPieceKinds = (kO[2] > 0) + (kO[3] > 0) + (kO[4] > 0) + (kO[5] > 0);
  // Digit order of the plain men, most significant first (kind 1 = the plain pawns).
  static constexpr std::array<int, 5> kPlainDigits = [] {
    std::array<int, 5> order{};
    int n = 0;
    if (kLayout == kLowerFirst) {
      if (kPlainPawns) order[n++] = 1;
      for (int k = 2; k <= 5; ++k)
        if (kO[k]) order[n++] = k;
    } else {
      for (int k = 5; k >= 2; --k)
        if (kO[k]) order[n++] = k;
      if (kPlainPawns) order[n++] = 1;
    }
    return order;
  }();
  static constexpr int kPlainKinds = kPlainPieceKinds + (kPlainPawns > 0);
  // Radix of each plain kind (index = kind).
  static constexpr std::array<std::uint64_t, 6> kPlainRadix = [] {
    std::array<std::uint64_t, 6> radix = {1, 1, 1, 1, 1, 1};
    if (kPlainPawns) radix[1] = Choose(48 - kEPawns, kPlainPawns);
    int occupied = 2 + kEMen + kPlainPawns;
    for (int i = 0; i < kPlainPieceKinds; ++i) {
      const int k = kPlacement[i];
      radix[k] = Choose(64 - occupied, kO[k]);
      occupied += kO[k];
    }
    return radix;
  }();
  static constexpr std::uint64_t kPlainProduct =
      kPlainRadix[1] * kPlainRadix[2] * kPlainRadix[3] * kPlainRadix[4] * kPlainRadix[5];
  static constexpr std::uint64_t kOrdinaryRange = kERange * kPlainProduct;

  // En passant region: men of both sides other than the capturer and the advanced pawn.
  static constexpr int kSPieces = kS[2] + kS[3] + kS[4] + kS[5];
  static constexpr int kOPieces = kO[2] + kO[3] + kO[4] + kO[5];
  static constexpr int kSPieceKind = kS[5] ? 5 : kS[4] ? 4 : kS[3] ? 3 : kS[2] ? 2 : -1;
  static constexpr int kSPieceKind2 = [] {  // the lower of two pieces of S (same as the first when alike)
    for (int k = 2; k <= 5; ++k)
      if (kS[k]) return k;
    return -1;
  }();
  static constexpr std::uint64_t kEpRange = [] {
    if constexpr (!kEpRegion) {
      return std::uint64_t{0};
    } else if constexpr (kClass == kSmall) {
      if (kRow.white[1] == 1 && kRow.black[1] == 1 && kSPieces + kOPieces == 0) return std::uint64_t{1806} * 14;  // kpkp
      if (kRow.white[1] == 2) return std::uint64_t{1806} * 616;                                                  // kppkp
      if (Side == 0) return tbdetail::GroupTotal(false, kSPieceKind, -1, -1) * 14;
      return std::uint64_t{1806} * 812;
    } else if constexpr (kClass == kTwoTwoPawns) {
      const std::uint64_t major = kSPieces ? tbdetail::GroupTotal(false, kSPieceKind, -1, -1) : 1806;
      const std::uint64_t o2 = kOPieces ? 57 : kSPieces ? 44 : 43;
      const std::uint64_t s2 = kSPieces ? 1 : 44;
      return major * o2 * s2 * 14;
    } else {
      if (Side == 0) {
        const std::uint64_t major = kSPieces == 0   ? 1806
                                    : kSPieces == 1 ? tbdetail::GroupTotal(false, kSPieceKind, -1, -1)
                                                    : tbdetail::GroupTotal(false, kSPieceKind, kSPieceKind2, -1);
        return major * 14 * Choose(44, kS[1] - 1);
      }
      std::uint64_t e = 14 * Choose(44, kO[1] - 1);
      int y = 2 + 1 + kO[1] + 2;  // kings, black pawn, white pawns, the two squares behind the advanced one
      for (int k = 5; k >= 2; --k)
        if (kO[k]) {
          e *= Choose(64 - y, kO[k]);
          y += kO[k];
        }
      return 1806 * e;
    }
  }();
  static constexpr std::uint64_t kRange = kOrdinaryRange + kEpRange;
  static constexpr std::uint64_t kEntries = kRange - kRow.shortfall[Side];
};

template <class T>
inline void Load(const TbManList& first, const TbManList& second, std::int32_t ep, std::int32_t invert, Board& b) {
  constexpr int side = T::kSideIndex;
  const TbManList& S = side == 0 ? first : second;
  const TbManList& O = side == 0 ? second : first;
  int mask;
  bool transpose = false;
  if constexpr (T::kPawns) {
    mask = TbFileMirrorMask[S.square[kTbSlotKing] & 63] ^ TbInvertMask[invert & 1];
  } else {
    mask = TbQuadrantMask[S.square[kTbSlotKing] & 63];
    const int ks = (S.square[kTbSlotKing] & 63) ^ mask, ko = (O.square[kTbSlotKing] & 63) ^ mask;
    transpose = !(TbTriangle[ks] && (TbOffDiagonal[ks] || TbOnOrBelowDiagonal[ko]));
  }
  auto norm = [mask, transpose](std::int32_t square) {
    const int s = (square & 63) ^ mask;
    return transpose ? TbTransposeSquare[s] : s;
  };
  b.ks = norm(S.square[kTbSlotKing]);
  b.ko = norm(O.square[kTbSlotKing]);
  for (int k = 1; k <= 5; ++k) {
    for (int i = 0; i < T::kS[k]; ++i) b.s[k][i] = norm(S.square[kTbFirstSlot[k] + i]);
    SortUp(b.s[k], T::kS[k]);
    for (int i = 0; i < T::kO[k]; ++i) b.o[k][i] = norm(O.square[kTbFirstSlot[k] + i]);
    SortUp(b.o[k], T::kO[k]);
  }
  b.ep = -1;
  if constexpr (T::kEpRegion)
    if (ep >= 0 && ep < 64) b.ep = ep ^ mask;
}

// Ordinal of a man of the enumeration kind on s, the kings on k1 (own) and k2.
inline std::uint32_t Ordinal(int kind, int k1, int k2, int s) {
  const std::uint8_t* en = TbSquareEnumerations[kind] + k2 * 64;
  return static_cast<std::uint32_t>(en[s]) - (en[k1] != 255 && k1 < s ? 1u : 0u);
}
inline std::uint32_t Avail(int kind, int k1, int k2) {
  return TbEnumerationCounts[kind][k2] - (TbSquareEnumerations[kind][k2 * 64 + k1] != 255 ? 1u : 0u);
}

// Value of E for the men given per enumeration kind (squares in E's frame), the kings on k1/k2.
template <class T>
inline std::uint64_t GroupValue(int pair, int k1, int k2, const int (*men)[3]) {
  std::uint64_t value = 0;
  for (int i = 0; i < T::kEKinds; ++i) {
    const int kind = T::kEOrder[i], n = T::kE[kind];
    std::uint32_t o[3];
    for (int m = 0; m < n; ++m) o[m] = Ordinal(kind, k1, k2, men[kind][m]);
    value = value * Choose(Avail(kind, k1, k2), n) + Combine(o, n);
  }
  return value + static_cast<std::uint32_t>(TbGroupOffsets[T::kESlot][pair]);
}

// The ordinary region: E's value times the plain product plus the plain digits.
template <class T>
inline std::uint64_t OrdinaryIndex(const Board& b) {
  // E's men per enumeration kind, and the same squares unflipped for the plain men's counts.
  int e_men[6][3];
  for (int k = 1; k <= 5; ++k)
    for (int i = 0; i < T::kE[k]; ++i) e_men[k][i] = b.s[k][i];
  for (int i = 0; i < T::kE[0]; ++i) e_men[0][i] = b.o[1][i];
  int occupied[8] = {b.ks, b.ko};
  int n_occupied = 2;
  for (int k = 0; k <= 5; ++k)
    for (int i = 0; i < T::kE[k]; ++i) occupied[n_occupied++] = e_men[k][i];

  int k1 = b.ks, k2 = b.ko;
  if constexpr (T::kFlip) {
    k1 ^= 56;
    k2 ^= 56;
    for (int k = 0; k <= 5; ++k) {
      for (int i = 0; i < T::kE[k]; ++i) e_men[k][i] ^= 56;
      SortUp(e_men[k], T::kE[k]);
    }
  }
  const int pair = (T::kPawns ? KingPairIndexPawn : KingPairIndexPawnless)[k1 * 64 + k2];
  if (pair == kTbNoPair) return 0;
  std::uint64_t e;
  if constexpr (T::kEMen == 0)
    e = static_cast<std::uint64_t>(pair);
  else
    e = GroupValue<T>(pair, k1, k2, e_men);

  std::uint64_t digit[6] = {0, 0, 0, 0, 0, 0};
  if constexpr (T::kPlainPawns > 0) {
    std::uint32_t v[3];
    for (int i = 0; i < T::kPlainPawns; ++i) {
      const int s = b.o[1][i];
      v[i] = static_cast<std::uint32_t>(s - 8 - CountBelow(s, b.s[1], T::kEPawns));
    }
    digit[1] = Combine(v, T::kPlainPawns);
    for (int i = 0; i < T::kPlainPawns; ++i) occupied[n_occupied++] = b.o[1][i];
  }
  for (int i = 0; i < T::kPlainPieceKinds; ++i) {
    const int k = T::kPlacement[i], n = T::kO[k];
    std::uint32_t v[3];
    for (int m = 0; m < n; ++m) v[m] = static_cast<std::uint32_t>(b.o[k][m] - CountBelow(b.o[k][m], occupied, n_occupied));
    digit[k] = Combine(v, n);
    for (int m = 0; m < n; ++m) occupied[n_occupied++] = b.o[k][m];
  }
  std::uint64_t plain = 0;
  for (int i = 0; i < T::kPlainKinds; ++i) {
    const int k = T::kPlainDigits[i];
    plain = plain * T::kPlainRadix[k] + digit[k];
  }
  return e * T::kPlainProduct + plain;
}

// The en passant square fits when the pawn of the other side that just advanced two squares stands in
// front of it, it and the square behind it are empty, and a pawn of the side to move can capture onto it.
// Then the capturer (the lowest such pawn) and the capture code are set.
template <class T>
inline bool EnPassantFits(const Board& b, int& capturer, int& code) {
  const int e = b.ep;
  if (e < 0) return false;
  constexpr bool white = T::kSideIndex == 0;
  if ((e >> 3) != (white ? 5 : 2)) return false;
  const int advanced = white ? e - 8 : e + 8, behind = white ? e + 8 : e - 8;
  bool found = false;
  for (int i = 0; i < T::kO[1]; ++i) found |= b.o[1][i] == advanced;
  if (!found) return false;
  auto empty = [&](int sq) {
    bool free = sq != b.ks && sq != b.ko;
    for (int k = 1; k <= 5; ++k) {
      for (int i = 0; i < T::kS[k]; ++i) free &= b.s[k][i] != sq;
      for (int i = 0; i < T::kO[k]; ++i) free &= b.o[k][i] != sq;
    }
    return free;
  };
  if (!empty(e) || !empty(behind)) return false;
  for (int i = 0; i < T::kS[1]; ++i) {
    const int c = b.s[1][i], f = c & 7;
    if (white ? (e == c + 7 && f != 0) : (e == c - 9 && f != 0)) {
      capturer = c;
      code = f - 1;
      return true;
    }
    if (white ? (e == c + 9 && f != 7) : (e == c - 7 && f != 7)) {
      capturer = c;
      code = f + 7;
      return true;
    }
  }
  return false;
}

// En passant regions, on normalised squares (never flipped).
template <class T>
inline std::uint64_t EnPassantIndex(const Board& b, int capturer, int code) {
  constexpr bool white = T::kSideIndex == 0;
  const int e = b.ep, d = white ? 8 : -8;
  const int advanced = e - d, from = e + d;
  const int pair = KingPairIndexPawn[b.ks * 64 + b.ko];
  if (pair == kTbNoPair) return 0;
  const std::uint64_t base = T::kOrdinaryRange;
  if constexpr (T::kClass == kSmall) {
    if constexpr (T::kSPieces + T::kOPieces == 0 && T::kS[1] == 1 && T::kO[1] == 1) {  // kpkp
      return base + static_cast<std::uint64_t>(pair) * 14 + code;
    } else if constexpr (T::kRow.white[1] == 2) {  // kppkp
      int v;
      if constexpr (white) {
        const int other = b.s[1][0] == capturer ? b.s[1][1] : b.s[1][0];
        const int specials[4] = {capturer, advanced, e, from};
        v = other - 8 - CountBelow(other, specials, 4);
      } else {
        const int captured = b.o[1][0] == advanced ? b.o[1][0] : b.o[1][1];
        const int other = b.o[1][0] == advanced ? b.o[1][1] : b.o[1][0];
        const int specials[4] = {capturer, e, from, captured};
        v = other - 8 - CountBelow(other, specials, 4);
      }
      return base + static_cast<std::uint64_t>(pair) * 616 + static_cast<std::uint32_t>(v) * 14 + code;
    } else if constexpr (white) {  // knpkp .. kqpkp, the piece's side to move
      constexpr int j = T::kSPieceKind;
      const std::uint64_t a = static_cast<std::uint32_t>(TbGroupOffsets[TbGroupSlot(false, j)][pair]) +
                              Ordinal(j, b.ks, b.ko, b.s[j][0]);
      return base + a * 14 + code;
    } else {
      constexpr int j = T::kO[2] ? 2 : T::kO[3] ? 3 : T::kO[4] ? 4 : 5;
      const int x = b.o[j][0];
      const int others[6] = {b.ko, advanced, b.ks, capturer, e, from};
      const int v = x - CountBelow(x, others, 6);
      return base + static_cast<std::uint64_t>(pair) * 812 + static_cast<std::uint32_t>(v) * 14 + code;
    }
  } else if constexpr (T::kClass == kTwoTwoPawns) {
    const int z[5] = {advanced, capturer, e, from, 0};
    std::uint64_t major, n_s2, s2 = 0;
    int s2_square;
    if constexpr (T::kSPieces == 0) {
      s2_square = b.s[1][0] == capturer ? b.s[1][1] : b.s[1][0];
      s2 = static_cast<std::uint32_t>(s2_square - 8 - CountBelow(s2_square, z, 4));
      n_s2 = 44;
      major = static_cast<std::uint64_t>(pair);
    } else {
      constexpr int x = T::kSPieceKind;
      s2_square = b.s[x][0];
      n_s2 = 1;
      major = static_cast<std::uint32_t>(TbGroupOffsets[TbGroupSlot(false, x)][pair]) + Ordinal(x, b.ks, b.ko, s2_square);
    }
    std::uint64_t o2, n_o2;
    if constexpr (T::kOPieces == 0) {
      const int o2_square = b.o[1][0] == advanced ? b.o[1][1] : b.o[1][0];
      const int z5[5] = {advanced, capturer, e, from, s2_square};
      o2 = static_cast<std::uint32_t>(o2_square - 8 - CountBelow(o2_square, z5, T::kSPieces == 0 ? 5 : 4));
      n_o2 = T::kSPieces == 0 ? 43 : 44;
    } else {
      constexpr int x = T::kO[2] ? 2 : T::kO[3] ? 3 : T::kO[4] ? 4 : 5;
      const int o2_square = b.o[x][0];
      const int counted[7] = {advanced, capturer, e, from, b.ks, b.ko, s2_square};
      o2 = static_cast<std::uint32_t>(o2_square - CountBelow(o2_square, counted, 7));
      n_o2 = 57;
    }
    return base + major * (n_o2 * n_s2 * 14) + o2 * (n_s2 * 14) + s2 * 14 + code;
  } else if constexpr (white) {  // three against one with pawns, white to move
    constexpr int m = T::kS[1] - 1;
    std::uint32_t v[2] = {0, 0};
    int n = 0;
    const int specials[4] = {capturer, advanced, e, from};
    for (int i = 0; i < T::kS[1]; ++i)
      if (b.s[1][i] != capturer) {
        const int s = b.s[1][i];
        if (n < 2) v[n] = static_cast<std::uint32_t>(s - 8 - CountBelow(s, specials, 4));
        ++n;
      }
    const std::uint64_t p = m > 0 ? Combine(v, m) : 0;
    std::uint64_t r;
    if constexpr (T::kSPieces == 0) {
      r = static_cast<std::uint64_t>(pair);
    } else if constexpr (T::kSPieces == 1) {
      constexpr int x = T::kSPieceKind;
      r = static_cast<std::uint32_t>(TbGroupOffsets[TbGroupSlot(false, x)][pair]) + Ordinal(x, b.ks, b.ko, b.s[x][0]);
    } else {
      constexpr int hi = T::kSPieceKind, lo = T::kSPieceKind2;
      r = static_cast<std::uint32_t>(TbGroupOffsets[TbGroupSlot(false, hi, lo)][pair]);
      if constexpr (hi == lo) {
        std::uint32_t o[2] = {Ordinal(hi, b.ks, b.ko, b.s[hi][0]), Ordinal(hi, b.ks, b.ko, b.s[hi][1])};
        r += Combine(o, 2);
      } else {
        r += static_cast<std::uint64_t>(Ordinal(hi, b.ks, b.ko, b.s[hi][0])) * Avail(lo, b.ks, b.ko) +
             Ordinal(lo, b.ks, b.ko, b.s[lo][0]);
      }
    }
    return base + r * (14 * Choose(44, m)) + 14 * p + code;
  } else {  // three against one with pawns, black to move
    constexpr int m = T::kO[1] - 1;
    int y[10] = {b.ks, b.ko, capturer, e, from};
    int n_y = 5;
    for (int i = 0; i < T::kO[1]; ++i) y[n_y++] = b.o[1][i];
    std::uint64_t value = 0;
    for (int k = 5; k >= 2; --k) {
      const int n = T::kO[k];
      if (n == 0) continue;
      std::uint32_t v[3];
      for (int i = 0; i < n; ++i) v[i] = static_cast<std::uint32_t>(b.o[k][i] - CountBelow(b.o[k][i], y, n_y));
      value = value * Choose(64 - n_y, n) + Combine(v, n);
      for (int i = 0; i < n; ++i) y[n_y++] = b.o[k][i];
    }
    std::uint32_t v[2] = {0, 0};
    int n = 0;
    const int specials[4] = {advanced, capturer, e, from};
    for (int i = 0; i < T::kO[1]; ++i)
      if (b.o[1][i] != advanced) {
        const int s = b.o[1][i];
        if (n < 2) v[n] = static_cast<std::uint32_t>(s - 8 - CountBelow(s, specials, 4));
        ++n;
      }
    if constexpr (m > 0) value = value * Choose(44, m) + Combine(v, m);
    value = value * 14 + code;
    return base + static_cast<std::uint64_t>(pair) * (T::kEpRange / 1806) + value;
  }
}

// The index of a table side without the final range guard (tests check it against the entry count).
template <int Row, int Side>
std::uint64_t IndexUnguarded(const TbManList& first, const TbManList& second, std::int32_t ep, std::int32_t invert) {
  using T = Traits<Row, Side>;
  if constexpr (T::kForward) {
    return IndexUnguarded<Row, 0>(second, first, ep, 1 - (invert & 1));
  } else {
    Board b;
    Load<T>(first, second, ep, invert, b);
    if constexpr (T::kEpRegion) {
      int capturer = 0, code = 0;
      // An en passant square that no capture can use indexes the ordinary position.
      if (EnPassantFits<T>(b, capturer, code)) return EnPassantIndex<T>(b, capturer, code);
    }
    return OrdinaryIndex<T>(b);
  }
}

}  // namespace tbindex
}  // namespace tolvak
