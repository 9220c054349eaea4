/*
 * Solves every position of king and one man against king by working backwards from mate, and turns
 * the results into the byte tables the tests write to disk. The man is always white in the stored
 * values; a black one is looked up by mirroring. Solver hands out one shared object filled by Load
 * or Solve, which has to happen before Value is read. PlainThreeManTable then takes each legal
 * position, packs its score through ValueToByte and puts it where the registered index function
 * says.
 */
#include "tests/egtb/tb_retrograde.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <unistd.h>

#include "egtb/catalogue.h"
#include "egtb/enumerations.h"
#include "egtb/index_scheme.h"

namespace tolvak::tbtest {

namespace {

// The numbers also choose the part of values_ in Slot, where kind 0 stays unused.
constexpr int kPawnKind = 1, kKnightKind = 2, kBishopKind = 3, kRookKind = 4, kQueenKind = 5;

int Fl(int s) { return s & 7; }
int Rk(int s) { return s >> 3; }
bool Adjacent(int a, int b) { return a != b && std::abs(Fl(a) - Fl(b)) <= 1 && std::abs(Rk(a) - Rk(b)) <= 1; }

// Does a white man of kind on s attack t, with the other men on a and b blocking?
bool ManAttacks(int kind, int s, int t, int a, int b) {
  if (s == t) return false;
  const int df = Fl(t) - Fl(s), dr = Rk(t) - Rk(s);
  switch (kind) {
    case kPawnKind: return dr == 1 && std::abs(df) == 1;
    case kKnightKind: return (std::abs(df) == 1 && std::abs(dr) == 2) || (std::abs(df) == 2 && std::abs(dr) == 1);
    default: break;
  }
  const bool diagonal = std::abs(df) == std::abs(dr);
  const bool straight = df == 0 || dr == 0;
  if (kind == kBishopKind && !diagonal) return false;
  if (kind == kRookKind && !straight) return false;
  if (kind == kQueenKind && !diagonal && !straight) return false;
  // Only aligned squares get here, so stepping by the signs of df and dr is sure to reach t. Just
  // the squares between are tested: a man on t itself does not block, and -1 stands for no
  // blocker.
  const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
  for (int f = Fl(s) + sf, r = Rk(s) + sr; f != Fl(t) || r != Rk(t); f += sf, r += sr) {
    const int q = r * 8 + f;
    if (q == a || q == b) return false;
  }
  return true;
}

// Squares a white man of kind on s can move to (not wk, not bk); promotions are returned as kind 1 moves
// to rank 8 (the caller expands them).
void ManMoves(int kind, int s, int wk, int bk, std::vector<int>& out) {
  out.clear();
  if (kind == kPawnKind) {
    const int one = s + 8;
    if (one < 64 && one != wk && one != bk) {
      out.push_back(one);
      // The double step is considered only when the square in front is free.
      const int two = s + 16;
      if (Rk(s) == 1 && two != wk && two != bk) out.push_back(two);
    }
    return;
  }
  for (int t = 0; t < 64; ++t)
    if (t != wk && t != bk && ManAttacks(kind, s, t, wk, bk)) out.push_back(t);
}

// Two halves per kind for the side to move, then six bits each for wk, bk and man. Slot(6, 0, 0,
// 0, 0) is the total size, 12 * 64 * 64 * 64 = 3145728, which stays below bit 30, the flag Solve
// puts on promotions.
std::size_t Slot(int kind, int wtm, int wk, int bk, int man) {
  return ((((static_cast<std::size_t>(kind) * 2 + wtm) * 64 + wk) * 64 + bk) * 64) + man;
}

// Only black can stand in check here: the white king faces nothing but the other king, and
// adjacent kings are refused.
bool LegalThree(int kind, int wk, int bk, int man, int wtm) {
  if (wk == bk || wk == man || bk == man || Adjacent(wk, bk)) return false;
  if (kind == kPawnKind && (Rk(man) == 0 || Rk(man) == 7)) return false;
  if (wtm && ManAttacks(kind, man, bk, wk, -1)) return false;  // black, not to move, in check
  return true;
}

constexpr std::int16_t kUnknown = 0x7FFF;  // not resolved (draw at the end)
constexpr std::int16_t kDraw = 0;
constexpr std::int16_t kNone = -0x7FFF;    // illegal

// A successor: a slot of the same table, or a fixed ply value (another table or a capture).
struct Successor {
  std::int32_t slot;  // -1: fixed
  std::int16_t fixed;
};

}  // namespace

void ThreeManSolver::Solve() {
  if (solved_) return;
  values_.assign(Slot(6, 0, 0, 0, 0), kNone);
  // Ply counts: k (odd) when the side to move mates in k plies, -(k + 1) for a loss in k plies (k even,
  // 0 = mated), kDraw for a draw.
  auto is_win = [](std::int16_t v) { return v != kUnknown && v != kNone && v > 0; };
  // kNone is negative and has to be ruled out by name, just as is_win rules out the positive
  // kUnknown.
  auto is_loss = [](std::int16_t v) { return v != kNone && v < 0; };
  auto loss_plies = [](std::int16_t v) { return -v - 1; };
  std::vector<int> targets;
  // The pawn comes last because its promotions read the finished values of the other four kinds.
  for (int kind : {kQueenKind, kRookKind, kBishopKind, kKnightKind, kPawnKind}) {
    // order lists the legal slots, and the successors of entry i run from succ[first[i]] up to,
    // but not including, succ[first[i + 1]]. The closing entry pushed after the loops makes this
    // hold for the last i too.
    std::vector<std::int32_t> order;
    std::vector<std::int32_t> first;   // per order entry: start in succ
    std::vector<Successor> succ;
    for (int wtm = 0; wtm < 2; ++wtm)
      for (int wk = 0; wk < 64; ++wk)
        for (int bk = 0; bk < 64; ++bk)
          for (int man = 0; man < 64; ++man) {
            if (!LegalThree(kind, wk, bk, man, wtm)) continue;
            const std::size_t here = Slot(kind, wtm, wk, bk, man);
            const std::int32_t start = static_cast<std::int32_t>(succ.size());
            if (wtm) {
              for (int d = 0; d < 64; ++d)
                if (Adjacent(wk, d) && d != man && !Adjacent(d, bk))
                  succ.push_back({static_cast<std::int32_t>(Slot(kind, 0, d, bk, man)), 0});
              ManMoves(kind, man, wk, bk, targets);
              for (int t : targets) {
                if (kind == kPawnKind && Rk(t) == 7) {
                  for (int promote : {kQueenKind, kRookKind, kBishopKind, kKnightKind})
                    succ.push_back({static_cast<std::int32_t>(Slot(promote, 0, wk, bk, t)) | (1 << 30), 0});
                } else {
                  succ.push_back({static_cast<std::int32_t>(Slot(kind, 0, wk, bk, t)), 0});
                }
              }
            } else {
              for (int d = 0; d < 64; ++d) {
                // A man next to the white king is protected; this test drops its square before the
                // capture case is reached.
                if (!Adjacent(bk, d) || Adjacent(d, wk) || d == wk) continue;
                if (d == man) {
                  succ.push_back({-1, kDraw});  // the bare kings
                  continue;
                }
                // The king's old square is not passed as a blocker, so a line piece sees through
                // it. With a rook on a1 and the king on e1, f1 stays forbidden.
                if (ManAttacks(kind, man, d, wk, d)) continue;
                succ.push_back({static_cast<std::int32_t>(Slot(kind, 1, wk, d, man)), 0});
              }
            }
            order.push_back(static_cast<std::int32_t>(here));
            first.push_back(start);
            values_[here] = kUnknown;
          }
    first.push_back(static_cast<std::int32_t>(succ.size()));
    // Promotions point into tables solved before (flag bit 30): resolve them to fixed values now.
    for (Successor& s : succ) {
      // The fixed value keeps its ply count, so a promotion joins the passes below at the right k.
      if (s.slot >= 0 && (s.slot & (1 << 30))) {
        const std::int16_t v = values_[static_cast<std::size_t>(s.slot & ~(1 << 30))];
        s.slot = -1;
        s.fixed = v == kUnknown ? kDraw : v;
      }
    }
    // Ply 0: mates and stalemates.
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (first[i] != first[i + 1]) continue;
      const std::size_t here = static_cast<std::size_t>(order[i]);
      // Takes the slot apart in the reverse order of Slot. Without a move, black in check is
      // mated, stored as -1, and the rest are draws.
      const int wtm = static_cast<int>((here / (64 * 64 * 64)) % 2);
      int wk = static_cast<int>((here / 4096) % 64), bk = static_cast<int>((here / 64) % 64), man = static_cast<int>(here % 64);
      const bool in_check = !wtm && ManAttacks(kind, man, bk, wk, -1);
      values_[here] = in_check ? static_cast<std::int16_t>(-1) : kDraw;
    }
    auto value_of = [&](const Successor& s) { return s.slot < 0 ? s.fixed : values_[static_cast<std::size_t>(s.slot)]; };
    int quiet = 0;
    // Pass k settles the positions that end in k plies. Odd k marks a win when some successor is
    // lost in k - 1; even k marks a loss when all successors are wins in fewer than k, so one
    // drawn or open successor prevents it. A mated side has -1, a side that can mate at once gets
    // 1 at k = 1, and a side whose every move allows that gets -3 at k = 2. Four empty passes in a
    // row end the loop, as does k reaching 1000.
    for (int k = 1; quiet < 4 && k < 1000; ++k) {
      std::vector<std::size_t> resolved;
      for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t here = static_cast<std::size_t>(order[i]);
        if (values_[here] != kUnknown) continue;
        if (k % 2 == 1) {
          for (std::int32_t j = first[i]; j < first[i + 1]; ++j) {
            const std::int16_t v = value_of(succ[static_cast<std::size_t>(j)]);
            if (is_loss(v) && loss_plies(v) == k - 1) {
              resolved.push_back(here);
              break;
            }
          }
        } else {
          bool all = true;
          for (std::int32_t j = first[i]; j < first[i + 1] && all; ++j) {
            const std::int16_t v = value_of(succ[static_cast<std::size_t>(j)]);
            all = is_win(v) && v < k;
          }
          if (all) resolved.push_back(here);
        }
      }
      for (std::size_t here : resolved) values_[here] = static_cast<std::int16_t>(k % 2 ? k : -(k + 1));
      quiet = resolved.empty() ? quiet + 1 : 0;
    }
    for (std::int32_t here : order)
      if (values_[static_cast<std::size_t>(here)] == kUnknown) values_[static_cast<std::size_t>(here)] = kDraw;
  }
  solved_ = true;
}

// Turns plies into a score counted in moves. A win in 3 plies is 32767 - 2 = 32765; being mated,
// stored as -1, is -32766, and a loss in 2 plies, stored as -3, is -32765.
int ThreeManSolver::Value(int kind, int wk, int bk, int man, int wtm) const {
  const std::int16_t v = values_[Slot(kind, wtm, wk, bk, man)];
  if (v == kNone) return kSolverIllegal;
  if (v == kDraw) return 0;
  if (v > 0) return 32767 - (v + 1) / 2;
  return (-v - 1) / 2 - 32766;
}

// Mirrors the board top to bottom and swaps the colours, so the black man is looked up as a white
// one; ^ 56 turns a1 (0) into a8 (56).
int ThreeManSolver::ValueBlackStrong(int kind, int wk, int bk, int man, int wtm) const {
  return Value(kind, bk ^ 56, wk ^ 56, man ^ 56, wtm ^ 1);
}

// The result is in moves, since 32767 - v undoes the win branch of Value.
int ThreeManSolver::LongestWin(int kind) const {
  int longest = 0;
  for (int wtm = 0; wtm < 2; ++wtm)
    for (int wk = 0; wk < 64; ++wk)
      for (int bk = 0; bk < 64; ++bk)
        for (int man = 0; man < 64; ++man) {
          const int v = Value(kind, wk, bk, man, wtm);
          if (v != kSolverIllegal && v > 0) longest = std::max(longest, 32767 - v);
        }
  return longest;
}

namespace {
constexpr char kValuesMagic[8] = {'t', 'b', '3', 'v', 'a', 'l', 's', '1'};
}  // namespace

// values_ is replaced only after the magic, the count and the exact file length have matched, so a
// failed load leaves the object as it was and Solve can still run. Numbers are read in the
// machine's own byte order.
bool ThreeManSolver::Load(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char magic[8];
  std::uint64_t count = 0;
  std::vector<std::int16_t> values;
  bool ok = std::fread(magic, 1, 8, f) == 8 && std::memcmp(magic, kValuesMagic, 8) == 0 &&
            std::fread(&count, sizeof count, 1, f) == 1 && count == Slot(6, 0, 0, 0, 0);
  if (ok) {
    values.resize(count);
    ok = std::fread(values.data(), sizeof(std::int16_t), count, f) == count && std::fgetc(f) == EOF;
  }
  std::fclose(f);
  if (!ok) return false;
  values_ = std::move(values);
  solved_ = true;
  return true;
}

void ThreeManSolver::Save(const char* path) const {
  // Written aside and renamed, so that a process reading at the same time sees all of it or nothing.
  const std::string temporary = std::string(path) + "." + std::to_string(getpid());
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  // Giving up quietly is enough here, as the caller already holds the solved values.
  if (!f) return;
  const std::uint64_t count = values_.size();
  bool ok = std::fwrite(kValuesMagic, 1, 8, f) == 8 && std::fwrite(&count, sizeof count, 1, f) == 1 &&
            std::fwrite(values_.data(), sizeof(std::int16_t), count, f) == count;
  // fclose stands first so that it runs even after a failed write. Its result counts because
  // buffered data may be written only then.
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(temporary.c_str(), path) != 0) std::remove(temporary.c_str());
}

const ThreeManSolver& Solver() {
  // CTest runs every case as a process of its own: the values are solved by the first and kept in the
  // file TOLVAK_TB_SOLVER_VALUES names (the build removes it whenever a test binary is linked again).
  static ThreeManSolver* solver = [] {
    auto* s = new ThreeManSolver;
    const char* path = std::getenv("TOLVAK_TB_SOLVER_VALUES");
    if (path && *path && s->Load(path)) return s;
    s->Solve();
    if (path && *path) s->Save(path);
    return s;
  }();
  return *solver;
}

// A win in n moves is 127 - n and a loss in n is n - 126, so 32765 becomes 125 and -32765 becomes
// -125. The two counts that would land on 0, the byte of a draw, are moved: a win in 127 to -128
// and a loss in 126 to -127.
int ValueToByte(int value) {
  if (value == 0) return 0;
  if (value == 32767) return 127;
  if (value > 0) {
    const int n = 32767 - value;
    return n == 127 ? -128 : 127 - n;
  }
  const int n = value + 32766;
  return n == 126 ? -127 : n - 126;
}

std::vector<std::uint8_t> Widen(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // Undoes ValueToByte, special cases included: 125 becomes 32640 + 125 = 32765. Each score then
    // goes out as two bytes, the low one first.
    const int g = static_cast<std::int8_t>(b);
    int v;
    if (g == 0) v = 0;
    else if (g == 127) v = 32767;
    else if (g == -128) v = 32640;
    else if (g == -127) v = -32640;
    else v = g > 0 ? 32640 + g : g - 32640;
    const auto w = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    out.push_back(static_cast<std::uint8_t>(w >> 8));
  }
  return out;
}

// Rows are searched from 1, which leaves 0 free to mean not found.
int RowByName(const std::string& name) {
  for (int id = 1; id <= kTbTableCount; ++id)
    if (name == TablebaseDescriptors[id].name) return id;
  return 0;
}

// Side 0 is the table with white to move. On failure the result is empty and *error says why; on
// success *error is left alone.
std::vector<std::uint8_t> PlainThreeManTable(const std::string& name, int side, std::string* error) {
  TbInitEnumerations();
  const int id = RowByName(name);
  const char letter = name.size() == 3 ? name[1] : '?';
  const int kind = letter == 'p' ? kPawnKind : letter == 'n' ? kKnightKind : letter == 'b' ? kBishopKind
                 : letter == 'r' ? kRookKind : letter == 'q' ? kQueenKind : 0;
  if (!id || !kind) {
    *error = "not a three-man table: " + name;
    return {};
  }
  const ThreeManSolver& solver = Solver();
  const TablebaseDescriptor& row = TablebaseDescriptors[id];
  // Entries that no legal position reaches keep 127, a byte the solver's scores do not produce, as
  // its best win is 32766 and packs to 126.
  std::vector<std::uint8_t> bytes(row.entries[side], 127);
  std::vector<std::uint8_t> written(row.entries[side], 0);
  const int wtm = side == 0 ? 1 : 0;
  for (int wk = 0; wk < 64; ++wk)
    for (int bk = 0; bk < 64; ++bk)
      for (int man = 0; man < 64; ++man) {
        const int v = solver.Value(kind, wk, bk, man, wtm);
        if (v == kSolverIllegal) continue;
        TbManList white{}, black{};
        white.square[kTbSlotKing] = wk;
        white.square[kTbFirstSlot[kind]] = man;
        black.square[kTbSlotKing] = bk;
        const std::uint64_t index = row.index_function[side](white, black, kTbNoEnPassant, 0);
        if (index >= bytes.size()) {
          *error = name + ": index past the file";
          return {};
        }
        const auto b = static_cast<std::uint8_t>(ValueToByte(v));
        // Positions may share an index, and one entry holds a single byte, so later arrivals must
        // agree with the first. written tells a first visit from a repeat.
        if (written[index] && bytes[index] != b) {
          *error = name + ": two positions of one entry differ at index " + std::to_string(index);
          return {};
        }
        bytes[index] = b;
        written[index] = 1;
      }
  return bytes;
}

}  // namespace tolvak::tbtest
