/*
 * Puts a position on a search block, either the standard array or one read from FEN words, and can
 * also check, mirror and write out the position it holds. Set-up fills the board codes and
 * position_state[0], has RebuildBitboards derive the sets, counts and hash keys, and only then
 * asks PositionIsIllegal for a verdict. A refused position falls back to SetInitialPosition, which
 * tries the stored text or lays out the standard array. The side to move lives outside the block
 * in WhiteToMove, and SetUpRefused tells whether the fallback was taken.
 */
#include "board/setup.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/game_state.h"
#include "board/output.h"
#include "board/random.h"
#include "platform/fatal_exit.h"

namespace tolvak {

namespace {

// Set-up messages about the FEN fields go to the console only, not to the log.
void Say(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// The order carries the meaning: index - 6 is the board code, so 'k' at 0 gives -6, 'p' at 5 gives
// -1, 'P' at 7 gives 1 and 'K' at 12 gives 6. A '*' is found at 6 and gives an empty square.
// Digits start at 14 and '/' is 22.
constexpr char kPlacementAlphabet[] = "kqrbnp*PNBRQK*12345678/";
constexpr int kRankStart[8] = {56, 48, 40, 32, 24, 16, 8, 0};

// Index of c in the placement alphabet (first occurrence), -1 when it is not in it.
int PlacementIndex(char c) {
  // strchr also finds the terminator, so without this test a null character would get an index
  // past the slash.
  if (c == '\0') return -1;
  const char* hit = std::strchr(kPlacementAlphabet, c);
  return hit ? static_cast<int>(hit - kPlacementAlphabet) : -1;
}

constexpr int kWhiteKingHome = 4, kBlackKingHome = 60;

// A right is usable only with the own king on its home square and the own rook in its corner; the
// generators take the rights as proof of both, so a right without them would move men that are not there.
void DropUnusableCastleRights(const std::int8_t* board, PositionState& state) {
  struct Home {
    int colour, king, short_rook, long_rook;
  };
  constexpr Home homes[2] = {{kWhite, kWhiteKingHome, 7, 0}, {kBlack, kBlackKingHome, 63, 56}};
  for (const Home& h : homes) {
    int sign = h.colour == kWhite ? 1 : -1;
    std::int8_t& rights = state.castle[h.colour];
    // Zero has nothing to drop, and a negative value means "castled", whose bits must not be read
    // as rights.
    if (rights <= 0) continue;
    if (board[h.king] != sign * kKing) rights = static_cast<std::int8_t>(rights & ~3);
    if (board[h.short_rook] != sign * kRook) rights = static_cast<std::int8_t>(rights & ~1);
    if (board[h.long_rook] != sign * kRook) rights = static_cast<std::int8_t>(rights & ~2);
  }
}

// An en passant square is usable only when the side to move can really capture there: the pushed pawn
// stands in front of the square, the square and the one behind it are empty, and a pawn of the side to
// move stands beside the pushed pawn. Anything weaker lets MakeMove remove a pawn that is not there.
bool EnPassantUsable(const std::int8_t* board, int e, int wtm) {
  int sign = wtm ? 1 : -1;  // the capturing side's pawn code
  int rank = wtm ? 5 : 2;
  // This test also keeps the indexes below on the board, as e is 40 to 47 or 16 to 23 from here
  // on.
  if (Rank(e) != rank) return false;
  // With White to move and e = 44 (e6), the victim stands on 36 (e5) and the square it came from
  // is 52 (e7).
  int victim = wtm ? e - 8 : e + 8;
  int behind = wtm ? e + 8 : e - 8;
  if (board[victim] != -sign * kPawn || board[e] != 0 || board[behind] != 0) return false;
  // The file tests stop a step across the board edge: beside a5 (32), square 31 would be h4.
  bool left = File(victim) > 0 && board[victim - 1] == sign * kPawn;
  bool right = File(victim) < 7 && board[victim + 1] == sign * kPawn;
  return left || right;
}

// Writes the board and the ply 0 state before the rebuild, because the hash key takes in the
// castling rights and the en passant square.
void StandardArray(SearchBlock* block) {
  constexpr int back_rank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};
  std::int8_t* board = block->pos.board;
  std::memset(board, 0, 64);
  for (int f = 0; f < 8; ++f) {
    board[f] = static_cast<std::int8_t>(back_rank[f]);
    board[8 + f] = kPawn;
    board[48 + f] = -kPawn;
    board[56 + f] = static_cast<std::int8_t>(-back_rank[f]);
  }
  PositionState& state = block->position_state[0];
  state.castle[kWhite] = 3;
  state.castle[kBlack] = 3;
  state.enpassant = 0;
  state.rule_50_moves = 0;
  block->rep_index[0] = block->rep_index[1] = 0;
  WhiteToMove = 1;
  RebuildBitboards(block);
}

}  // namespace

// Uses the stored FEN text when there is one, else the standard array. SetUpRefused is cleared
// here, so a caller that falls back to this method has to set it again afterwards.
void SetInitialPosition(SearchBlock* block) {
  SetUpRefused = 0;
  if (InitialPositionText[0]) {
    // Split into a private table: the words of the command being carried out must survive.
    constexpr int kMaxWords = 16;
    char words[kMaxWords][128];
    const char* fields[kMaxWords];
    int count = 0;
    const char* p = InitialPositionText;
    // Words are separated by runs of spaces or semicolons. A word is cut at 127 characters, with
    // the rest of it still consumed so that it does not become a word of its own, and words after
    // the sixteenth are ignored.
    while (*p && count < kMaxWords) {
      while (*p == ' ' || *p == ';') ++p;
      if (!*p) break;
      int n = 0;
      while (*p && *p != ' ' && *p != ';') {
        if (n < 127) words[count][n++] = *p;
        ++p;
      }
      words[count][n] = '\0';
      fields[count] = words[count];
      ++count;
    }
    SetPositionFromFEN(block, count, fields, 1);
  } else {
    StandardArray(block);
  }
  for (auto& key : block->knight_mobility_key) key = ~Bitboard{0};
}

// Reads the fields in order and notes errors without returning, so one bad line can report several
// problems. The block is overwritten before the verdict is known; on refusal the old position is
// not restored but replaced by the fallback. stored_line is 1 when the words come from
// InitialPositionText.
void SetPositionFromFEN(SearchBlock* block, int count, const char* const* fields, int stored_line) {
  // A missing or null field reads as an empty string, so the code below can look at its first
  // character without further tests.
  auto field = [&](int i) -> const char* { return i < count && fields[i] ? fields[i] : ""; };
  bool error = false;

  // Placement, from a8 on.
  std::int8_t board[64] = {};
  {
    // covered counts the files used on the current rank. Testing it before each step keeps square
    // from running into the next rank's numbers or past 63. A rank that ends early leaves its
    // remaining squares empty.
    int rank = 0, square = kRankStart[0], covered = 0;
    for (const char* c = field(0); *c; ++c) {
      int index = PlacementIndex(*c);
      if (index < 0) break;
      if (index <= 13) {
        if (covered + 1 > 8) {
          Say("more than 8 squares on one rank\n");
          error = true;
          break;
        }
        board[square++] = static_cast<std::int8_t>(index - 6);
        ++covered;
      } else if (index <= 21) {
        // '1' at index 14 gives a run of 1 and '8' at index 21 a run of 8.
        int run = index - 13;
        if (covered + run > 8) {
          Say("more than 8 squares on one rank\n");
          error = true;
          break;
        }
        square += run;
        covered += run;
      } else {
        // kRankStart has eight entries, so the scan ends at an eighth slash.
        if (++rank > 7) break;
        square = kRankStart[rank];
        covered = 0;
      }
    }
  }

  int wtm = 0;
  const char* side = field(1);
  if (side[0] == 'w') {
    wtm = 1;
  } else if (side[0] != 'b') {
    Say("side to move is bad\n");
    error = true;
  }

  int castle[2] = {0, 0};
  // Castling and en passant are optional: with fewer words the rights stay 0 and no en passant
  // square is set. "KQkq" gives 3 for both colours.
  if (count >= 3) {
    const char* rights = field(2);
    if (rights[0] && std::strcmp(rights, "-") != 0) {
      for (const char* c = rights; *c; ++c) {
        // Each letter names one right, however often it is written: summing them could wrap the
        // signed per-ply value into "castled".
        if (*c == 'K') castle[kWhite] |= 1;
        else if (*c == 'Q') castle[kWhite] |= 2;
        else if (*c == 'k') castle[kBlack] |= 1;
        else if (*c == 'q') castle[kBlack] |= 2;
        else if (rights[0] != '-') {
          Say("castling status is bad.\n");
          error = true;
        }
      }
    }
  }

  // Square 0 (a1) is a square the text can name, so "given" is kept apart from the square number.
  int enpassant = 0;
  bool enpassant_given = false;
  if (count >= 4) {
    const char* ep = field(3);
    if (ep[0] == '\0' || ep[0] == '-') {
      enpassant = 0;
    } else if (ep[0] >= 'a' && ep[0] <= 'h' && ep[1] >= '1' && ep[1] <= '8') {
      enpassant = SquareOf(ep[0] - 'a', ep[1] - '1');
      enpassant_given = true;
    } else {
      Say("enpassant status is bad.\n");
      error = true;
    }
  }

  PositionState& state = block->position_state[0];
  // PositionIsIllegal works on the block, so the new board has to be in place before it can be
  // judged.
  std::memcpy(block->pos.board, board, 64);
  state.castle[kWhite] = static_cast<std::int8_t>(castle[kWhite]);
  state.castle[kBlack] = static_cast<std::int8_t>(castle[kBlack]);
  // Stays 0 until the square has proved usable, so that no value of the former position enters the
  // new hash key.
  state.enpassant = 0;

  if (enpassant_given) {
    // The rank is tested first, which keeps the board index in range. For e6 (44) a black pawn
    // must stand on 36, for e3 (20) a white one on 28.
    bool sixth = Rank(enpassant) == 5 && board[enpassant - 8] == -kPawn;
    bool third = Rank(enpassant) == 2 && board[enpassant + 8] == kPawn;
    if (!sixth && !third) {
      Say("enpassant status is bad (must be on 3rd/6th rank only.\n");
      error = true;
      enpassant = 0;
    }
  }

  // Only a missing corner rook is an error here. A right whose rook is in place but whose king has
  // left home is dropped silently by the next call.
  if (((castle[kWhite] & 2) && board[0] != kRook) || ((castle[kWhite] & 1) && board[7] != kRook) ||
      ((castle[kBlack] & 2) && board[56] != -kRook) || ((castle[kBlack] & 1) && board[63] != -kRook)) {
    Say("ERROR-- castling status does not match board position\n");
    error = true;
  }
  DropUnusableCastleRights(board, state);

  // Many FEN writers name the square after any double step. After 1. e4 "e3" is given although no
  // black pawn can capture there; leaving it out gives the position the same hash key as one
  // without the square.
  if (enpassant && EnPassantUsable(board, enpassant, wtm)) state.enpassant = static_cast<std::uint8_t>(enpassant);

  // Must follow the final rights and en passant square, which are part of the hash key.
  // WhiteToMove must in turn be set before PositionIsIllegal, which reads it to choose the king it
  // tests.
  RebuildBitboards(block);
  WhiteToMove = wtm;

  // After a field error the legality tests are skipped, and their messages with them.
  if (error || PositionIsIllegal(block)) {
    // Printed before the stored text is emptied, or there would be nothing left to show.
    Print(kDisplayAlways, "bad string = \"%s\"\n", stored_line ? InitialPositionText : field(0));
    // A rejected stored line must not be tried again by the fallback, or the fallback never ends.
    if (stored_line) InitialPositionText[0] = '\0';
    // A refused command line may still fall back to a stored position. If that is refused too, its
    // text is emptied and the next call lays out the standard array, so the recursion ends there.
    // SetUpRefused is set last because the inner call clears it.
    SetInitialPosition(block);
    SetUpRefused = 1;
    Print(kDisplayAlways, "Illegal position, using normal initial chess position\n");
    return;
  }

  SetUpRefused = 0;
  if (LogFile) DisplayBoard(LogFile, block->pos);
  block->rep_index[0] = block->rep_index[1] = 0;
  state.rule_50_moves = 0;

  // Only a position given from outside the stored text starts afresh here: the old mate score,
  // repetition lists and principal variations belong to the position it replaces.
  if (!stored_line) {
    LastMateScore = 0;
    ClearRepetitionLists();
    LastPV.pathl = 0;
    LastPV.pathd = 0;
    block->pv[0].pathl = 0;
    block->pv[0].pathd = 0;
    MovesOutOfBook = 0;
  }
}

// Returns 1 for an illegal position. It needs the sets from RebuildBitboards and the current
// WhiteToMove.
int PositionIsIllegal(SearchBlock* block) {
  const Position& p = block->pos;
  constexpr Bitboard kFirstAndEighth = 0xFF000000000000FFull;
  bool illegal = false;
  for (int c : {kWhite, kBlack}) {
    const char* name = c == kWhite ? "white" : "black";
    const Bitboard* sets = p.piece_boards[c];
    int P = PopCount(sets[kPawn]), N = PopCount(sets[kKnight]), B = PopCount(sets[kBishop]),
        R = PopCount(sets[kRook]), Q = PopCount(sets[kQueen]), K = PopCount(sets[kKing]);
    // Every test runs and prints its own reason.
    auto fail = [&illegal](bool failed) { return failed ? (illegal = true) : false; };
    if (fail(P > 8)) Print(kDisplayAlways, "illegal position, too many %s pawns\n", name);
    // A promotion trades a pawn for a piece, so their sum cannot grow: 8 pawns with 2 knights make
    // 10, as do 7 with 3, but 8 with 3 fail.
    if (fail(P + N > 10)) Print(kDisplayAlways, "illegal position, too many %s knights\n", name);
    if (fail(P + B > 10)) Print(kDisplayAlways, "illegal position, too many %s bishops\n", name);
    if (fail(P + R > 10)) Print(kDisplayAlways, "illegal position, too many %s rooks\n", name);
    if (fail(P + Q > 10)) Print(kDisplayAlways, "illegal position, too many %s queens\n", name);
    if (fail(K == 0)) Print(kDisplayAlways, "illegal position, no %s king\n", name);
    // A second king breaks king_square and the material sum, and the generators may capture it.
    if (fail(K > 1)) Print(kDisplayAlways, "illegal position, too many %s kings\n", name);
    // Sixteen men less the king.
    if (fail(P + N + B + R + Q > 15)) Print(kDisplayAlways, "illegal position, too many %s pieces\n", name);
    if (fail((sets[kPawn] & kFirstAndEighth) != 0))
      Print(kDisplayAlways, "illegal position, %s pawns on first/eighth rank(s)\n", name);
  }
  // Returning here guarantees one king per side below; without a king, king_square would be 64,
  // which is no square.
  if (illegal) return 1;
  int not_on_move = WhiteToMove ? kBlack : kWhite;
  // If the side to move already attacks the other king, it could capture it.
  if (SquareAttacked(block, p.king_square[not_on_move], WhiteToMove)) {
    Print(kDisplayAlways, "ERROR side not on move is in check!\n");
    return 1;
  }
  return 0;
}

// Recomputes the derived fields from scratch and compares them with the stored ones, printing each
// mismatch it finds. If there was any, it shows the board and ends the program. ply, move and
// label serve only the report.
void ValidatePosition(SearchBlock* block, int ply, Move move, const char* label) {
  const Position& p = block->pos;
  bool error = false;
  auto fail = [&error]() { error = true; };

  for (int c : {kWhite, kBlack}) {
    Bitboard all = 0;
    for (int k = 1; k <= 6; ++k) all |= p.piece_boards[c][k];
    if (all != p.piece_boards[c][0]) {
      Print(kDisplayGeneral, "ERROR %s occupied squares is bad!\n", c == kWhite ? "white" : "black");
      PrintBitboardPair(all, p.piece_boards[c][0]);
      fail();
    }
  }

  Bitboard exclusive = 0, inclusive = 0;
  for (int c = 0; c < 2; ++c)
    for (int k = 1; k <= 6; ++k) {
      exclusive ^= p.piece_boards[c][k];
      inclusive |= p.piece_boards[c][k];
    }
  // A square held by two sets cancels out in the XOR but stays in the OR, so the two words differ.
  if (exclusive != inclusive) {
    Print(kDisplayGeneral, "ERROR two pieces on same square\n");
    fail();
  }

  int material = 0;
  // Kings are left out although the stored sum includes them: with one on each side their values,
  // 40000 and -40000, cancel.
  for (int c = 0; c < 2; ++c)
    for (int k = kPawn; k <= kQueen; ++k) material += PopCount(p.piece_boards[c][k]) * PieceValues[k][c];
  if (material != p.material) {
    Print(kDisplayGeneral, "ERROR  material evaluation is wrong, good=%d, bad=%d\n", material, p.material);
    fail();
  }

  for (int c : {kWhite, kBlack}) {
    const char* name = c == kWhite ? "white" : "black";
    int units = 0;
    for (int k = kKnight; k <= kQueen; ++k) units += PopCount(p.piece_boards[c][k]) * MaterialUnits[k];
    if (units != p.piece_count[c][0]) {
      Print(kDisplayGeneral, "ERROR  %s pieces is wrong, good=%d, bad=%d\n", name, units, p.piece_count[c][0]);
      fail();
    }
    int pawns = PopCount(p.piece_boards[c][kPawn]);
    if (pawns != p.piece_count[c][1]) {
      Print(kDisplayGeneral, "ERROR  %s pawns is wrong, good=%d, bad=%d\n", name, pawns, p.piece_count[c][1]);
      fail();
    }
  }

  int men = 0;
  for (int c = 0; c < 2; ++c)
    for (int k = 1; k <= 6; ++k) men += PopCount(p.piece_boards[c][k]);
  if (men != p.TotalAllPieces) {
    Print(kDisplayGeneral, "ERROR!  TotalAllPieces is wrong, correct=%d  bad=%d\n", men, p.TotalAllPieces);
    fail();
  }

  // Checks from the sets to the board; the next loop goes the other way, which catches a man on
  // the board that its set lacks.
  for (int c = 0; c < 2; ++c)
    for (int k = 1; k <= 6; ++k)
      for (Bitboard set = p.piece_boards[c][k]; set; set &= set - 1) {
        int sq = LeastSignificantBit(set);
        if (p.board[sq] != PieceCodes[c][k]) {
          Print(kDisplayGeneral, "ERROR!  board[%d]=%d, should be %d\n", sq, p.board[sq], PieceCodes[c][k]);
          fail();
        }
      }

  for (int sq = 0; sq < 64; ++sq) {
    int v = p.board[sq];
    if (v == 0) continue;
    int c = v > 0 ? kWhite : kBlack, k = v > 0 ? v : -v;
    // The kind is tested first, since a code beyond the king would index outside piece_boards.
    if (k > kKing || !(p.piece_boards[c][k] & SquareBit(sq))) {
      Print(kDisplayGeneral, "ERROR!  bitboards/board[%d] don't agree!\n", sq);
      fail();
      break;
    }
  }

  Bitboard occupied = p.piece_boards[kWhite][0] | p.piece_boards[kBlack][0];
  for (int sq = 0; sq < 64; ++sq)
    if (!(occupied & SquareBit(sq)) && p.board[sq] != 0) {
      Print(kDisplayGeneral, "ERROR!  board[%d]=%d, should be 0\n", sq, p.board[sq]);
      fail();
    }

  // Has to build the keys by the same rules as RebuildBitboards, so a change to what enters a key
  // must be made in both places.
  std::uint64_t hash_key = 0, pawn_hash_key = 0;
  for (int sq = 0; sq < 64; ++sq) {
    int v = p.board[sq];
    if (v == 0) continue;
    int c = v > 0 ? kWhite : kBlack, k = v > 0 ? v : -v;
    if (k > kKing) continue;
    hash_key ^= PieceRandom[c][k][sq];
    if (k == kPawn) pawn_hash_key ^= PieceRandom[c][kPawn][sq];
  }
  const PositionState& state = block->position_state[0];
  if (state.enpassant) hash_key ^= EnPassantRandom[state.enpassant];
  for (int c = 0; c < 2; ++c) {
    if (!(state.castle[c] & 1)) hash_key ^= CastleRandom[0][c];
    if (!(state.castle[c] & 2)) hash_key ^= CastleRandom[1][c];
  }
  if (hash_key != p.hash_key) {
    Print(kDisplayGeneral, "ERROR!  hash_key is bad.\n");
    fail();
  }
  if (pawn_hash_key != p.pawn_hash_key) {
    Print(kDisplayGeneral, "ERROR!  pawn_hash_key is bad.\n");
    fail();
  }

  if (!error) return;
  Print(kDisplayAlways, "processor id: cpu-%d\n", block->thread_id);
  Print(kDisplayAlways, "current move:\n");
  PrintMove("move=", move);
  DisplayBoard(stdout, block->pos);
  Print(kDisplayAlways, "called from %s, ply=%d\n", label, ply);
  Print(kDisplayAlways, "node=%" PRIu64 "\n", static_cast<std::uint64_t>(block->nodes_searched));
  Print(kDisplayAlways, "active path:\n");
  FatalExit(1);
}

// Swaps the two colours: ranks are mirrored, men change colour, and the side to move and the
// castling rights change over with them. The result is the same game seen from the other side.
void FlipPosition(SearchBlock* block) {
  std::int8_t* board = block->pos.board;
  // Half the ranks are enough, as each step exchanges a pair such as a2 (8) and a7 (48). Going
  // over all eight would undo the work.
  for (int rank = 0; rank < 4; ++rank)
    for (int file = 0; file < 8; ++file) {
      int a = SquareOf(file, rank), b = SquareOf(file, 7 - rank);
      std::int8_t low = board[a];
      board[a] = static_cast<std::int8_t>(-board[b]);
      board[b] = static_cast<std::int8_t>(-low);
    }
  WhiteToMove ^= 1;
  PositionState& state = block->position_state[0];
  std::int8_t white = state.castle[kWhite];
  state.castle[kWhite] = state.castle[kBlack];
  state.castle[kBlack] = white;
  // The square passed over moves with its pawn to the other side of the board.
  if (state.enpassant) state.enpassant = static_cast<std::uint8_t>(state.enpassant ^ 56);
  RebuildBitboards(block);
}

// Mirrors the files and leaves colours and the side to move alone.
void FlopPosition(SearchBlock* block) {
  std::int8_t* board = block->pos.board;
  for (int rank = 0; rank < 8; ++rank)
    for (int file = 0; file < 4; ++file) {
      int a = SquareOf(file, rank), b = SquareOf(7 - file, rank);
      std::int8_t t = board[a];
      board[a] = board[b];
      board[b] = t;
    }
  PositionState& state = block->position_state[0];
  // XOR with 7 mirrors the file within its rank: e3 (20) becomes d3 (19).
  if (state.enpassant) state.enpassant = static_cast<std::uint8_t>(state.enpassant ^ 7);
  // Kings now stand on the d-file: no right survives the mirror unless its men are back at home.
  DropUnusableCastleRights(board, state);
  RebuildBitboards(block);
}

// Writes placement, side to move, castling rights and en passant square, without the move
// counters. The side comes from wtm, not from WhiteToMove.
void PositionFields(SearchBlock* block, int wtm, char* out, int size) {
  constexpr char kWhiteLetters[] = " PNBRQK", kBlackLetters[] = " pnbrqk";
  // The longest placement is 64 men and 7 slashes, 71 characters, which leaves ample room for the
  // other fields.
  char text[128];
  int n = 0;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      int v = block->pos.board[SquareOf(file, rank)];
      if (v == 0) {
        ++empty;
        continue;
      }
      // A run of empty squares is written only when a man or the end of the rank closes it, so a
      // lone pawn on the e-file gives "4P3".
      if (empty) text[n++] = static_cast<char>('0' + empty);
      empty = 0;
      text[n++] = v > 0 ? kWhiteLetters[v] : kBlackLetters[-v];
    }
    if (empty) text[n++] = static_cast<char>('0' + empty);
    if (rank) text[n++] = '/';
  }
  n += std::snprintf(text + n, sizeof text - n, " %c ", wtm ? 'w' : 'b');
  const PositionState& state = block->position_state[0];
  // A negative value means "castled" and has to count as no rights: the low bits of -1 are both
  // set and would print as two rights.
  int white = state.castle[kWhite] > 0 ? state.castle[kWhite] : 0;
  int black = state.castle[kBlack] > 0 ? state.castle[kBlack] : 0;
  if (white & 1) text[n++] = 'K';
  if (white & 2) text[n++] = 'Q';
  if (black & 1) text[n++] = 'k';
  if (black & 2) text[n++] = 'q';
  if (!((white | black) & 3)) n += std::snprintf(text + n, sizeof text - n, " -");
  if (state.enpassant)
    std::snprintf(text + n, sizeof text - n, " %c%c", 'a' + File(state.enpassant), '1' + Rank(state.enpassant));
  else
    std::snprintf(text + n, sizeof text - n, " -");
  // Cuts the text to size bytes, terminator included.
  std::snprintf(out, static_cast<std::size_t>(size), "%s", text);
}

}  // namespace tolvak
