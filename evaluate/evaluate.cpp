/*
 * Scores a position in centipawn-like units for the side to move. Each term adds its value, White
 * minus Black, to score_mg and score_eg in the search block; the driver at the end zeroes both,
 * runs the terms, blends the two by the piece material left and turns the sign for the mover. The
 * terms depend on order: pawn structure comes before whatever reads pawn_score, and both sides'
 * pieces fill tropism before either king reads it. Exits on lopsided material or a score far
 * outside the window skip the dearer terms. KingSafetyTable has to be built from its two vectors
 * before king safety means anything.
 */
#include "evaluate/evaluate.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>

#include "board/game_state.h"
#include "board/random.h"
#include "board/tables.h"
#include "evaluate/evaluate_helpers.h"
#include "evaluate/pawn_hash.h"
#include "evaluate/personality.h"
#include "evaluate/search_terms.h"

namespace tolvak {

using namespace evaluate_detail;

namespace {

// clang-format off
// [majors difference + 4][minors difference + 4], White minus Black.
constexpr int ImbalanceTable[9][9] = {
    {-126, -126, -126, -126, -126, -126, -126, -126,  -42},
    {-126, -126, -126, -126, -126, -126, -126,  -42,   42},
    {-126, -126, -126, -126, -126, -126,  -42,   42,   84},
    {-126, -126, -126, -126, -104,  -42,   42,   84,  126},
    {-126, -126, -126,  -88,    0,   88,  126,  126,  126},
    {-126,  -84,  -42,   42,  104,  126,  126,  126,  126},
    { -84,  -42,   42,  126,  126,  126,  126,  126,  126},
    { -42,   42,  126,  126,  126,  126,  126,  126,  126},
    {  42,  126,  126,  126,  126,  126,  126,  126,  126}};

// By the number of pawns on the board.
constexpr int BishopVsKnightBonus[17] = {0, 40, 40, 35, 30, 24, 16, 12, 10, 8, 7, 6, 5, 4, 3, 2, 1};

// Grids below: rank 8 first, files a to h.
constexpr int kMatingEdgeGrid[64] = {
    200, 180, 160, 140, 140, 160, 180, 200,
    180, 160, 140, 120, 120, 140, 160, 180,
    160, 140, 120, 100, 100, 120, 140, 160,
    140, 120, 100, 100, 100, 100, 120, 140,
    140, 120, 100, 100, 100, 100, 120, 140,
    160, 140, 120, 100, 100, 120, 140, 160,
    180, 160, 140, 120, 120, 140, 160, 180,
    200, 180, 160, 140, 140, 160, 180, 200};
// The value is 99 on the a8 and h1 corners and falls to 30 along the whole a1-h8 diagonal, so a
// lone king gains the winner most in the corners a light-squared bishop can cover.
constexpr int kBishopKnightLightGrid[64] = {
    99, 90, 80, 70, 60, 50, 40, 30,
    90, 80, 70, 60, 50, 40, 30, 40,
    80, 70, 60, 50, 40, 30, 40, 50,
    70, 60, 50, 40, 30, 40, 50, 60,
    60, 50, 40, 30, 40, 50, 60, 70,
    50, 40, 30, 40, 50, 60, 70, 80,
    40, 30, 40, 50, 60, 70, 80, 90,
    30, 40, 50, 60, 70, 80, 90, 99};
// Built-in bishop outposts for White; -1 marks the squares where a bishop can be trapped.
constexpr int kBishopOutpostGrid[64] = {
     0, 0, 0, 0, 0, 0, 0,  0,
    -1, 0, 0, 0, 0, 0, 0, -1,
     0, 0, 1, 1, 1, 1, 0,  0,
     0, 1, 3, 3, 3, 3, 1,  0,
     0, 3, 5, 5, 5, 5, 3,  0,
     0, 1, 2, 2, 2, 2, 1,  0,
     0, 0, 0, 0, 0, 0, 0,  0,
     0, 0, 0, 0, 0, 0, 0,  0};
// clang-format on

struct SquareTables {
  int mating_edge[64];
  // Eight bits are enough here because the grid peaks at 99; mating_edge reaches 200 and needs the
  // wider type.
  std::int8_t bn_light[64];
  std::int8_t bn_dark[64];
  int bishop_outpost[2][64];
};

constexpr SquareTables MakeSquareTables() {
  SquareTables t{};
  for (int s = 0; s < 64; ++s) {
    int grid = (7 - Rank(s)) * 8 + File(s);
    // Mirroring the files turns the light-corner grid into the dark-corner one: a1 reads the entry
    // of h1, 99, and h8 reads the entry of a8, also 99.
    int mirrored = (7 - Rank(s)) * 8 + (7 - File(s));
    t.mating_edge[s] = kMatingEdgeGrid[grid];
    t.bn_light[s] = static_cast<std::int8_t>(kBishopKnightLightGrid[grid]);
    t.bn_dark[s] = static_cast<std::int8_t>(kBishopKnightLightGrid[mirrored]);
    t.bishop_outpost[kWhite][s] = kBishopOutpostGrid[grid];
    // Flipping the rank with s ^ 56 gives Black the same picture from its own side, so White's
    // trap marks on a7 and h7 become a2 and h2.
    t.bishop_outpost[kBlack][s] = kBishopOutpostGrid[((7 - Rank(s ^ 56)) * 8) + File(s)];
  }
  return t;
}
constexpr SquareTables kSquareTables = MakeSquareTables();
constexpr const auto& MatingEdgeBonus = kSquareTables.mating_edge;
constexpr const auto& BishopKnightMateLight = kSquareTables.bn_light;
constexpr const auto& BishopKnightMateDark = kSquareTables.bn_dark;
constexpr const auto& BishopOutpost = kSquareTables.bishop_outpost;

// Indexed by SkillLevel / 10, so level 0 burns 40000 rounds and levels 90 to 99 none; level 100
// must not index it, as it would run past the end.
constexpr int SkillDelayRounds[10] = {40000, 20000, 10000, 4000, 2000, 800, 400, 200, 100, 0};
// [bishop on a dark square][colour]: the file whose promotion square the bishop covers.
constexpr int RightBishopFile[2][2] = {{7, 0}, {0, 7}};

// Burns time in proportion to rounds and has no effect on the score. The words are loaded from
// shared storage and stored back so that the multiplications have a visible result and can't be
// dropped as dead code.
void SkillDelay(int rounds) {
  std::uint64_t w[10];
  for (int i = 0; i < 10; ++i) w[i] = RelaxedLoad(SkillDelayWords[i]);
  for (int r = 0; r < rounds; ++r)
    for (int i = 0; i < 10; ++i) w[i] = w[i] * w[(i + 1) % 10] + 1;
  for (int i = 0; i < 10; ++i) RelaxedStore(SkillDelayWords[i], w[i]);
}

// Reduced strength: scale toward zero and add a blur from White's point of view.
inline int SkillBlur(int score) {
  if (SkillLevel >= 100) return score;
  std::uint64_t r = Random32();
  // The product shifted by 32 spreads the random number evenly below 10000 - 100 * SkillLevel, and
  // the division brings it to centipawn size. At level 50 the blur is 0 to 49, so a score of 80
  // becomes 40 to 89. The 64-bit product is needed, as it passes 32 bits.
  int blur = static_cast<int>(((r * static_cast<std::uint64_t>(10000 - 100 * SkillLevel)) >> 32) / 100);
  return score * SkillLevel / 100 + blur;
}

// Also true for an empty set, so a caller that means "has rook pawns and no others" must test for
// pawns first.
bool PawnsOnlyOnRookFiles(Bitboard pawns) { return (pawns & ~FilesAandHMask) == 0; }

// The driver's numbers.
// Material this far outside the window returns the material alone.
constexpr int kLazyMargin = 320;
// A side attacks the enemy king (tropism and king safety count) with a queen and more than this much
// piece material, or with two rooks and more than the second.
constexpr int kDangerWithQueen = 13;
constexpr int kDangerWithRooks = 15;
// Below this much piece material on both sides the drawish-material tests run.
constexpr int kDrawishMaterial = 13;
// Piece material of both sides at which the blend is all middlegame.
constexpr int kPhaseFull = 62;
// The piece terms are skipped when the interim score is this far (plus the phase) outside the window.
constexpr int kPieceWindow = 125;
// Past this many half-moves without a capture or pawn move the score fades toward the draw score,
// reaching it at the hundredth.
constexpr int kFiftyMoveFadeStart = 80;
constexpr int kFiftyMoveFadeSpan = 20;

// Tropism distance of a slider on s: 1 when it reaches a square beside the enemy king with the men of
// see_through lifted, else the king distance.
template <int kind>
inline int SliderTropismDistance(int s, int enemy_king, Bitboard occupied, Bitboard see_through) {
  const Bitboard around = KingAttacks[enemy_king];
  if constexpr (kind == kBishop) {
    // The ray test needs no occupancy and rejects most far-off squares before the attack lookup is
    // made.
    if ((BishopRays[s] & around) && (BishopAttacks(s, occupied & ~see_through) & around)) return 1;
  } else {
    if ((RookRays[s] & around) && (RookAttacks(s, occupied & ~see_through) & around)) return 1;
  }
  return KingDistance(s, enemy_king);
}

}  // namespace

// ---------------------------------------------------------------- material and mating drive

void EvaluateMaterial(SearchBlock* block, int wtm) {
  const Position& p = block->pos;
  // Having the move is worth a bonus to whichever side has it, hence the sign by wtm although the
  // score itself is White minus Black.
  int mg = p.material + (wtm ? WtmBonus[0] : -WtmBonus[0]);
  int eg = p.material + (wtm ? WtmBonus[1] : -WtmBonus[1]);
  int majors = p.majors[kWhite] - p.majors[kBlack] + 4;
  int minors = p.minors[kWhite] - p.minors[kBlack] + 4;
  // Differences beyond four either way are held to the edge of the 9 by 9 table; extra queens from
  // promotion could otherwise index outside it.
  majors = majors < 0 ? 0 : majors > 8 ? 8 : majors;
  minors = minors < 0 ? 0 : minors > 8 ? 8 : minors;
  // With majors +1 and minors -2 the lookup is [5][2], which gives -42; equal counts give [4][4],
  // the table's single zero.
  int m = ImbalanceTable[majors][minors];
  mg += m;
  eg += m;
  if (p.piece_count[kWhite][kBishop] > 1) {
    mg += 38;
    eg += 56;
  }
  if (p.piece_count[kBlack][kBishop] > 1) {
    mg -= 38;
    eg -= 56;
  }
  Bitboard pawns = Pawns(p, kWhite) | Pawns(p, kBlack);
  // A zero imbalance means equal majors and equal minors, so testing White's counts alone also
  // proves that Black has no major and exactly one minor. Pawns must stand on both wings, where
  // the bishop's reach counts.
  if (m == 0 && p.majors[kWhite] == 0 && p.minors[kWhite] == 1 && (pawns & FilesAtoCMask) &&
      (pawns & FilesFtoHMask)) {
    // The count covers both colours, up to the 16 the table allows for: with four pawns a bishop
    // facing a knight gains 30. If both sides have a bishop the two adjustments cancel.
    int b = BishopVsKnightBonus[p.piece_count[kWhite][kPawn] + p.piece_count[kBlack][kPawn]];
    if (p.piece_count[kWhite][kBishop]) {
      mg += b;
      eg += b;
    }
    if (p.piece_count[kBlack][kBishop]) {
      mg -= b;
      eg -= b;
    }
  }
  block->score_mg += mg;
  block->score_eg += eg;
}

// Rewards driving the bare or weaker king where it can be mated. It adds to the score rather than
// replacing it, so material still dominates, and the same value goes into both halves because the
// driver's pawnless exit reads score_eg without blending.
void EvaluateMate(SearchBlock* block, int winner) {
  const Position& p = block->pos;
  int loser = winner ^ 1;
  int loser_king = p.king_square[loser];
  int v;
  // Bishop and knight can force mate only in a corner of the bishop's colour, so this ending needs
  // its own table instead of the plain edge one.
  if (p.piece_count[loser][0] == 0 && p.minors[winner] == 2 && p.piece_count[winner][kBishop] == 1) {
    int bishop = LeastSignificantBit(p.piece_boards[winner][kBishop]);
    v = SquareColor[bishop] ? BishopKnightMateDark[loser_king] : BishopKnightMateLight[loser_king];
  } else {
    int d = KingDistance(p.king_square[kWhite], p.king_square[kBlack]);
    // The kings' distance is measured against 3: closer than that adds to the bonus, farther takes
    // away, which brings the winner's king up to help.
    v = MatingEdgeBonus[loser_king] - KingKingTropism * (d - 3);
  }
  block->score_mg += v * ColourSign[winner];
  block->score_eg += v * ColourSign[winner];
}

// Returns 0 for known drawish material, and 1 when no rule here applies, which doesn't promise a
// win. Element 0 of piece_count is piece material, pawns left out.
int SideCanStillWin(SearchBlock* block, int side, int other) {
  const Position& p = block->pos;
  const std::uint8_t* s = p.piece_count[side];
  const std::uint8_t* o = p.piece_count[other];
  // Two minors against one, without pawns, count as drawn, except two bishops against a knight,
  // which falls through to the later tests.
  if (s[kPawn] == 0 && s[0] == 6 && o[0] == 3 && (s[kKnight] || o[kKnight] == 0)) return 0;
  // Two knights can't force mate against a bare king.
  if (s[kPawn] == 0 && s[0] == 6 && s[kBishop] == 0 && o[0] == 0 && o[kPawn] == 0) return 0;
  if (s[kPawn] == 1 && o[kPawn] == 0 && ((s[0] == 5 && o[0] == 5) || (s[0] == 9 && o[0] == 9))) {
    int pawn = LeastSignificantBit(Pawns(p, side));
    int defender = p.king_square[other];
    int attacker = p.king_square[side];
    // Ahead means strictly nearer promotion and at most one file away. With a white pawn on e5, a
    // black king on e7 qualifies and one on e5's own rank doesn't.
    bool defender_ahead = std::abs(File(defender) - File(pawn)) <= 1 &&
                          (side ? Rank(defender) > Rank(pawn) : Rank(defender) < Rank(pawn));
    bool attacker_off = std::abs(File(attacker) - File(pawn)) > 1 ||
                        (side ? Rank(attacker) < Rank(pawn) : Rank(attacker) > Rank(pawn));
    if (defender_ahead || attacker_off) return 0;
  }
  return 1;
}

// Tells whether a side whose pawns all stand on the a and h files can make progress. The caller
// must ensure at least one such pawn and none elsewhere, as the race below picks its pawn from the
// chosen rook file.
int SideCanWinRookPawns(SearchBlock* block, int side, int wtm, int other) {
  const Position& p = block->pos;
  if (p.piece_count[side][kKnight]) return 1;
  if (p.piece_count[side][kBishop]) {
    if (p.piece_count[other][0]) return 1;
    int bishop = LeastSignificantBit(p.piece_boards[side][kBishop]);
    // White's dark-squared bishop covers h8, so file 7 is right for it; Black's covers a1, so file
    // 0. A bishop of the wrong colour proves nothing and the king race decides.
    int file = RightBishopFile[SquareColor[bishop]][side];
    if (Pawns(p, side) & FileMask[file]) return 1;
  }
  Bitboard pawns = Pawns(p, side);
  if ((pawns & FileMask[0]) && (pawns & FileMask[7])) return 1;
  int file = (pawns & FileMask[0]) ? 0 : 7;
  int corner = SquareOf(file, side ? 7 : 0);
  // Each distance is shortened by one for the side on move, so all three are compared as if the
  // other side were about to play.
  int d_def = KingDistance(p.king_square[other], corner) - (wtm == other ? 1 : 0);
  // A defender in or next to the corner can't be driven out, so this comes before any attacking
  // distance is looked at.
  if (d_def <= 1) return 0;
  int d_att = KingDistance(p.king_square[side], corner) - (wtm == side ? 1 : 0);
  int pawn = MostAdvanced(pawns & FileMask[file], side);
  int d_p = std::abs(Rank(corner) - Rank(pawn)) - (wtm == side ? 1 : 0);
  if (d_def > d_att) return 1;
  // White to move with a pawn on a5 and the black king on f8: the pawn needs 3 - 1 = 2, the king
  // 5, and 2 < 4 means the pawn gets through.
  if (d_p < d_def - 1) return 1;
  return 0;
}

// ---------------------------------------------------------------- pieces

namespace {

// Outpost value of a minor on s with table value o.
inline int OutpostBonus(const Position& p, int c, int s, int o) {
  const int e = c ^ 1;
  // An enemy pawn that could still come to attack the square makes it no outpost, whatever the
  // table says.
  if (Pawns(p, e) & PawnAttackSpan[e][s]) return 0;
  // The squares an enemy pawn on s would attack are exactly those from which a friendly pawn
  // guards s, hence the enemy's index on PawnAttacks.
  if (!(PawnAttacks[e][s] & Pawns(p, c))) return o;
  int bonus = o + o / 2;
  const Bitboard same_colour = SquareColor[s] ? DarkSquaresMask : ~DarkSquaresMask;
  // With no enemy knight and no bishop of this square's colour, no minor can trade the piece off.
  // A table value of 5 gives 5 unsupported, 7 supported and 12 in this case.
  if (p.piece_count[e][kKnight] == 0 && !(p.piece_boards[e][kBishop] & same_colour)) bonus += o;
  return bonus;
}

}  // namespace

void EvaluateKnights(SearchBlock* block, int c) {
  const Position& p = block->pos;
  const int e = c ^ 1;
  const int enemy_king = p.king_square[e];
  int mg = 0, eg = 0;
  for (Bitboard b = p.piece_boards[c][kKnight]; b; b &= b - 1) {
    const int s = LeastSignificantBit(b);
    mg += KnightSquareTable[0][c][s];
    eg += KnightSquareTable[1][c][s];
    if (int o = KnightOutpost[c][s]) {
      int bonus = OutpostBonus(p, c, s, o);
      mg += bonus;
      eg += bonus;
    }
    const Bitboard key = KnightAttacks[s] & ~p.piece_boards[c][0];
    int value;
    // The mobility value depends on the target set alone, so a cached entry serves either colour
    // whenever the key matches. Key and score must be written together.
    if (key == block->knight_mobility_key[s]) {
      value = block->knight_mobility_score[s];
    } else {
      value = -16;
      for (int k = 0; k < 4; ++k) value += PopCount(key & MobilityRings[k]) * KnightMobilityWeights[k];
      block->knight_mobility_key[s] = key;
      block->knight_mobility_score[s] = value;
    }
    mg += value;
    eg += value;
    // Tropism is stored under the attacker's colour; EvaluateKings reads it through the defender's
    // opponent.
    if (block->dangerous[c]) block->tropism[c] += KnightKingTropism[KingDistance(s, enemy_king)];
  }
  block->score_mg += mg * ColourSign[c];
  block->score_eg += eg * ColourSign[c];
}

void EvaluateBishops(SearchBlock* block, int c) {
  const Position& p = block->pos;
  const int e = c ^ 1;
  const int enemy_king = p.king_square[e];
  const Bitboard occupied = Occupied(p);
  // Pawns of either colour count: a bishop's long range matters when there is play on both wings.
  const bool wing_pawns = (block->all_pawns & FilesFtoHMask) && (block->all_pawns & FilesAtoCMask);
  int mg = 0, eg = 0;
  for (Bitboard b = p.piece_boards[c][kBishop]; b; b &= b - 1) {
    const int s = LeastSignificantBit(b);
    mg += BishopSquareTable[0][c][s];
    eg += BishopSquareTable[1][c][s];
    const int t = BishopOutpost[c][s];
    if (t > 0) {
      int bonus = OutpostBonus(p, c, s, t);
      mg += bonus;
      eg += bonus;
    } else if (t < 0) {
      const Bitboard enemy_pawns = Pawns(p, e);
      // A bishop on a7 is shut in by an enemy pawn on b6, and one on h7 by a pawn on g6;
      // RelativeSquare turns these to a2/b3 and h2/g3 for Black. The negative grid value is only a
      // marker, the cost is BishopTrapped.
      if ((s == RelativeSquare[c][48] && (enemy_pawns & SetMask[RelativeSquare[c][41]])) ||
          (s == RelativeSquare[c][55] && (enemy_pawns & SetMask[RelativeSquare[c][46]]))) {
        mg -= BishopTrapped;
        eg -= BishopTrapped;
      }
    }
    const int mobility = BishopMobilityOf(s, occupied);
    mg += mobility;
    eg += mobility;
    if (wing_pawns) {
      mg += BishopWithWingPawns[0];
      eg += BishopWithWingPawns[1];
    }
    if (block->dangerous[c])
      block->tropism[c] +=
          BishopKingTropism[SliderTropismDistance<kBishop>(s, enemy_king, occupied, p.piece_boards[c][kQueen])];
  }
  block->score_mg += mg * ColourSign[c];
  block->score_eg += eg * ColourSign[c];
}

void EvaluateRooks(SearchBlock* block, int c) {
  const Position& p = block->pos;
  const int e = c ^ 1;
  const int king = p.king_square[c];
  const int enemy_king = p.king_square[e];
  const Bitboard occupied = Occupied(p);
  int mg = 0, eg = 0;
  for (Bitboard b = p.piece_boards[c][kRook]; b; b &= b - 1) {
    const int s = LeastSignificantBit(b);
    const int f = File(s);
    const int r = RelativeRank[c][Rank(s)];
    if (!(Pawns(p, c) & FileMask[f])) {
      if (!(Pawns(p, e) & FileMask[f])) {
        mg += RookOpenFile[0];
        eg += RookOpenFile[1];
      } else {
        mg += RookHalfOpenFile[0];
        eg += RookHalfOpenFile[1];
      }
    }
    if (r == 6) {
      mg += RookOn7th[0];
      eg += RookOn7th[1];
    } else if (r == 0 && Rank(king) == Rank(s)) {
      const int kf = File(king);
      // A king on g1 with its rook on h1 pays, while a rook on f1 beside the same king doesn't:
      // only a rook between the king and the near edge is shut in.
      if ((kf >= 5 && f > kf) || (kf <= 2 && f < kf)) {
        mg -= RookTrapped;
        eg -= RookTrapped;
      }
    }
    const int mobility = RookMobilityOf(s, occupied);
    mg += mobility;
    eg += mobility;
    if (block->dangerous[c]) {
      // Own rooks and queens are lifted from the board, so doubled pieces on a line both count as
      // bearing on the king.
      const Bitboard see_through = p.piece_boards[c][kRook] | p.piece_boards[c][kQueen];
      block->tropism[c] += RookKingTropism[SliderTropismDistance<kRook>(s, enemy_king, occupied, see_through)];
    }
  }
  block->score_mg += mg * ColourSign[c];
  block->score_eg += eg * ColourSign[c];
}

void EvaluateQueens(SearchBlock* block, int c) {
  const Position& p = block->pos;
  const int enemy_king = p.king_square[c ^ 1];
  int mg = 0, eg = 0;
  for (Bitboard b = p.piece_boards[c][kQueen]; b; b &= b - 1) {
    const int s = LeastSignificantBit(b);
    mg += QueenSquareTable[0][c][s];
    eg += QueenSquareTable[1][c][s];
    if (block->dangerous[c]) {
      const int fd = std::abs(File(s) - File(enemy_king));
      const int rd = std::abs(Rank(s) - Rank(enemy_king));
      block->tropism[c] += QueenKingTropism[fd > rd ? fd : rd];
      // Closeness counts a second time outside the tropism sum, and it may be negative: seven
      // files and seven ranks away gives 8 - 14 = -6.
      mg += 8 - fd - rd;
      eg += 8 - fd - rd;
    }
  }
  block->score_mg += mg * ColourSign[c];
  block->score_eg += eg * ColourSign[c];
}

void EvaluateKings(SearchBlock* block, int ply, int c) {
  const Position& p = block->pos;
  const int e = c ^ 1;
  const int k = p.king_square[c];
  const Bitboard pawns = block->all_pawns;
  int mg = 0, eg = 0;
  if (pawns) {
    // Picks the king's endgame table by where the pawns are, since the king belongs near them.
    // With pawns non-empty at least one flag is set, so the last branch means queenside pawns
    // only.
    const bool kside = (pawns & FilesEtoHMask) != 0;
    const bool qside = (pawns & FilesAtoDMask) != 0;
    if (kside && qside)
      eg += KingSquareTable[c][k];
    else if (kside)
      eg += KingSquareTableKside[c][k];
    else
      eg += KingSquareTableQside[c][k];
  }
  if (block->dangerous[e]) {
    if (TrojanCheck && c == RootWhiteToMove && File(k) >= 4 && !(pawns & FileMask[7]) &&
        p.piece_count[e][kRook] && p.piece_count[e][kQueen])
      mg -= KingSafetyTrojanHorse;
    const std::uint8_t(&shelter)[4][2] = block->pawn_score.shelter;
    const int fh = shelter[0][c], df = shelter[1][c], ce = shelter[2][c], ac = shelter[3][c];
    // Castling state: 3 means both sides are open, 1 kingside only, 2 queenside only; other values
    // judge the king by the file it stands on.
    const int v = block->position_state[ply].castle[c];
    int j;
    if (v == 3 || v == 1 || v == 2) {
      if (v == 3)
        j = std::min(fh, std::min(df, ac));
      else if (v == 1)
        j = std::min(fh, df);
      else
        j = std::min(ac, df);
      // A king that may still castle gets the lowest index among the shelters within its reach,
      // but never below 3, so staying in the centre isn't rated like having reached the shelter.
      // Values of 1 and 6 give 1, raised to 3.
      if (j < 3) j = 3;
    } else {
      const int kf = File(k);
      j = kf >= 5 ? fh : kf == 4 ? df : kf == 3 ? ce : ac;
    }
    // The sum from the enemy's pieces must lie in 0 to 15 to index the table, and the clamped
    // value is written back to the block.
    int t = block->tropism[e];
    t = t < 0 ? 0 : t > 15 ? 15 : t;
    block->tropism[e] = t;
    mg -= KingSafetyTable[j < 15 ? j : 15][t];
  }
  block->score_mg += mg * ColourSign[c];
  block->score_eg += eg * ColourSign[c];
}

void EvaluateDevelopment(SearchBlock* block, int ply, int c) {
  const Position& p = block->pos;
  const auto& rel = RelativeSquare[c];
  const Bitboard pawns = Pawns(p, c);
  const Bitboard minors = p.piece_boards[c][kKnight] | p.piece_boards[c][kBishop];
  int x = 0;
  // Seen from White: pawns on d4 and c2, none on e4, and a minor on c3 that blocks the c-pawn's
  // advance.
  if (!(pawns & SetMask[rel[28]]) && (pawns & SetMask[rel[27]]) && (pawns & SetMask[rel[10]]) &&
      (minors & SetMask[rel[18]]))
    x = -DevelopmentThematic;
  // Compares with the root so that only what happened to castling within the searched line is
  // judged; a king that couldn't castle at the root pays nothing here.
  const int root = block->position_state[1].castle[c];
  if (root > 0) {
    const int weight = p.piece_count[c ^ 1][kQueen] ? 3 : 1;
    // Unchanged rights cost the not-castled penalty, rights gone to zero the full losing penalty,
    // part of them gone half of it; a negative state costs nothing. An enemy queen triples each.
    const int v = block->position_state[ply].castle[c];
    if (v == root)
      x -= DevelopmentNotCastled * weight;
    else if (v == 0)
      x -= DevelopmentLosingCastle * weight;
    else if (v > 0)
      x -= (DevelopmentLosingCastle * weight) / 2;
  }
  const Bitboard knights = p.piece_boards[c][kKnight];
  const Bitboard rooks = p.piece_boards[c][kRook];
  if ((knights & SetMask[rel[1]]) && (rooks & SetMask[rel[0]])) x -= 12;
  if ((knights & SetMask[rel[6]]) && (rooks & SetMask[rel[7]])) x -= 12;
  block->score_mg += x * ColourSign[c];
}

// Derives each entry from the pawn shield and tropism vectors, so it has to run again whenever
// either changes.
void BuildKingSafetyTable() {
  // The rows accept values up to 99999, whose products pass 32 bits: work in 64 and hold each entry to
  // the size of one term.
  constexpr std::int64_t kLimit = 99999;
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j) {
      const std::int64_t shield = KingSafetyPawnShield[i] + std::int64_t{100};
      const std::int64_t tropism = KingSafetyTropismVector[j] + std::int64_t{100};
      // Both vectors at 0 give 100 * 180 - 18000 = 0. Both at 50 give 150 * 150 / 100 = 225, then
      // 40500 - 18000 over 100 = 225, so the two dangers multiply rather than just add.
      const std::int64_t v = (((shield * tropism) / 100) * 180 - 18000) / 100;
      KingSafetyTable[i][j] = static_cast<int>(std::clamp(v, -kLimit, kLimit));
    }
}

// Endings with bishops of opposite colours are drawish.
int OppositeBishopScale(const Position& p, int score) {
  const int white_units = p.piece_count[kWhite][0], black_units = p.piece_count[kBlack][0];
  // The bishop counts are tested before the square colours, since taking the lowest bit of an
  // empty board has no meaning. Eight units leave room for a bishop and a rook.
  if (white_units > 8 || black_units > 8 || p.piece_count[kWhite][kBishop] != 1 ||
      p.piece_count[kBlack][kBishop] != 1 ||
      SquareColor[LeastSignificantBit(p.piece_boards[kWhite][kBishop])] ==
          SquareColor[LeastSignificantBit(p.piece_boards[kBlack][kBishop])])
    return score;
  if (white_units == 3 && black_units == 3) {
    const int pw = p.piece_count[kWhite][kPawn], pb = p.piece_count[kBlack][kPawn];
    // Bishops alone with five pawns against four halve the score; five against three keep three
    // quarters of it.
    if ((pw < 4 && pb < 4) || std::abs(pw - pb) < 2) return score / 2;
    return score * 3 / 4;
  }
  return white_units == black_units ? score * 3 / 4 : score;
}

// ---------------------------------------------------------------- the driver

// Flattened: the terms are inlined into the one driver that runs them at every node.
[[gnu::flatten]] int EvaluatePosition(SearchBlock* block, int ply, int wtm, int alpha, int beta) {
  const Position& p = block->pos;
  const int lazy = wtm ? p.material : -p.material;
  // Leaves before any block field is written, so score_mg, score_eg and the tropism sums may still
  // hold an earlier position's values after this return.
  if (alpha > lazy + kLazyMargin || beta < lazy - kLazyMargin) return lazy;

  // Black comes first because colours index as Black 0, White 1.
  const int units[2] = {p.piece_count[kBlack][0], p.piece_count[kWhite][0]};
  for (int c = 0; c < 2; ++c)
    block->dangerous[c] = (p.piece_count[c][kQueen] && units[c] > kDangerWithQueen) ||
                          (p.piece_count[c][kRook] > 1 && units[c] > kDangerWithRooks);
  block->counters.evaluations++;
  block->score_mg = 0;
  block->score_eg = 0;

  EvaluateMaterial(block, wtm);
  if (SkillLevel < 100) SkillDelay(SkillDelayRounds[SkillLevel / 10]);

  // Can-win flags of drawish material.
  int can_win[2] = {1, 1};
  const Bitboard pawns[2] = {Pawns(p, kBlack), Pawns(p, kWhite)};
  if (units[kWhite] < kDrawishMaterial && units[kBlack] < kDrawishMaterial) {
    // Pure pawn endings where both sides have a pawn off the rook files skip all these tests.
    bool decided = units[kWhite] == 0 && units[kBlack] == 0 && (pawns[kWhite] & ~FilesAandHMask) &&
                   (pawns[kBlack] & ~FilesAandHMask);
    if (!decided) {
      const int majors = p.majors[kWhite] - p.majors[kBlack];
      const int minors = p.minors[kWhite] - p.minors[kBlack];
      // A rook-for-minor imbalance: a side without pawns can't win. If one side does have pawns,
      // the loop below still looks at it; flags are only ever cleared, not set again.
      if ((majors == 1 && minors == -1) || (majors == -1 && minors == 1)) {
        for (int c = 0; c < 2; ++c)
          if (!pawns[c]) can_win[c] = 0;
        decided = !pawns[kWhite] && !pawns[kBlack];
      }
    }
    if (!decided) {
      for (int c = kWhite; c >= kBlack; --c) {
        const int o = c ^ 1;
        // Without pawns, a lead of three units or less isn't enough while the defending king
        // stands on the inner squares: rook and bishop against rook, 8 to 5, is such a case.
        if (!pawns[c]) {
          if (units[c] <= 3 || (units[c] - units[o] <= 3 && (InnerSquaresMask & SetMask[p.king_square[o]])) ||
              !SideCanStillWin(block, c, o))
            can_win[c] = 0;
        } else if (PawnsOnlyOnRookFiles(pawns[c]) && units[c] <= 3 && !SideCanWinRookPawns(block, c, wtm, o)) {
          can_win[c] = 0;
        }
      }
    }
  }

  // Must be set before the bishop and king terms, which read it from the block.
  block->all_pawns = pawns[kWhite] | pawns[kBlack];
  const int draw = DrawScore[kWhite];
  if (block->all_pawns) {
    // Runs ahead of its readers: passed_files is used just below and the shelter values in
    // EvaluateKings.
    EvaluatePawnStructure(block);
    for (int c = 0; c < 2; ++c)
      if (block->pawn_score.passed_files[c]) EvaluatePassedPawns(block, c);
    if ((units[kWhite] == 0 && block->pawn_score.passed_files[kBlack]) ||
        (units[kBlack] == 0 && block->pawn_score.passed_files[kWhite]))
      EvaluatePassedPawnRaces(block, wtm);
  } else if (units[kWhite] > 3 || units[kBlack] > 3) {
    // Pawnless endings with mating material: drive the king to the edge; no blend, no piece terms.
    if (p.material > 0)
      EvaluateMate(block, kWhite);
    else if (p.material < 0)
      EvaluateMate(block, kBlack);
    // The sign tells who is ahead, and the score is quartered only if that side can't win; a draw
    // score is the dividing line, not zero.
    int s = block->score_eg;
    if (s > draw && !can_win[kWhite]) s = s / 4;
    if (s < draw && !can_win[kBlack]) s = s / 4;
    s = SkillBlur(s);
    return wtm ? s : -s;
  }

  EvaluateDevelopment(block, ply, kBlack);
  EvaluateDevelopment(block, ply, kWhite);

  // Capped because promotions can lift the piece material above the full count. At 31 units a
  // middlegame 40 and an endgame 80 blend to 60.
  const int phase = std::min(units[kWhite] + units[kBlack], kPhaseFull);
  int interim = (block->score_mg * phase + block->score_eg * (kPhaseFull - phase)) / kPhaseFull;
  if (!wtm) interim = -interim;
  // The margin grows with the phase, from 125 up to 187, as pieces can swing the score more when
  // many are left. Alpha and beta belong to the mover, which is why interim was turned first.
  if (alpha < interim + kPieceWindow + phase && beta > interim - kPieceWindow - phase) {
    // The piece terms only add to these sums, so leftovers from the previous evaluation would
    // inflate the king danger.
    block->tropism[kBlack] = block->tropism[kWhite] = 0;
    for (int c = kBlack; c <= kWhite; ++c) {
      EvaluateKnights(block, c);
      EvaluateBishops(block, c);
      EvaluateRooks(block, c);
      EvaluateQueens(block, c);
    }
    // Each king reads the other side's tropism, so neither may be scored until both colours'
    // pieces are done.
    EvaluateKings(block, ply, kBlack);
    EvaluateKings(block, ply, kWhite);
  }
  int score = (block->score_mg * phase + block->score_eg * (kPhaseFull - phase)) / kPhaseFull;

  score = OppositeBishopScale(p, score);

  if (!can_win[kWhite] && !can_win[kBlack]) {
    // With neither side able to win, any score shrinks to a quarter; with one such side only a
    // score in its favour does, so 120 for White becomes 30 while -120 stays.
    if (score != draw) score = score / 4;
  } else if (!can_win[kWhite]) {
    if (score > draw) score = score / 4;
  } else if (!can_win[kBlack]) {
    if (score < draw) score = score / 4;
  }

  // At 81 half-moves the factor is 20/20 and at 90 it is 11/20, so a score of 200 becomes 110 plus
  // the draw score.
  const int fifty = block->position_state[ply].rule_50_moves;
  if (fifty > kFiftyMoveFadeStart)
    score = score * (kFiftyMoveFadeStart + kFiftyMoveFadeSpan + 1 - fifty) / kFiftyMoveFadeSpan + draw;

  // Blurred while still White's score; blurring after the turn would favour whichever side is to
  // move.
  score = SkillBlur(score);
  return wtm ? score : -score;
}

}  // namespace tolvak
