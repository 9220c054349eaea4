/*
 * Carries a game from its start to its result and answers the front end that drives it. The
 * handlers mostly set shared globals and return a code that tells the caller whether the command
 * was done, was refused, needs a restart or should start a search. Moves are not unmade one by
 * one: undo, remove and the console form of force pick a move number and side, then run "reset",
 * which replays the history file from the initial position. That makes WhiteToMove an input to a
 * replay, to be set before it starts. Commands that would disturb a running search check Busy()
 * first.
 */
#include "main/game_commands.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "board/setup.h"
#include "book/book_file.h"
#include "book/book_learn.h"
#include "book/book_probe.h"
#include "main/clock_commands.h"
#include "main/game_history.h"
#include "main/input.h"
#include "main/interpreter.h"
#include "main/startup.h"
#include "main/tool_number.h"
#include "platform/process.h"
#include "search/parallel.h"
#include "search/search_state.h"
#include "search/time_control.h"
#include "search/transref.h"

namespace tolvak {

namespace {

// "log -n": at most this many lines are counted in the log.
constexpr std::int64_t kMaxLogLines = 99999999;

void ForgetPrediction() {
  ForgetLastSearch();
}

void TellIcsAlias() {
  if (SmpMaxThreads >= 2)
    std::printf("tellicsnoalias set 1 Tolvak v%s (%d cpus)\n", Version, SmpMaxThreads.load());
  else
    std::printf("tellicsnoalias set 1 Tolvak v%s (%d cpu)\n", Version, 1);
  std::fflush(stdout);
}

void SetResult(const char* result) { std::snprintf(GameResult, sizeof GameResult, "%s", result); }

// Goes through the interpreter, so the checks of CommandReset apply. It also refills CommandArgs,
// so a caller must copy any argument it still needs beforehand.
int RunResetLine(int move_number) {
  char line[32];
  std::snprintf(line, sizeof line, "reset %d", move_number);
  return RunCommandLine(line);
}

}  // namespace

void StartNewGame(int save) {
  NewGamePending = 0;
  if (save) {
    // Filled by position, so the order must match the fields of GameDefaultSettings. All of them
    // are ints, and the compiler would not notice two that were swapped.
    GameDefaults = {KibitzLevel, IcsChannel, ResignThreshold, ResignCount, DrawOfferCount, AcceptDraws,
                    BookWidth, BookLearningEnabled};
    return;
  }
  SearchBlock* root = SearchBlocks[0];
  // Learning from the finished game comes first, because the value of its last search and the
  // count of moves out of book are cleared just below.
  if (BookLearningEnabled && MovesOutOfBook) {
    LearnValue = LastSearchValue;
    UpdateBookLearning(LearnValue);
  }
  if (XboardMode) TellIcsAlias();
  GameOver = 0;
  MovesOutOfBook = 0;
  BookPositionCount = 0;
  LearnValue = 0;
  ponder_move = 0;
  LastSearchValue = 0;
  // The whole line, not just its length: the root list still orders the line's first move first.
  LastPV = PrincipalVariation{};
  InitialPositionText[0] = 0;
  SetInitialPosition(root);
  // The last game's killers would order the first search of this one differently.
  ClearRepetitionLists();
  ClearHashTables();
  ForceMode = 0;
  TrojanCheck = 0;
  ComputerOpponent = 0;
  SetActiveStartBook(StartBookFile);
  DrawScore[0] = DrawScore[1] = 0;
  WhiteToMove = 1;
  MoveNumber = 1;
  RemainingTime[0] = RemainingTime[1] = PrimaryTime;
  MovesToTimeControl[0] = MovesToTimeControl[1] = PrimaryMoves;
  // A new pair of files is opened only if the last game had a move, so several "new" commands in a
  // row share one pair. Both old files are closed before OpenLogPair runs.
  if (MoveMadeInGame && LogFile) {
    std::fclose(LogFile);
    LogFile = nullptr;
    if (HistoryFile) std::fclose(HistoryFile);
    HistoryFile = nullptr;
    OpenLogPair();
  }
  MoveMadeInGame = 0;
  // Changes made to these settings during a game end with it: a resign threshold typed in one game
  // gives way here to the captured one. Switches outside GameDefaults, such as OfferDraws, carry
  // over.
  KibitzLevel = GameDefaults.kibitz_level;
  IcsChannel = GameDefaults.ics_channel;
  ResignThreshold = GameDefaults.resign_threshold;
  ResignCount = GameDefaults.resign_count;
  DrawOfferCount = GameDefaults.draw_offer_count;
  AcceptDraws = GameDefaults.accept_draws;
  BookWidth = GameDefaults.book_width;
  BookLearningEnabled = GameDefaults.book_learning;
  ResignCounter = DrawOfferCounter = 0;
  UsagePercent = 0;
  PredictedMoves = 0;
  BestMoveDepth = 0;
  root->nodes_searched = 0;
  root->counters.fail_high = 0;
  root->counters.fail_high_first = 0;
  KibitzText[0] = 0;
  DrawOfferPending = 0;
  DrawOffered = 0;
  SetResult("*");
}

// Replays from the initial position instead of unmaking moves. On entry WhiteToMove must already
// hold the side that is to move at the target, since the number of half-moves depends on it.
void ResetToMove(SearchBlock* block, int move_number) {
  ForgetPrediction();
  LastMateScore = 0;
  GameOver = 0;
  if (move_number == 0) {
    MoveNumber = 1;
    return;
  }
  // Half-moves played before the target: move 12 with White to move gives 24 - 1 - 1 = 22, with
  // Black to move 24 - 0 - 1 = 23. This has to be worked out before WhiteToMove is set back to 1
  // for the replay.
  int half_moves = 2 * move_number - WhiteToMove - 1;
  RootWhiteToMove = WhiteToMove ^ 1;
  SetInitialPosition(block);
  WhiteToMove = 1;
  MoveNumber = 1;
  MovesToTimeControl[0] = MovesToTimeControl[1] = PrimaryMoves;
  for (int slot = 0; slot < half_moves; ++slot) {
    char word[32];
    ReadHistorySlot(HistoryFile, slot, word, sizeof word);
    // A passed turn makes no move and is not counted against the time control, but it still fills
    // a slot and changes the side to move below.
    if (std::strcmp(word, "pass") != 0) {
      char text[32];
      std::snprintf(text, sizeof text, "%s", word);
      // An empty slot counts as an illegal move. The replay then stops, leaving the side and move
      // number that match the moves made so far.
      Move move = word[0] ? SanToMove(block, text, 0, WhiteToMove, 0, 0) : 0;
      if (!move) {
        std::printf("ERROR!  move %s is illegal\n", word);
        std::fflush(stdout);
        break;
      }
      MakeGameMove(block, move, WhiteToMove);
      AccountTimeControl(0, WhiteToMove);
    }
    WhiteToMove ^= 1;
    if (WhiteToMove) MoveNumber += 1;
  }
  // With this at zero, neither a new game nor "end" updates book learning until the count rises
  // again.
  MovesOutOfBook = 0;
  std::printf("NOTICE: %d moves to next time control\n", MovesToTimeControl[RootWhiteToMove]);
  std::fflush(stdout);
}

int CommandReset(SearchBlock* block) {
  if (!HistoryFile) return kDone;
  if (Busy()) return kRefused;
  if (CommandArgCount < 2) {
    Say("usage:  reset <movenumber>\n");
    return kDone;
  }
  int move_number;
  if (!ReadToolNumber(CommandArgs[1], 0, kMaxMoveNumber, &move_number)) {
    Say("usage:  reset <movenumber>\n");
    return kDone;
  }
  ResetToMove(block, move_number);
  return kDone;
}

// Takes back one half-move. With White to move at 12 the target becomes Black at 11, so 21
// half-moves are replayed instead of 22; with Black to move at 12 only the side changes, and 22
// are replayed instead of 23.
int CommandUndo(SearchBlock*) {
  if (Busy()) return kRefused;
  if (MoveNumber == 1 && WhiteToMove) return kDone;
  WhiteToMove ^= 1;
  if (!WhiteToMove) MoveNumber -= 1;
  RunResetLine(MoveNumber);
  return kDone;
}

// Takes back one move of each side: the side to move stays the same and the number drops by one,
// so the replay is two half-moves shorter.
int CommandRemove(SearchBlock*) {
  if (Busy()) return kRefused;
  MoveNumber -= 1;
  RunResetLine(MoveNumber);
  return kDone;
}

int CommandNew(SearchBlock*) {
  // The flag stays set if a search is running, and the game is then started later. When idle,
  // StartNewGame below clears it again.
  NewGamePending = 1;
  // A front end sends its limits again after "new"; a depth limit typed at the console outlives the game.
  if (XboardMode) SearchDepthLimit = 0;
  if (!Busy()) {
    if (SmpMaxThreads) {
      Print(kDisplayGeneral, "parallel threads terminated.\n");
      // Waits until they have ended: the next search starts helpers on the same numbers.
      StopHelperThreads(1);
    }
    StartNewGame(0);
  }
  return kRestart;
}

// Has two meanings. Under a front end it only sets ForceMode, which stops the program from moving
// by itself; at the console it replaces the last move played with the one given.
int CommandForce(SearchBlock* block) {
  if (Busy()) return kRestart;
  if (XboardMode) {
    ForceMode = 1;
    return kRestart;
  }
  if (CommandArgCount < 2) {
    Say("usage:  force <move>\n");
    return kDone;
  }
  ForgetPrediction();
  char text[kArgSize];
  // Must be copied before RunResetLine, which puts the words of the reset line into CommandArgs.
  std::snprintf(text, sizeof text, "%s", CommandArgs[1]);
  int saved_move_number = MoveNumber;
  // The move number of the half-move being replaced. With White to move at 12 that is Black's move
  // 11; with Black to move at 12 it is White's move 12. Flipping WhiteToMove next makes the reset
  // stop just before it.
  int n = WhiteToMove ? MoveNumber - 1 : MoveNumber;
  WhiteToMove ^= 1;
  RunResetLine(n);
  Move move = SanToMove(block, text, 0, WhiteToMove, 0, 0);
  if (move) {
    // The text is made before the move is, because SAN depends on the position the move is played
    // from: captures, checks and ambiguities are judged there.
    const char* san = MoveToSan(block, move, 0, WhiteToMove);
    if (!InputIsStandard()) {
      std::printf("%s\n", san);
      std::fflush(stdout);
    }
    // Overwrites the slot of the old move, so that later replays follow the new one.
    WriteHistorySlot(HistoryFile, HistorySlotIndex(MoveNumber, WhiteToMove), san);
    MakeGameMove(block, move, WhiteToMove);
  } else if (InputIsStandard()) {
    Say("illegal move.\n");
  }
  // The replay moved both of these back by a half-move; now the side that was to move when the
  // command came is to move again.
  MoveNumber = saved_move_number;
  WhiteToMove ^= 1;
  return kDone;
}

int CommandGo(SearchBlock*) {
  if (Busy()) return kRefused;
  // The program takes the side to move: its name goes to that side's tag.
  const char* own_tag = WhiteToMove ? PgnWhite : PgnBlack;
  // Only the first six characters are compared, so a tag that has a version after the name also
  // matches. If it matches, the tags are already the right way round and stay as they are.
  if (std::strncmp(own_tag, "Tolvak", 6) != 0) {
    char white[kGameInfoSize];
    std::memcpy(white, PgnWhite, sizeof white);
    std::memcpy(PgnWhite, PgnBlack, sizeof white);
    std::memcpy(PgnBlack, white, sizeof white);
  }
  ForceMode = 0;
  return kStartSearch;
}

int CommandPlayother(SearchBlock*) {
  ForceMode = 0;
  return kDone;
}

int CommandWhite(SearchBlock*) {
  if (Busy()) return kRefused;
  ForgetPrediction();
  // Passes only when the other side is to move, so repeating the command does not change the side
  // again.
  if (!WhiteToMove) PassMove();
  ForceMode = 0;
  return kDone;
}

int CommandWhiteExact(SearchBlock* block) {
  WhiteScoreView = 1;
  return CommandWhite(block);
}

int CommandBlack(SearchBlock*) {
  if (Busy()) return kRefused;
  ForgetPrediction();
  if (WhiteToMove) PassMove();
  ForceMode = 0;
  return kDone;
}

int CommandXboard(SearchBlock*) {
  if (XboardMode) return kDone;
  // XBoard may send an interrupt signal to get an engine's attention, and by default that would
  // end the program.
  IgnoreInterrupt();
  XboardMode = 1;
  // Keeps bit 6 and bits 8 to 11 of the display options and clears all the others.
  DisplayOptions &= 0xF40;
  int n = SmpMaxThreads >= 2 ? SmpMaxThreads.load() : 1;
  const char* cpu = SmpMaxThreads >= 2 ? "cpus" : "cpu";
  std::printf("\n");
  std::printf("tellicsnoalias set 1 Tolvak v%s (%d %s)\n", Version, n, cpu);
  std::printf("tellicsnoalias kibitz Hello from Tolvak v%s! (%d %s)\n", Version, n, cpu);
  std::fflush(stdout);
  return kDone;
}

// Versions 2 and 3 get the feature list, version 1 gets no answer because it has no features to
// negotiate, and any other number is reported as an error.
int CommandProtover(SearchBlock*) {
  int version = WordToInt(CommandArgs[1]);
  if (version >= 2 && version <= 3) {
    Print(kDisplayAlways, "feature ping=1 setboard=1 san=1 time=1 draw=1\n");
    Print(kDisplayAlways, "feature sigint=0 sigterm=0 reuse=1 analyze=1\n");
    Print(kDisplayAlways, "feature myname=\"Tolvak-%s\" name=1\n", Version);
    Print(kDisplayAlways, "feature playother=1 colors=1 memory=%d\n", XboardMemoryAllowed);
    Print(kDisplayAlways, "feature smp=%d\n", XboardCoresAllowed);
    Print(kDisplayAlways, "feature variants=\"normal,nocastle\"\n");
    // Has to be the last feature sent: it tells the front end to stop waiting for more.
    Print(kDisplayAlways, "feature done=1\n");
    FeatureDoneSent = 1;
  } else if (version != 1) {
    Print(kDisplayAlways, "ERROR, bogus xboard protocol version received.\n");
  }
  return kDone;
}

int CommandAccepted(SearchBlock*) { return kDone; }

int CommandRejected(SearchBlock*) {
  Print(kDisplayAlways, "ERROR.  feature %s rejected by xboard\n", CommandArgs[1]);
  return kDone;
}

// Outside the protocol these words are reported as no command at all, so they have no meaning at
// the console.
int CommandIgnoredInProtocol(SearchBlock*) { return XboardMode ? kDone : kNoCommand; }

int CommandPing(SearchBlock*) {
  // A ponder search, or analysis with no search running, would hold the answer back for too long.
  if (Pondering || (AnalyzeModeActive && !Thinking)) {
    Print(kDisplayAlways, "pong %s\n", CommandArgs[1]);
  } else {
    // Only the number is kept here; the pong is sent later, once the program gets to it.
    PendingPing = WordToInt(CommandArgs[1]);
  }
  return kDone;
}

int CommandHint(SearchBlock*) {
  if (HintText[0]) {
    std::printf("Hint: %s\n", HintText);
    std::fflush(stdout);
  }
  return kDone;
}

int CommandStatus(SearchBlock*) {
  if (!XboardMode) return kNoCommand;
  // A fixed line in the protocol's stat01 form; it does not look at the search.
  Say("stat01: 0 0 0 0 0\n");
  return kDone;
}

int CommandVariant(SearchBlock*) {
  if (Busy()) return kRefused;
  // The variants we announce need nothing from us (the front end sets up the position); no move is owed.
  if (std::strcmp(CommandArgs[1], "normal") == 0 || std::strcmp(CommandArgs[1], "nocastle") == 0) return kDone;
  std::printf("command=[%s]\n", CommandLine);
  std::fflush(stdout);
  return kStartSearch;
}

int CommandWild(SearchBlock*) {
  if (CommandArgCount < 2) {
    Say("usage:  wild <value>\n");
    return kDone;
  }
  // The board text puts Black's king on e8 with pawns on f7, g7 and h7, and White's king on d1
  // with pawns on a2, b2 and c2. Ranks that are short or empty leave their remaining squares
  // vacant.
  if (WordToInt(CommandArgs[1]) == 7)
    RunCommandLine("setboard 4k/5ppp/////PPP/3K/ w");
  else
    Say("sorry, only wild7 implemented at present\n");
  return kDone;
}

// Without an argument this is the opponent's offer: it ends the game at once if the program has an
// offer of its own standing, and otherwise stays pending. With an argument it only changes the
// draw settings.
int CommandDraw(SearchBlock*) {
  if (CommandArgCount < 2) {
    DrawOfferPending = 1;
    if (DrawOffered) {
      Print(kDisplayAlways, "1/2-1/2 {Draw agreed}\n");
      SetResult("1/2-1/2");
    }
    return kDone;
  }
  const char* word = CommandArgs[1];
  if (std::strcmp(word, "accept") == 0) {
    AcceptDraws = 1;
    Print(kDisplayGeneral, "accept draw offers\n");
  } else if (std::strcmp(word, "decline") == 0) {
    AcceptDraws = 0;
    Print(kDisplayGeneral, "decline draw offers\n");
  } else if (std::strcmp(word, "offer") == 0) {
    OfferDraws = 1;
    Print(kDisplayGeneral, "offer draws\n");
  } else if (std::strcmp(word, "nooffer") == 0) {
    OfferDraws = 0;
    Print(kDisplayGeneral, "do not offer draws\n");
  } else {
    Print(kDisplayGeneral, "usage: draw accept|decline|offer|nooffer\n");
  }
  return kDone;
}

// Without an argument the opponent is resigning, so the result is a win for ProgramSide, where
// nonzero means White. With arguments it sets when the program itself resigns.
int CommandResign(SearchBlock*) {
  if (CommandArgCount < 2) {
    if (ProgramSide) {
      Print(kDisplayAlways, "result 1-0\n");
      SetResult("1-0");
    } else {
      Print(kDisplayAlways, "result 0-1\n");
      SetResult("0-1");
    }
    LearnValue = 300;
    UpdateBookLearning(LearnValue);
    return kDone;
  }
  // In pawns; a hundred times it is compared with the score, and its negation is shown.
  int threshold, count = ResignCount;
  // The limit of INT_MAX / 100, which is 21474836, keeps a hundred times the threshold within an
  // int. Without a second argument the count keeps its present value, and nothing is stored unless
  // both numbers are valid.
  if (!ReadToolNumber(CommandArgs[1], -INT_MAX / 100, INT_MAX / 100, &threshold) ||
      (CommandArgCount > 2 && !ReadToolNumber(CommandArgs[2], 0, INT_MAX, &count))) {
    Say("usage:  resign <pawns> [<count>]\n");
    return kDone;
  }
  ResignThreshold = threshold;
  ResignCount = count;
  if (ResignThreshold)
    Print(kDisplayGeneral, "resign after %d consecutive moves with score < %d.\n", ResignCount, -ResignThreshold);
  else
    Print(kDisplayGeneral, "disabled resignations.\n");
  return kDone;
}

// Turns the result into a learning value seen from the program's side: "0-1" gives 300 if it
// played Black and -300 if it played White.
int CommandResult(SearchBlock*) {
  if (CommandArgCount < 2) return kDone;
  const char* word = CommandArgs[1];
  if (std::strcmp(word, "1-0") == 0) {
    SetResult("1-0");
    LearnValue = ProgramSide ? 300 : -300;
  } else if (std::strcmp(word, "0-1") == 0) {
    SetResult("0-1");
    LearnValue = ProgramSide ? -300 : 300;
  } else if (std::strcmp(word, "1/2-1/2") == 0) {
    SetResult("1/2-1/2");
    // Not 0, which is the value a new game starts with.
    LearnValue = 1;
  }
  UpdateBookLearning(LearnValue);
  return kDone;
}

int CommandFlag(SearchBlock*) {
  if (CommandArgCount < 2) {
    Say("usage:  flag on|off\n");
    return kDone;
  }
  // Any other word leaves the switch alone, and the line below then just reports its state.
  if (std::strcmp(CommandArgs[1], "on") == 0) FlagEnabled = 1;
  if (std::strcmp(CommandArgs[1], "off") == 0) FlagEnabled = 0;
  Print(kDisplayGeneral, FlagEnabled ? "end game on time forfeits\n" : "ignore time forfeits\n");
  return kDone;
}

int CommandScale(SearchBlock*) { return kDone; }

int CommandSpeech(SearchBlock*) {
  if (CommandArgCount < 2) {
    Say("usage:  speech on|off\n");
    return kDone;
  }
  if (std::strcmp(CommandArgs[1], "on") == 0) SpeechEnabled = 1;
  if (std::strcmp(CommandArgs[1], "off") == 0) SpeechEnabled = 0;
  Print(kDisplayAlways, SpeechEnabled ? "Audio output enabled\n" : "Audio output disabled\n");
  return kDone;
}

int CommandAlarm(SearchBlock*) {
  if (std::strcmp(CommandArgs[1], "on") == 0)
    AlarmCharacter = 7;
  else if (std::strcmp(CommandArgs[1], "off") == 0)
    AlarmCharacter = 0;
  else
    Say("usage:  alarm on|off\n");
  return kDone;
}

// The first argument selects the action: "on" opens a new pair of files, "off" drops the current
// one, a number sets the next log number, and a negative number shows the end of the log.
int CommandLog(SearchBlock*) {
  const char* usage = "usage:  log on|off|n [filename]\n";
  if (CommandArgCount < 2) {
    Say(usage);
    return kDone;
  }
  const char* word = CommandArgs[1];
  if (std::strcmp(word, "on") == 0) {
    // The pair open before is closed, not left dangling; its history stays in use if no new one opens.
    std::FILE* old_history = HistoryFile;
    if (LogFile) std::fclose(LogFile);
    LogFile = nullptr;
    // The new history file goes into a local first, so HistoryFile changes only after the open has
    // succeeded.
    std::FILE* history = nullptr;
    if (OpenNumberedPair(&LogFile, &history)) {
      if (old_history) std::fclose(old_history);
      HistoryFile = history;
    }
    return kDone;
  }
  if (std::strcmp(word, "off") == 0) {
    if (LogFile) std::fclose(LogFile);
    LogFile = nullptr;
    // The pair in use has the number before the next one: if NextLogNumber is 8, log.007 and
    // game.007 are removed. HistoryFile is not closed here, as reset and undo still read from it.
    int n = NextLogNumber - 1;
    char name[kPathSize + 32];  // the path, "/game." and any int
    std::snprintf(name, sizeof name, "%s/log.%03d", LogPath, n);
    std::remove(name);
    std::snprintf(name, sizeof name, "%s/game.%03d", LogPath, n);
    std::remove(name);
    return kDone;
  }
  if (word[0] >= '0' && word[0] <= '9') {
    // A number is taken only while none has been set; after that it is ignored.
    if (NextLogNumber == 0) NextLogNumber = WordToInt(word);
    return kDone;
  }
  // -n [file]: the last n lines of the current log.
  std::int64_t wanted;
  if (!ParseWholeNumber(word, -kMaxLogLines, 0, &wanted)) {
    Say(usage);
    return kDone;
  }
  wanted = -wanted;
  // The log is read back through a second handle, which would miss lines still held in this one's
  // buffer.
  if (LogFile) std::fflush(LogFile);
  std::FILE* log = std::fopen(LogFileName, "r");
  if (!log) return kDone;
  std::vector<std::string> lines;
  std::string line;
  for (int c; (c = std::fgetc(log)) != EOF;) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  // A last line without a newline counts as well.
  if (!line.empty()) lines.push_back(line);
  std::fclose(log);
  std::FILE* out = stdout;
  if (CommandArgCount > 2) {
    out = std::fopen(CommandArgs[2], "w");
    if (!out) {
      std::printf("unable to open %s for write.\n", CommandArgs[2]);
      std::fflush(stdout);
      return kDone;
    }
  }
  // With 50 lines and 20 wanted, output starts at index 30. A log with fewer lines than wanted is
  // shown whole, and "-0" shows nothing.
  std::size_t first = lines.size() > static_cast<std::size_t>(wanted) ? lines.size() - wanted : 0;
  for (std::size_t i = first; i < lines.size(); ++i) {
    std::size_t cr = lines[i].find('\r');
    if (cr != std::string::npos) lines[i][cr] = ' ';
    std::fprintf(out, "%s\n", lines[i].c_str());
  }
  if (out != stdout)
    std::fclose(out);
  else
    std::fflush(stdout);
  return kDone;
}

int CommandEnd(SearchBlock*) {
  AbortSearch = 1;
  ExitPending = 1;
  if (MovesOutOfBook) {
    LearnValue = LastSearchValue;
    UpdateBookLearning(LearnValue);
  }
  // During a search the two flags set above have to do the work: the search is told to stop, and
  // the exit stays pending. Only an idle program exits right here.
  if (Busy()) return kDone;
  ExitProgram(0);
}

int CommandPonder(SearchBlock* block) {
  if (Busy()) return kRefused;
  if (CommandArgCount < 2) {
    Say("usage:  ponder off|on|<move>\n");
    return kDone;
  }
  if (std::strcmp(CommandArgs[1], "on") == 0) {
    PonderingEnabled = 1;
    Print(kDisplayGeneral, "pondering enabled.\n");
  } else if (std::strcmp(CommandArgs[1], "off") == 0) {
    PonderingEnabled = 0;
    Print(kDisplayGeneral, "pondering disabled.\n");
  } else {
    // Becomes 0, meaning no move, if the text does not give a legal one. The last line is emptied
    // because it does not belong to the typed move.
    ponder_move = SanToMove(block, CommandArgs[1], 0, WhiteToMove, 1, 0);
    LastPV.pathl = 0;
    LastPV.pathd = 0;
  }
  return kDone;
}

// Unlike "easy", this is accepted during a search, as it only sets a switch and stops nothing.
int CommandHard(SearchBlock*) {
  PonderingEnabled = 1;
  Print(kDisplayGeneral, "pondering enabled.\n");
  return kDone;
}

int CommandEasy(SearchBlock*) {
  if (Busy()) return kRefused;
  PonderingEnabled = 0;
  Print(kDisplayGeneral, "pondering disabled.\n");
  return kDone;
}

}  // namespace tolvak
