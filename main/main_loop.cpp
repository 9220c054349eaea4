/*
 * Alternates between waiting and replying for as long as the program runs. MainLoop's inner loop
 * ponders or reads lines until it holds a move, a ponder hit or a request to search;
 * PlayProgramMove then searches, or takes over the ponder result, and plays. Both work on the
 * globals WhiteToMove, MoveNumber and LastPV, and ChoosePonderMove leaves in ponder_move the reply
 * the next wait ponders on. A half-move is written to the history and charged to the clock under
 * its own side and number; only then does the side flip, and ClaimDraws runs on the new position.
 */
#include "main/main_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "book/book_learn.h"
#include "book/book_probe.h"
#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "board/setup.h"
#include "main/clock_commands.h"
#include "main/game_commands.h"
#include "main/game_history.h"
#include "main/input.h"
#include "main/interpreter.h"
#include "main/startup.h"
#include "platform/process.h"
#include "search/ponder.h"
#include "search/search.h"
#include "search/search_output.h"
#include "search/search_state.h"
#include "search/time_control.h"

namespace tolvak {

namespace {

// The scratch ply of the ponder-move test; 66 receives the state after the move.
constexpr int kScratchPly = 65;

// Compares only the bits inside kMoveMask, so two values that differ elsewhere still count as one
// move.
bool SameMove(Move a, Move b) { return (a & kMoveMask) == (b & kMoveMask); }

const char* SideName(int wtm) { return wtm ? "White" : "Black"; }

// used is in centiseconds: 5,999 prints as 59.99, while 7,530 takes the minutes form, 7530 / 6000
// = 1 and 75 % 60 = 15, so 1:15.
void PrintTimeUsed(std::uint32_t used) {
  if (used < 6000)
    Print(kDisplayTime, "              time used: %6.2f\n", used / 100.0);
  else
    Print(kDisplayTime, "              time used: %3u:%02u\n", used / 6000, used / 100 % 60);
}

void Alarm() {
  if (AlarmCharacter) {
    std::putchar(AlarmCharacter);
    std::fflush(stdout);
  }
}

void SetResult(const char* result) { std::snprintf(GameResult, sizeof GameResult, "%s", result); }

// One line into CommandLine; the end of the input becomes "end".
void ReadCommandLine() {
  const char* side = SideName(WhiteToMove);
  if (!XboardMode) {
    std::printf("%s(%d): ", side, MoveNumber);
    std::fflush(stdout);
  }
  if (ReadInputLine(1, CommandLine) < 0) {
    SetCommandLine("end");
    return;
  }
  if (LogFile) {
    std::fprintf(LogFile, "%s(%d): %s\n", side, MoveNumber, CommandLine);
    std::fflush(LogFile);
  }
}

// The second move of the last line, when it is legal for the side now to move, becomes the move to
// ponder on; the line then starts at the program's next move.
void ChoosePonderMove(SearchBlock* root) {
  // path counts from 1: path[1] is the move just played and path[2] the expected reply, so a line
  // shorter than two moves gives nothing to ponder on.
  Move c = LastPV.pathl >= 2 ? LastPV.path[2] : 0;
  bool legal = false;
  if (c) {
    Move list[kMaxMovesPerPosition];
    root->position_state[kScratchPly] = root->position_state[0];
    Move* end = GenerateCaptures(root, kScratchPly, WhiteToMove, list);
    end = GenerateNonCaptures(root, kScratchPly, WhiteToMove, end);
    for (Move* m = list; m < end && !legal; ++m) {
      if (!SameMove(*m, c)) continue;
      MakeMove(root, kScratchPly, *m, WhiteToMove);
      // A generated move is legal only if the mover's king is not attacked once it is made;
      // WhiteToMove has already passed to the opponent here.
      legal = !SquareAttacked(root, root->pos.king_square[WhiteToMove], WhiteToMove ^ 1);
      UnmakeMove(root, kScratchPly, *m, WhiteToMove);
    }
  }
  if (!legal) {
    ForgetLastSearch();
    return;
  }
  ponder_move = c;
  int length = LastPV.pathl;
  for (int i = 1; i <= length - 2; ++i) LastPV.path[i] = LastPV.path[i + 2];
  int new_length = length > 2 ? length - 2 : 0;
  // Example: a line of 5 moves with depth 9 keeps 3 moves, and the depth of 7 is capped to 3. The
  // clamp at zero matters because pathd is stored in eight bits, where -1 would become 255.
  int depth = LastPV.pathd - 2;
  if (depth > new_length) depth = new_length;
  if (depth < 0 || new_length == 0) depth = 0;
  LastPV.pathl = static_cast<std::uint8_t>(new_length);
  LastPV.pathd = static_cast<std::uint8_t>(depth);
}

// After the own search: a draw the opponent offered is taken when the program stands badly enough.
void AnswerDrawOffer(int value) {
  DrawOfferPending = 0;
  // Before move 40, or while AcceptDraws is off, only a score of -300 or worse takes the draw;
  // later the limit is AbsoluteDrawScore, which the rating command sets.
  int threshold = (MoveNumber < 40 || !AcceptDraws) ? -300 : AbsoluteDrawScore;
  // Without an increment the opponent must also have at least 1,000 centiseconds left; otherwise
  // the offer is declined, silently in xboard mode.
  if (value <= threshold && (TimeIncrement || RemainingTime[WhiteToMove ^ 1] >= 1000)) {
    if (XboardMode) {
      Print(kDisplayAlways, "offer draw\n");
    } else {
      Print(kDisplayGeneral, "Draw accepted.\n");
      Alarm();
      Speak(" Drawaccept");
    }
    Print(kDisplayAlways, "1/2-1/2 {Draw agreed}\n");
    SetResult("1/2-1/2");
  } else if (!XboardMode) {
    Print(kDisplayAlways, "Draw declined.\n");
  }
}

// The keyword of the row CommandLine reaches, read before the line runs: a handler may run other
// lines and leave their keyword behind. "" when the line is no command.
const char* LineKeyword() {
  // Splits into an array of its own so that CommandArgs stays untouched; static keeps its 64 KB
  // off the stack, and the next call overwrites it.
  static char words[kMaxArgs][kArgSize];
  TokenizeLine(CommandLine, words, " \t;=");
  const KeywordRow* row = FindKeywordRow(words[0], words[1]);
  return row ? row->keyword : "";
}

bool Listed(const char* keyword, std::initializer_list<const char*> list) {
  for (const char* k : list)
    if (std::strcmp(keyword, k) == 0) return true;
  return false;
}

// Commands that change the game or its position: the move a search found before them is void.
bool ChangesGame(const char* keyword) {
  return Listed(keyword, {"force", "new", "undo", "remove", "setboard", "reset", "edit", "read", "reada"});
}

// Commands that run a tool for a while between moves ("create" is the book creation line); that time is
// not the opponent's.
bool RunsTool(const char* keyword) {
  return Listed(keyword, {"annotate", "annotateh", "annotatet", "bench", "bench1", "bench-1", "bench2", "bench-2",
                          "bench+1", "bench+2", "create", "perft", "test", "evtest"}) ||
         (std::strcmp(keyword, "book") == 0 && std::strstr(CommandLine, "create"));
}

// What a line that stopped the own search did once it ran after the search.
enum class PendingOutcome { kPlay, kLeave, kSearchAgain };

PendingOutcome RunPendingLine(SearchBlock* root) {
  InputStatus = 0;
  const std::uint64_t key = root->pos.hash_key;
  const int wtm = WhiteToMove, number = MoveNumber;
  const char* keyword = LineKeyword();
  ExecuteOption(root);
  // The three saved values reveal a changed position whatever command caused it. ChangesGame adds
  // the commands that can leave all three equal, such as setboard with the position already on the
  // board.
  bool changed = ChangesGame(keyword) || key != root->pos.hash_key || wtm != WhiteToMove || number != MoveNumber;
  if (!changed) return PendingOutcome::kPlay;
  // The console's "force <move>" replaced the opponent's last move: the program is still to move.
  bool replaced = !XboardMode && std::strcmp(keyword, "force") == 0 && !ForceMode && !NewGamePending &&
                  WhiteToMove == ProgramSide;
  return replaced ? PendingOutcome::kSearchAgain : PendingOutcome::kLeave;
}

// Everything after the search up to the next pass: result lines, the move itself, its bookkeeping.
// value is the ponder result, or the draw score after a claim. True when the program must search again
// at the next pass (a line run after the search left it to move in another position).
bool PlayProgramMove(SearchBlock* root, int p, bool opponent_moved, Move entered, bool pending_line, int value) {
  // A ponder hit has already searched this position, so value and root->pv[0] are taken over. The
  // same holds for a ponder search that finished by itself, provided the opponent then entered the
  // pondered move.
  bool search = p != kPonderHit;
  if (p == kPonderFinished && opponent_moved && SameMove(entered, ponder_move)) {
    search = false;
    // With a book move the count is left to the BookMovePlayed branch near the end, so one
    // prediction is not counted twice.
    if (!BookMovePlayed) PredictedMoves += 1;
  }
  // Cleared only after the comparison above, which still needs the pondered move.
  ponder_move = 0;
  // While this is set Busy() is true and handlers can refuse commands that would disturb the
  // search. It is cleared before RunPendingLine, or the waiting line could be refused as well.
  Thinking = 1;
  if (search) {
    std::snprintf(KibitzText, sizeof KibitzText, "%s", "n/a");
    LastPV.pathl = 0;
    LastPV.pathd = 0;
    DisplayPosition = root->pos;
    // Reset so that a 2 found after the search comes from this search: a line stopped it and still
    // waits in CommandLine.
    InputStatus = 0;
    value = IterativeDeepening(WhiteToMove, 1, 0);
    pending_line = pending_line || InputStatus == 2;
  }
  if (DrawOfferPending) AnswerDrawOffer(value);
  LastPV = root->pv[0];
  LastSearchScore = value;
  if (std::abs(value) > kMateBound) LastMateScore = value;
  Thinking = 0;
  // A line that changed the game: the move found is void and no result is declared.
  if (pending_line) {
    PendingOutcome outcome = RunPendingLine(root);
    if (outcome != PendingOutcome::kPlay) return outcome == PendingOutcome::kSearchAgain;
  }

  Move move = 0;
  // A search of a position without moves leaves the line of the search before it in place: only a
  // legal first move is the program's move.
  root->position_state[1] = root->position_state[0];
  bool no_move = LastPV.pathl == 0 || !LastPV.path[1] || !MoveIsLegal(root, 1, WhiteToMove, LastPV.path[1]);
  if (no_move) {
    LastPV.pathl = 0;
    LastPV.pathd = 0;
    GameOver = 1;
    // The side to move is the one that has been mated, so White to move means that Black wins. Any
    // other value without a move is treated as stalemate.
    if (value == kMatedAtRoot) {
      if (WhiteToMove) {
        Print(kDisplayAlways, "0-1 {Black mates}\n");
        SetResult("0-1");
      } else {
        Print(kDisplayAlways, "1-0 {White mates}\n");
        SetResult("1-0");
      }
      Speak(" Checkmate");
    } else if (!XboardMode) {
      Print(kDisplayGeneral, "stalemate\n");
      Speak(" Stalemate");
    }
  } else {
    move = LastPV.path[1];
    // The distance to mate in half-moves is 32768 minus the score: 32765 gives 3 / 2 = 1 move and
    // 32763 gives 5 / 2 = 2. The negative branch mirrors this, so -32764 gives 4 / 2 = 2.
    if (value >= 32469 && value <= 32765) {
      Print(kDisplayGeneral, "\nmate in %d moves.\n\n", (32768 - value) / 2);
      KibitzReport(1, WhiteToMove, 0, 0, (32768 - value) / 2, 0, 0, KibitzText);
    } else if (value >= -32766 && value <= -32469) {
      Print(kDisplayGeneral, "\nmated in %d moves.\n\n", (32768 + value) / 2);
      KibitzReport(1, WhiteToMove, 0, 0, -(32768 + value) / 2, 0, 0, KibitzText);
    }
    root->position_state[1] = root->position_state[0];
    // Called before the move is made, so WhiteToMove still names the program's side for DrawScore.
    // A resignation or an offer does not end the work here: the move is played all the same.
    DecideResignOrDraw(root, value);

    char text[32];
    // The text is built before the move is made, because SAN describes a move from the position it
    // is played in.
    std::snprintf(text, sizeof text, "%s", MoveToSan(root, move, 0, WhiteToMove));
    Speak(text);
    if (!XboardMode) Alarm();
    Print(kDisplayGeneral, "%s(%d): %s\n", SideName(WhiteToMove), MoveNumber, text);
    if (XboardMode) {
      std::printf("move %s\n", text);
      std::fflush(stdout);
    }
    // Here the side to move gives mate, so the results are the reverse of the mated case above.
    if (value == kMateByRootMove) {
      if (WhiteToMove) {
        Print(kDisplayAlways, "1-0 {White mates}\n");
        SetResult("1-0");
      } else {
        Print(kDisplayAlways, "0-1 {Black mates}\n");
        SetResult("0-1");
      }
    }
    std::uint32_t used = SearchEndTime - SearchBeginTime;
    PrintTimeUsed(used);
    AccountTimeControl(static_cast<int>(used), WhiteToMove);

    WriteHistorySlot(HistoryFile, HistorySlotIndex(MoveNumber, WhiteToMove), text);
    // Must be set before ClaimDraws, which reads it to hold back a fifty-move claim when the
    // program has a mate.
    LastSearchValue = value;
    if (KibitzLevel) {
      if (BestMoveDepth)
        KibitzReport(2, WhiteToMove, LastPV.pathd, used, value, root->nodes_searched,
                     root->counters.egtb_probes_successful, KibitzText);
      else
        KibitzReport(4, WhiteToMove, 0, 0, 0, 0, 0, text);
    }
    MakeGameMove(root, move, WhiteToMove);
    WhiteToMove ^= 1;
    if (WhiteToMove) MoveNumber += 1;
    MoveMadeInGame = 1;
    ClaimDraws(root, 1);
    if (TimeLimit > 300 && LogFile) DisplayBoard(LogFile, root->pos);
    // Needs the side already switched, since the move it checks belongs to the opponent.
    ChoosePonderMove(root);
  }

  if (MateOrStalemate(WhiteToMove) == 1) Print(kDisplayAlways, "1/2-1/2 {stalemate}\n");
  if (BookMovePlayed) {
    MovesOutOfBook = 0;
    PredictedMoves += 1;
    if (ponder_move) std::snprintf(BookReplyText, sizeof BookReplyText, "%s", MoveToSan(root, ponder_move, 0, WhiteToMove));
  } else {
    MovesOutOfBook += 1;
  }
  ValidatePosition(root, 0, move, "Main(2)");
  // A LearnValue already set, such as the -300 of a resignation, blocks this step. The + 2 gives
  // back the two plies that ChoosePonderMove took off pathd.
  if (BookLearningEnabled && MovesOutOfBook && LearnValue == 0)
    LearnBook(LastSearchScore, LastPV.pathd + 2, MovesOutOfBook, &LearnValue);
  RecordPlayedBookPosition(BookClusterOffset, BookCandidateKey, BookMoveCount);
  if (TournamentMode == 1) {
    // This replaces CommandLine and CommandArgs, which is possible here because a pending line has
    // already run.
    RunCommandLine("clock");
    Print(kDisplayGeneral, "if clocks are wrong, use 'settc' command to adjust them\n");
  }
  return false;
}

}  // namespace

// Leading spaces are dropped, so " Checkmate" and "Resign" reach the speech program in the same
// form.
void Speak(const char* word) {
  if (!SpeechEnabled) return;
  while (*word == ' ') ++word;
  SpawnProgram("./Speak.exe", word);
}

int ClaimDraws(SearchBlock* root, int after_my_move) {
  const Position& pos = root->pos;
  int claimed = 0;
  // The counter runs in half-moves, so 100 means fifty moves by each side. After the program's own
  // move a score of 31744 or more, which includes its mate scores, holds the claim back.
  if (root->position_state[0].rule_50_moves >= 100 && (!after_my_move || LastSearchValue < 31744)) {
    Print(kDisplayGeneral, after_my_move ? "I claim a draw by the 50 move rule after my move.\n"
                                         : "I claim a draw by the 50 move rule.\n");
    if (XboardMode) Print(kDisplayAlways, "1/2-1/2 {Drawn by 50-move rule}\n");
    claimed = 1;
  } else {
    // Counts the entries with the current key in the list of the side now to move; exactly two
    // make the claim. This is tried only when the fifty-move rule gave none.
    int count = 0;
    for (int i = 0; i < root->rep_index[WhiteToMove]; ++i) count += root->rep_list[WhiteToMove][i] == pos.hash_key;
    if (count == 2) {
      Print(kDisplayGeneral, after_my_move ? "I claim a draw by 3-fold repetition after my move.\n"
                                           : "I claim a draw by 3-fold repetition.\n");
      if (XboardMode) Print(kDisplayAlways, "1/2-1/2 {Drawn by 3-fold repetition}\n");
      claimed = 1;
    }
  }
  bool pawns = pos.piece_boards[0][kPawn] || pos.piece_boards[1][kPawn];
  // This rule only announces the draw and leaves the return value alone. Pawnless positions with a
  // sum of 4 or more are left to DecideResignOrDraw.
  if (!pawns && std::abs(LastSearchValue) <= 31744 && pos.piece_count[0][0] + pos.piece_count[1][0] < 4) {
    Print(kDisplayGeneral, after_my_move ? "I claim a draw due to insufficient material after my move.\n"
                                         : "I claim a draw due to insufficient material.\n");
    if (XboardMode) Print(kDisplayAlways, "1/2-1/2 {Insufficient material}\n");
  }
  return claimed;
}

// First picks a decision from material, score and the two counters, then announces it. The
// counters carry over between calls, so each call must stand for one search of the program.
void DecideResignOrDraw(SearchBlock* block, int value) {
  enum { kNoDecision, kOffer, kResign } decision = kNoDecision;
  const Position& pos = block->pos;
  int w = pos.piece_count[1][0], b = pos.piece_count[0][0];
  bool pawns = pos.piece_boards[0][kPawn] || pos.piece_boards[1][kPawn];
  if (!pawns && std::abs(value) <= 31744 && w + b >= 4) {
    if (w < 5 && b < 5) {
      decision = kOffer;
    } else if (w != 5 && w <= 6 && b != 5 && b <= 6) {
      // Each side is below 5 or exactly 6 here, and at least one is 6. The offer needs a side with
      // 6, no bishop and the better material, or equal counts, which can only be 6 against 6, at
      // exactly the draw score.
      if ((w == 6 && !pos.piece_boards[1][kBishop] && pos.material > 0) ||
          (b == 6 && !pos.piece_boards[0][kBishop] && pos.material < 0) ||
          (value == DrawScore[WhiteToMove] && w == b))
        decision = kOffer;
    }
  }
  // With an increment of 200 or less and under 3,000 centiseconds on the opponent's clock, both
  // counters stay frozen, neither raised nor cleared.
  if (TimeIncrement > 200 || RemainingTime[RootWhiteToMove ^ 1] >= 3000) {
    if (ResignThreshold) {
      // With ResignThreshold 9, a value of -950 counts and so does -32760, mated in 4, but -32700,
      // mated in 34, clears the counter. The counted searches must follow one another, since a
      // single other value restarts the count.
      if (value < -32753 || (value > -32468 && value < -100 * ResignThreshold)) {
        if (++ResignCounter == ResignCount) decision = kResign;
      } else {
        ResignCounter = 0;
      }
    }
    // Signs are ignored: with a DrawScore of -20, values from 19 to 21 and from -21 to -19 count
    // towards an offer.
    if (std::abs(std::abs(value) - std::abs(DrawScore[WhiteToMove])) < 2 && MovesOutOfBook > 3) {
      if (++DrawOfferCounter >= DrawOfferCount) {
        DrawOfferCounter = 0;
        decision = kOffer;
      }
    } else {
      DrawOfferCounter = 0;
    }
  }
  if (decision == kResign) {
    LearnValue = -300;
    UpdateBookLearning(LearnValue);
    if (XboardMode) Print(kDisplayAlways, "resign\n");
    Alarm();
    Speak("Resign");
    if (ProgramSide) {
      Print(kDisplayAlways, "0-1 {White resigns}\n");
      SetResult("0-1");
    } else {
      Print(kDisplayAlways, "1-0 {Black resigns}\n");
      SetResult("1-0");
    }
    DrawOffered = 0;
  } else if (decision == kOffer && OfferDraws) {
    DrawOffered = 1;
    if (XboardMode) {
      Print(kDisplayAlways, "offer draw\n");
    } else {
      Print(kDisplayGeneral, "\nI offer a draw.\n\n");
      Alarm();
      Speak("Drawoffer");
    }
  } else {
    DrawOffered = 0;
  }
}

void MainLoop() {
  SearchBlock* root = SearchBlocks[0];
  // Outlives the inner loop: it carries the ponder result, or the draw score after a claim, to
  // PlayProgramMove, which replaces it when it searches.
  int value = 0;
  bool search_again = false;
  for (;;) {
    if (NewGamePending) StartNewGame(0);
    WaitStartTime = ReadClock();
    InputStatus = 0;
    DisplayPosition = root->pos;
    // Owed since start-up told the front end to wait; it must reach the front end.
    if (!FeatureDoneSent && XboardMode) {
      FeatureDoneSent = 1;
      Print(kDisplayAlways, "feature done=1\n");
    }
    int p = kNoPonder;
    Move move = 0;
    bool opponent_moved = false;
    bool pending_line = false;
    for (;;) {
      if (PendingPing) {
        Print(kDisplayAlways, "pong %d\n", PendingPing);
        PendingPing = 0;
      }
      DisplayPosition = root->pos;
      // The last search was voided with the program still to move, so this pass skips the wait and
      // goes straight to a new search.
      if (search_again) {
        search_again = false;
        root->position_state[1] = root->position_state[0];
        break;
      }
      bool have_line = false;
      // Once a ponder search has finished by itself, later rounds only read lines and keep its
      // result.
      if (p != kPonderFinished) {
        p = (MoveNumber == 1 && WhiteToMove) ? kNoPonder : PonderOnOpponentTime(WhiteToMove);
        // The expected move came, then a line stopped the search: the move stands, the line runs after.
        if (p == kPonderInterrupted && PonderHitMade) {
          p = kPonderHit;
          pending_line = true;
        }
        if (p == kPonderHit) {
          value = LastRootValue;
          move = ponder_move;
          opponent_moved = true;
          break;
        }
        if (p == kPonderFinished) value = PonderSearchValue;
        // An interrupted ponder search has already left its line in CommandLine, so no further
        // line is read.
        have_line = p == kPonderInterrupted;
      }
      if (!have_line) ReadCommandLine();
      InputTime = ReadClock();
      // Worked out before the line runs, since a handler may overwrite CommandLine.
      const bool tool = RunsTool(LineKeyword());
      int r = ExecuteOption(root);
      if (tool) WaitStartTime = ReadClock();
      if (r == kNoCommand) {
        // Split again without '=' among the delimiters, so a promotion such as e8=Q stays one
        // word.
        TokenizeLine(CommandLine, CommandArgs, " \t;");
        move = SanToMove(root, CommandArgs[0], 0, WhiteToMove, 0, 0);
        if (move) {
          LastPV.path[1] = 0;
          opponent_moved = true;
          break;
        }
        r = kDone;
      }
      if (r == kStartSearch) {
        root->position_state[1] = root->position_state[0];
        break;
      }
      InputStatus = 0;
      // A finished ponder result survives ordinary commands; a restart drops it, and in the other
      // cases the next round may ponder again.
      if (p != kPonderFinished || r == kRestart) p = kNoPonder;
    }
    if (opponent_moved) {
      // The slot and the SAN text must be worked out before MakeGameMove and the side switch,
      // which change what both depend on.
      WriteHistorySlot(HistoryFile, HistorySlotIndex(MoveNumber, WhiteToMove), MoveToSan(root, move, 0, WhiteToMove));
      MakeGameMove(root, move, WhiteToMove);
      std::uint32_t used = InputTime - WaitStartTime;
      if (!ForceMode) PrintTimeUsed(used);
      AccountTimeControl(static_cast<int>(used), WhiteToMove);
      WhiteToMove ^= 1;
      if (WhiteToMove) MoveNumber += 1;
      MoveMadeInGame = 1;
      LastGameMove = move;
      // The side has been switched, so this is the program's own draw score. It takes effect only
      // when PlayProgramMove does not search, as after a ponder hit.
      if (ClaimDraws(root, 0)) value = DrawScore[WhiteToMove];
      ValidatePosition(root, 0, move, "Main(1)");
    }
    // In force mode the move is recorded but not answered, and the loop goes back to waiting.
    if (ForceMode) continue;
    ProgramSide = WhiteToMove;
    ApplyPendingClocks(ProgramSide);
    search_again = PlayProgramMove(root, p, opponent_moved, move, pending_line, value);
  }
}

}  // namespace tolvak
