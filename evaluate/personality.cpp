/*
 * Gives the engine's tunable search and evaluation numbers a term number, so that they can be
 * listed, saved, changed and put back to their startup values. Sparse rows are spread at compile
 * time into a table indexed by term number, whose entries point at the live variables, so a store
 * through the table changes the variable itself. A change is parsed and checked in a local buffer,
 * copied only when all of it is accepted, and followed by a refresh of the data derived from it.
 * The startup values are copied during static initialisation, which has to come before any change
 * to a term.
 */
#include "evaluate/personality.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/command_number.h"
#include "board/game_state.h"
#include "board/output.h"
#include "evaluate/evaluate.h"
#include "evaluate/search_terms.h"
#include "platform/startup_values.h"

namespace tolvak {

namespace {

// One entry of the sparse list that BuildTable spreads out; a new term needs only a row here, with
// a number no other row uses, since a later row would silently replace an earlier one.
struct Row {
  int number;
  const char* name;
  // Chooses the layout in PersonalityList: 1 is a single value, 2 a middlegame/endgame pair, 9 a
  // Black/White pair, and 3 to 8 print a title line with the values below it. Headings carry 0 but
  // are recognised by their null value pointer.
  int type;
  // Length of the flat run starting at value; 0 beside a non-null pointer means exactly one value.
  // Term 31 covers its 2 x 2 x 64 table as 256. Listing, saving, the startup copy and
  // PersonalitySet all rely on it, so a count above the real extent would read and write past the
  // array.
  int count;
  // First element of the live variable, not owned. Null marks a section heading, which has nothing
  // to save or set.
  int* value;
};

// clang-format off
constexpr Row kRows[] = {
    {0, "search options", 0, 0, nullptr},
    {1, "check extension", 1, 0, &CheckExtension},
    {2, "null-move reduction", 1, 0, &NullMoveReduction},
    {3, "LMR min distance to frontier", 1, 0, &LmrMinDistance},
    {4, "LMR min reduction", 1, 0, &LmrMinReduction},
    {5, "LMR max reduction", 1, 0, &LmrMaxReduction},
    {6, "prune depth", 1, 0, &PruneDepth},
    {7, "prune margin", 8, 8, PruneMargin},
    {10, "raw piece values", 0, 0, nullptr},
    {11, "pawn value", 9, 2, PieceValues[kPawn]},
    {12, "knight value", 9, 2, PieceValues[kKnight]},
    {13, "bishop value", 9, 2, PieceValues[kBishop]},
    {14, "rook value", 9, 2, PieceValues[kRook]},
    {15, "queen value", 9, 2, PieceValues[kQueen]},
    {20, "miscellaneous scoring values", 0, 0, nullptr},
    {21, "bad trade bonus/penalty", 1, 0, &BadTradeBonus},
    {22, "wtm bonus", 2, 2, WtmBonus},
    {23, "draw score", 1, 0, &AbsoluteDrawScore},
    {24, "skill level setting", 1, 0, &SkillLevel},
    {30, "pawn evaluation", 0, 0, nullptr},
    {31, "pawn piece/square table (white)", 3, 256, &PawnSquareTable[0][0][0]},
    {32, "connected passed pawn [rank]", 2, 2, ConnectedPassedPawn},
    {33, "passed pawn [rank]", 6, 32, &PassedPawnValue[0][0][0]},
    {34, "blockading a passed pawn [rank]", 6, 32, &PassedPawnBlockade[0][0][0]},
    {35, "pawn duo", 2, 2, PawnDuo},
    {36, "pawn isolated", 2, 2, PawnIsolated},
    {37, "pawn weak", 2, 2, PawnWeak},
    {38, "pawn can promote", 1, 0, &PawnCanPromote},
    {39, "outside passed pawn", 2, 2, OutsidePassedPawn},
    {40, "hidden passed pawn", 2, 2, HiddenPassedPawn},
    {41, "doubled pawn", 2, 2, PawnDoubled},
    {50, "knight scoring", 0, 0, nullptr},
    {51, "knight piece/square table (white)", 3, 256, &KnightSquareTable[0][0][0]},
    {52, "knight outpost [square]", 4, 128, &KnightOutpost[0][0]},
    {53, "knight king tropism [distance]", 8, 8, KnightKingTropism},
    {54, "knight mobility", 8, 4, KnightMobilityWeights},
    {60, "bishop scoring", 0, 0, nullptr},
    {61, "bishop pair", 2, 2, BishopPair},
    {62, "bishop piece/square table (white)", 3, 256, &BishopSquareTable[0][0][0]},
    {63, "bishop king tropism [distance]", 8, 8, BishopKingTropism},
    {64, "bishop mobility/square table", 8, 4, BishopMobilityTerm},
    {65, "bishop with wing pawns", 2, 2, BishopWithWingPawns},
    {66, "bishop trapped", 1, 0, &BishopTrapped},
    {70, "rook scoring", 0, 0, nullptr},
    {71, "rook open file", 2, 2, RookOpenFile},
    {72, "rook king tropism [distance]", 8, 8, RookKingTropism},
    {73, "rook mobility/square table", 8, 4, RookMobilityTerm},
    {74, "rook half open file", 2, 2, RookHalfOpenFile},
    {75, "rook on 7th", 2, 2, RookOn7th},
    {76, "rook behind passed pawn", 2, 2, RookBehindPassedPawn},
    {77, "rook trapped", 1, 0, &RookTrapped},
    {80, "queen scoring", 0, 0, nullptr},
    {81, "queen piece/square table (white)", 3, 256, &QueenSquareTable[0][0][0]},
    {82, "queen king tropism [distance]", 8, 8, QueenKingTropism},
    {90, "king scoring", 0, 0, nullptr},
    {91, "king piece/square normal", 4, 128, &KingSquareTable[0][0]},
    {92, "king piece/square kside pawns", 4, 128, &KingSquareTableKside[0][0]},
    {93, "king piece/square qside pawns", 4, 128, &KingSquareTableQside[0][0]},
    {94, "king safety pawn-shield vector", 8, 16, KingSafetyPawnShield},
    {95, "king safety tropism vector", 8, 16, KingSafetyTropismVector},
    {96, "king safe open file [file]", 8, 8, KingSafeOpenFile},
    {97, "king safe half-open file [file]", 8, 8, KingSafeHalfOpenFile},
    {98, "king king tropism (endgame)", 1, 0, &KingKingTropism},
    {99, "king safety trojan horse threat", 1, 0, &KingSafetyTrojanHorse},
    {110, "development scoring", 0, 0, nullptr},
    {111, "development thematic", 1, 0, &DevelopmentThematic},
    {112, "development losing castle rights", 1, 0, &DevelopmentLosingCastle},
    {113, "development not castled", 1, 0, &DevelopmentNotCastled},
};
// clang-format on

struct Table {
  PersonalityTerm rows[kPersonalityRows];
};

// Places each row at the index given by its number. Numbers without a row, such as 8 and 9, stay
// zeroed, and the empty name together with the null pointer is how the other functions recognise
// them. Names are padded with spaces to one width so that the listed values line up.
constexpr Table BuildTable() {
  Table t{};
  for (const Row& r : kRows) {
    PersonalityTerm& term = t.rows[r.number];
    int i = 0;
    for (; r.name[i]; ++i) term.name[i] = r.name[i];
    for (; i < kPersonalityNameWidth; ++i) term.name[i] = ' ';
    term.name[kPersonalityNameWidth] = 0;
    term.type = r.type;
    term.count = r.count;
    term.value = r.value;
  }
  return t;
}

// Being constinit, the table is complete before any dynamic initialisation, so the startup copy
// further down can walk it without depending on initialisation order.
constinit Table table = BuildTable();

const char kBanner[] = "==================================================\n";
const char kLongMiddlegame[] = "    ----------- Middlegame -----------   ";
const char kLongEndgame[] = "    ------------- Endgame -----------\n";

void PrintParamList(std::FILE* out, const int* v, int count) {
  std::fputs("   ", out);
  for (int i = 0; i < count; ++i) std::fprintf(out, "%3d ", v[i]);
  std::fputs("\n", out);
}

void PrintParamMgEg5(std::FILE* out, const int* v) {
  std::fputs("    ----- Middlegame -----   ", out);
  std::fputs("    ------- Endgame ------\n", out);
  std::fputs("    ", out);
  for (int i = 0; i < 5; ++i) std::fprintf(out, "%3d ", v[i]);
  std::fputs("  |     |", out);
  std::fputs("  ", out);
  for (int i = 5; i < 10; ++i) std::fprintf(out, "%3d ", v[i]);
  std::fputs("\n", out);
}

// Shows the first eight values of each half of a 32-value term: 0 to 7 and 16 to 23. The values at
// 8 to 15 and 24 to 31 are not listed, though PersonalityWrite saves them.
void PrintParamMgEg8(std::FILE* out, const int* v) {
  std::fputs(kLongMiddlegame, out);
  std::fputs(kLongEndgame, out);
  std::fputs("    ", out);
  for (int i = 0; i < 8; ++i) std::fprintf(out, "%3d ", v[i]);
  std::fputs("  |     |", out);
  std::fputs("  ", out);
  for (int i = 16; i < 24; ++i) std::fprintf(out, "%3d ", v[i]);
  std::fputs("\n", out);
}

void PrintParamRankTable(std::FILE* out, const int* v, int count) {
  std::fputs(kLongMiddlegame, out);
  std::fputs(kLongEndgame, out);
  int lines = count / 16;
  const int* second = v + count / 2;
  for (int i = 0; i < lines; ++i) {
    int row = lines - 1 - i;
    std::fputs("    ", out);
    for (int k = 0; k < 8; ++k) std::fprintf(out, "%3d ", v[row * 8 + k]);
    std::fprintf(out, "  |  %d  |", 8 - i);
    std::fputs("  ", out);
    for (int k = 0; k < 8; ++k) std::fprintf(out, "%3d ", second[row * 8 + k]);
    std::fputs("\n", out);
  }
}

// Two boards side by side, rank 8 first.
void PrintParamSquareBoards(std::FILE* out, const int* left, const int* right) {
  std::fputs(kLongMiddlegame, out);
  std::fputs(kLongEndgame, out);
  // Square 0 is a1, so the top line, labelled 8, starts at index 56 and the bottom line, labelled
  // 1, at index 0.
  for (int rank = 7; rank >= 0; --rank) {
    std::fputs("    ", out);
    for (int f = 0; f < 8; ++f) std::fprintf(out, "%3d ", left[rank * 8 + f]);
    std::fprintf(out, "  |  %d  |", rank + 1);
    std::fputs("  ", out);
    for (int f = 0; f < 8; ++f) std::fprintf(out, "%3d ", right[rank * 8 + f]);
    std::fputs("\n", out);
  }
  std::fputs("    ----------------------------------       ---------------------------------\n", out);
  std::fputs("      a   b   c   d   e   f   g   h        ", out);
  std::fputs("      a   b   c   d   e   f   g   h\n", out);
}

// For 128-value terms: the two halves of 64 become the left and right boards.
void PrintParamSquareTable(std::FILE* out, const int* v) { PrintParamSquareBoards(out, v, v + 64); }
// For 256-value terms laid out as [phase][colour][square]. White is colour 1, so its boards start
// at 64 (middlegame) and 128 + 64 = 192 (endgame); Black's boards are not listed.
void PrintParamSquareTable2(std::FILE* out, const int* v) { PrintParamSquareBoards(out, v + 64, v + 192); }

// Every term is added into int scores, some after a multiplication by the phase: far beyond any sensible
// value, the sums overflow.
constexpr int kMaxTermMagnitude = 99999;

// Values that would index a table out of range (or divide by zero later, or overflow the evaluation's
// arithmetic) are refused.
bool ValueRefused(int n, const int* values, int count) {
  // The limit itself is allowed: 99999 and -99999 pass, 100000 is refused. This applies to every
  // term, before the rules of single terms below.
  for (int i = 0; i < count; ++i)
    if (values[i] > kMaxTermMagnitude || values[i] < -kMaxTermMagnitude) {
      Print(kDisplayAlways, "ERROR.  value %d is out of range for evaluation term %d\n", values[i], n);
      return true;
    }
  // Needs at least one value, and term 11 needs two; PersonalitySet has matched the count with the
  // row before calling.
  int v = values[0];
  bool refused = false;
  switch (n) {
    case 6:  // prune depth indexes PruneMargin by remaining depth below it
      refused = v > kPruneMarginSize;
      break;
    case 11:  // the statistics and the annotator divide by the pawn value
      refused = values[0] == 0 || values[1] == 0;
      // Picks the zero for the message: the first value if that is the zero one, otherwise the
      // second.
      v = values[0] == 0 ? values[0] : values[1];
      break;
    case 24:  // skill indexes the delay table and scales the score
      refused = v < 1 || v > 100;
      break;
    default:
      break;
  }
  if (refused) Print(kDisplayAlways, "ERROR.  value %d is out of range for evaluation term %d\n", v, n);
  return refused;
}

// Keeps the game position's material in step with new piece values (the board checks treat a
// mismatch as fatal). Not while a search runs: it owns the root position then.
void RecomputeRootMaterial() {
  SearchBlock* root = SearchBlocks[0];
  // Without a root block there is no position to correct.
  if (!root || Thinking || Pondering) return;
  int material = 0;
  for (int s = 0; s < 64; ++s) {
    int v = root->pos.board[s];
    // Board codes are signed, positive for White and negative for Black, with the magnitude as the
    // piece type. Both sides are added, so Black's men lower the sum only through negative numbers
    // in the kBlack column.
    if (v > 0) material += PieceValues[v][kWhite];
    if (v < 0) material += PieceValues[-v][kBlack];
  }
  root->pos.material = material;
}

// Every row's values as the program was loaded, and the root facts beside them.
const std::vector<std::vector<int>> kTermsAtStartup = [] {
  std::vector<std::vector<int>> values(kPersonalityRows);
  for (int n = 0; n < kPersonalityRows; ++n) {
    const PersonalityTerm& t = table.rows[n];
    // Headings and undefined numbers keep an empty vector, and a count of 0 is copied as one
    // value.
    if (t.value) values[n].assign(t.value, t.value + (t.count ? t.count : 1));
  }
  return values;
}();
const StartupValues kSearchTermsAtStartup(RootWhiteToMove, TrojanCheck);

}  // namespace

PersonalityTerm (&PersonalityTerms)[kPersonalityRows] = table.rows;

// Writes the startup values back through the table's pointers. The inner loop runs over the saved
// vector's size, which is 0 for headings and undefined numbers, so their null pointers are never
// followed. The king safety table comes last because it is computed from restored terms.
void ResetEvaluationSettings() {
  for (int n = 0; n < kPersonalityRows; ++n)
    for (std::size_t i = 0; i < kTermsAtStartup[n].size(); ++i) table.rows[n].value[i] = kTermsAtStartup[n][i];
  kSearchTermsAtStartup.Restore();
  BuildKingSafetyTable();
}

void PersonalityList(std::FILE* out) {
  std::fputs("\n", out);
  for (int n = 0; n < kPersonalityRows; ++n) {
    const PersonalityTerm& t = PersonalityTerms[n];
    // An empty name means that no row defines this number.
    if (!t.name[0]) continue;
    const int* v = t.value;
    if (!v) {
      std::fputs(kBanner, out);
      std::fprintf(out, "=         %s  =\n", t.name);
      std::fputs(kBanner, out);
      continue;
    }
    // The short layouts finish on one line, and their continue moves on to the next term; only the
    // grid layouts leave this switch and get a title line, the grid and a blank line.
    switch (t.type) {
      case 1:
        std::fprintf(out, "%3d  %s %7d\n", n, t.name, v[0]);
        continue;
      case 2:
        std::fprintf(out, "%3d  %s %7d (mg) %7d (eg)\n", n, t.name, v[0], v[1]);
        continue;
      case 9:
        // Column 0 belongs to Black and column 1 to White, the same order in which PersonalitySet
        // takes the two values.
        std::fprintf(out, "%3d  %s %7d (btm) %7d (wtm)\n", n, t.name, v[0], v[1]);
        continue;
      case 3: case 4: case 5: case 6: case 7: case 8:
        break;
      default:
        continue;
    }
    std::fprintf(out, "%3d  %s\n", n, t.name);
    switch (t.type) {
      case 8: PrintParamList(out, v, t.count); break;
      case 7: PrintParamMgEg5(out, v); break;
      case 6: PrintParamMgEg8(out, v); break;
      case 5: PrintParamRankTable(out, v, t.count); break;
      case 4: PrintParamSquareTable(out, v); break;
      case 3: PrintParamSquareTable2(out, v); break;
    }
    std::fputs("\n", out);
  }
}

// Saves each settable term as its number followed by all its values in storage order, which is the
// order and count PersonalitySet expects. Headings are skipped because they have no values.
void PersonalityWrite(std::FILE* out) {
  std::fprintf(out, "# Tolvak v%s personality file\n", Version);
  for (int n = 0; n < kPersonalityRows; ++n) {
    const PersonalityTerm& t = PersonalityTerms[n];
    if (!t.name[0] || !t.value) continue;
    if (t.count <= 1) {
      std::fprintf(out, "personality %3d %7d\n", n, t.value[0]);
    } else {
      std::fprintf(out, "personality %3d ", n);
      for (int i = 0; i < t.count; ++i) std::fprintf(out, "%d ", t.value[i]);
      std::fputs("\n", out);
    }
  }
  std::fputs("exit\n", out);
}

// Returns 1 when the term was changed and 0, after a message, when it was refused. The number of
// words must match the term exactly: term 22 takes two, term 31 takes 256. Nothing is stored until
// every value has been parsed and checked, so a bad last word leaves the whole term as it was.
int PersonalitySet(int n, const char* const* words, int word_count) {
  if (n < 0 || n >= kPersonalityRows || !PersonalityTerms[n].name[0] || !PersonalityTerms[n].value) {
    Print(kDisplayAlways, "ERROR.  evaluation term %d is not defined\n", n);
    return 0;
  }
  PersonalityTerm& t = PersonalityTerms[n];
  // Sized for the largest count in the rows, the 256 of the square tables; a longer term would
  // need a larger buffer.
  int values[256] = {};
  int count = t.count;
  if (count == 0) {
    if (word_count > 1) {
      std::printf("this eval term requires exactly 1 value.\n");
      return 0;
    }
    count = 1;
  } else if (word_count != count) {
    std::printf("this eval term (%s [%d]) requires exactly %d values, found %d.\n", t.name, n, count,
                word_count);
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    // A single-value term can get here with no words at all, so the parser is handed an empty
    // string instead of an element beyond the end of words.
    const char* word = i < word_count ? words[i] : "";
    if (!ParseCommandInt(word, -kMaxTermMagnitude, kMaxTermMagnitude, &values[i])) {
      Print(kDisplayAlways, "ERROR.  value %s is out of range for evaluation term %d\n", word, n);
      return 0;
    }
  }
  if (ValueRefused(n, values, count)) return 0;
  for (int i = 0; i < count; ++i) t.value[i] = values[i];
  // Terms 11 to 15 are the piece values, the ones the root position's stored material is summed
  // from.
  if (n >= 11 && n <= 15) RecomputeRootMaterial();
  // Rebuilt after every accepted change, whichever term it was, so the vectors behind it need no
  // special case.
  BuildKingSafetyTable();
  return 1;
}

}  // namespace tolvak
