/*
 * Scores the engine on a file of positions. Both file readers fill SolutionMoves, SolutionCount
 * and AvoidSolutions for the position just set up, then SearchAndJudge searches it and adds the
 * outcome to a local TestRun, which EndRun prints when the file is done. The set-up has to come
 * before the solutions, because their words are read as moves in the root position. SetUpRefused
 * carries a failed set-up forward, so that its solutions are not searched on the wrong board.
 */
#include "main/test_suite.h"

#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "board/setup.h"
#include "book/book_file.h"
#include "main/input.h"
#include "main/interpreter.h"
#include "main/tool_number.h"
#include "platform/file.h"
#include "search/search.h"
#include "search/search_state.h"
#include "search/transref.h"

namespace tolvak {

namespace {

constexpr char kBannerRule[] = "======================================================================\n";
constexpr int kLineSize = 4096;
constexpr std::size_t kTitleSize = 128;

struct TestRun {
  int right = 0;
  int wrong = 0;
  std::uint64_t nodes = 0;
  int time = 0;
  // Sum of the last IterationDepth of each search; divided by right + wrong it gives the average
  // depth.
  float depth_sum = 0.0f;
};

// The book stays off after a test run.
void CloseBooks() {
  CloseBookStream(BookFile);
  CloseBookStream(ActiveStartBook);
}

// Strips the line end in place. A carriage return becomes a space because the readers split on "
// ;" only, and it would otherwise stick to the last word of a CRLF file.
void CutLine(char* line) {
  if (char* newline = std::strchr(line, '\n')) *newline = 0;
  if (char* cr = std::strchr(line, '\r')) *cr = ' ';
}

// Reads one solution word for the side to move; appends a legal move (at most kMaxSolutions are kept).
void AddSolution(SearchBlock* root, char* word) {
  // Words past the limit are dropped without a message; the position is still searched with the
  // solutions kept so far.
  if (SolutionCount >= kMaxSolutions) return;
  Move move = SanToMove(root, word, 0, WhiteToMove, 0, 0);
  // A word that gives no move shows the board and is left out of the list; the remaining words are
  // still read.
  if (!move) {
    DisplayBoard(stdout, root->pos);
    std::fflush(stdout);
    return;
  }
  SolutionMoves[SolutionCount++] = move;
  Print(kDisplayAlways, "%d. %s", SolutionCount, MoveToSan(root, move, 0, WhiteToMove));
  Print(kDisplayAlways, "%s", AvoidSolutions ? "? " : "  ");
}

// Searches the current position as for the program's own move, then judges and counts the answer.
void SearchAndJudge(SearchBlock* root, TestRun& run) {
  Print(kDisplayAlways, "\n");
  // Each position starts with cleared tables and no remembered line, so its result does not lean
  // on what the previous position left behind.
  ClearHashTables();
  LastPV.pathd = 0;
  root->position_state[1] = root->position_state[0];
  // Thinking is set only around the search itself: while it is on, CommandTest refuses to start
  // another run.
  Thinking = 1;
  IterativeDeepening(WhiteToMove, 1, 0);
  Thinking = 0;
  run.nodes += root->nodes_searched;
  run.depth_sum += static_cast<float>(IterationDepth);
  run.time += static_cast<int>(SearchEndTime - SearchBeginTime);
  bool right = TestAnswerIsRight(root->pv[0].path[1]);
  if (right)
    ++run.right;
  else
    ++run.wrong;
  Print(kDisplayAlways, "----------------------> solution %s (%d/%d).\n", right ? "correct" : "incorrect", run.right,
        run.right + run.wrong);
}

// Prints nothing when no position was judged, which also keeps total from being a zero divisor.
// The percentages are cut, not rounded: 2 right of 3 gives 66 and 33. A run too short to measure
// counts as one clock unit in the speed line.
void PrintSummary(const TestRun& run) {
  int total = run.right + run.wrong;
  if (total == 0) return;
  std::uint64_t time = run.time > 0 ? static_cast<std::uint64_t>(run.time) : 1;
  Print(kDisplayAlways, "\n\n\n");
  Print(kDisplayAlways, "test results summary:\n\n");
  Print(kDisplayAlways, "total positions searched..........%12d\n", total);
  Print(kDisplayAlways, "number right......................%12d\n", run.right);
  Print(kDisplayAlways, "number wrong......................%12d\n", run.wrong);
  Print(kDisplayAlways, "percentage right..................%12d\n", run.right * 100 / total);
  Print(kDisplayAlways, "percentage wrong..................%12d\n", run.wrong * 100 / total);
  Print(kDisplayAlways, "total nodes searched..............%12" PRIu64 "\n", run.nodes);
  Print(kDisplayAlways, "average search depth..............%12.1f\n", run.depth_sum / total);
  Print(kDisplayAlways, "nodes per second..................%12" PRIu64 "\n", run.nodes * 100 / time);
  Print(kDisplayAlways, "total time........................%12s\n", FormatTime(static_cast<std::uint32_t>(run.time)));
}

void EndRun(const TestRun& run) {
  PrintSummary(run);
  TestExitCount = 99;
  // Any other input source is closed and its pending text dropped before the pointer to it is
  // cleared.
  if (!InputIsStandard()) {
    std::fclose(InputStream);
    ClearPendingInput();
  }
  InputStream = nullptr;
}

// A line of a downloaded file is no place for a shell command.
bool RefuseShellEscape(const char* line) {
  if (line[0] != '!') return false;
  Print(kDisplayAlways, "ERROR.  shell escape refused in a test file: %s\n", line);
  return true;
}

// A record whose position the set-up refused is reported and left out: the initial position that
// stands in for it is no test position.
void ReportRefusedPosition(const char* record) {
  Print(kDisplayAlways, "Error illegal position, input string follows\n%s\n", record);
}

// Prints the words after "title" in a box. Words stop once the width passes 65, so a long title is
// cut at a word boundary, and shorter ones are padded to 67 columns.
void TitleBanner(char (*words)[kArgSize], int count) {
  Print(kDisplayAlways, "%s", kBannerRule);
  Print(kDisplayAlways, "! ");
  int width = 0;
  for (int i = 1; i < count; ++i) {
    Print(kDisplayAlways, "%s ", words[i]);
    width += static_cast<int>(std::strlen(words[i])) + 1;
    if (width > 65) break;
  }
  for (; width < 67; ++width) std::fputs(" ", stdout);
  Print(kDisplayAlways, "!\n");
  Print(kDisplayAlways, "%s", kBannerRule);
}

void EpdBanner(const char* title) {
  Print(kDisplayAlways, "%s", kBannerRule);
  Print(kDisplayAlways, "! ");
  Print(kDisplayAlways, "%s ", title);
  // A title of 66 characters or more gets no padding and pushes the closing mark to the right.
  for (int pad = 66 - static_cast<int>(std::strlen(title)); pad > 0; --pad) std::fputs(" ", stdout);
  Print(kDisplayAlways, "!\n");
  Print(kDisplayAlways, "%s", kBannerRule);
}

}  // namespace

// Starts from the answer for "no match" and lets a match turn it round. With AvoidSolutions 1 the
// result starts at 1 and drops to 0 if the move is listed; with 0 it starts at 0 and rises to 1.
// An empty list therefore makes every move right in avoid mode and wrong otherwise.
int TestAnswerIsRight(Move move) {
  int right = AvoidSolutions;
  for (int i = 0; i < SolutionCount; ++i)
    if (SolutionMoves[i] == move) right = AvoidSolutions ? 0 : 1;
  return right;
}

void RunTestSuite(const char* path) {
  SearchBlock* root = SearchBlocks[0];
  std::FILE* file = OpenRegularFile(path);
  if (!file) {
    std::printf("file %s does not exist.\n", path);
    std::fflush(stdout);
    return;
  }
  Print(kDisplayAlways, "\n");
  static char line[kLineSize];
  // An empty file leaves an empty line, has no "title", and goes to the EPD reader, which finds no
  // records and prints no summary.
  if (!std::fgets(line, sizeof line, file)) line[0] = 0;
  if (!std::strstr(line, "title")) {
    // The EPD reader opens the file again by path, so the line already taken here is read once
    // more as its first record.
    std::fclose(file);
    RunEPDTestSuite(path);
    return;
  }
  CloseBooks();
  TestRun run;
  static char words[kMaxArgs][kArgSize];
  static char refused[kLineSize];  // the line whose set-up was refused
  refused[0] = 0;
  SetUpRefused = 0;
  // The first line is already in the buffer, so the body runs before the next read.
  do {
    CutLine(line);
    int count = TokenizeLine(line, words, " ;");
    if (count > 0 && std::strcmp(words[0], "end") == 0) break;
    if (count > 0 && std::strcmp(words[0], "title") == 0) {
      TitleBanner(words, count);
    } else if (count > 0 && std::strcmp(words[0], "solution") == 0) {
      if (SetUpRefused) {
        ReportRefusedPosition(refused);
        // In this loop continue goes to the fgets in the condition, so the next line is still
        // fetched.
        continue;
      }
      SolutionCount = 0;
      AvoidSolutions = 0;
      Print(kDisplayAlways, "solution ");
      for (int i = 1; i < count; ++i) {
        char* word = words[i];
        std::size_t length = std::strlen(word);
        // A mark belongs to the whole list, not to its word: the last one read decides, so "Qxe5?
        // Nf3!" ends with AvoidSolutions 0. It is cut off before the word is parsed as a move.
        if (length && word[length - 1] == '?') {
          AvoidSolutions = 1;
          word[length - 1] = 0;
        } else if (length && word[length - 1] == '!') {
          AvoidSolutions = 0;
          word[length - 1] = 0;
        }
        AddSolution(root, word);
      }
      // The solution line is what starts the search, on the position that earlier command lines
      // set up.
      SearchAndJudge(root, run);
    } else if (!RefuseShellEscape(line)) {
      // -1 tells a line that set nothing up (it leaves the mark) from one that did.
      const int refused_before = SetUpRefused;
      SetUpRefused = -1;
      char copy[kLineSize];
      std::snprintf(copy, sizeof copy, "%s", line);
      // Other lines run as ordinary commands on the root block, which is how the position gets set
      // up. The copy made above keeps the text for a later report.
      SetCommandLine(line);
      ExecuteOption(root);
      if (SetUpRefused < 0)
        SetUpRefused = refused_before;
      else if (SetUpRefused)
        std::snprintf(refused, sizeof refused, "%s", copy);
    }
  } while (std::fgets(line, sizeof line, file));
  std::fclose(file);
  EndRun(run);
}

void RunEPDTestSuite(const char* path) {
  SearchBlock* root = SearchBlocks[0];
  std::FILE* file = OpenRegularFile(path);
  if (!file) {
    std::printf("file %s does not exist.\n", path);
    std::fflush(stdout);
    return;
  }
  CloseBooks();
  TestRun run;
  static char line[kLineSize];
  static char words[kMaxArgs][kArgSize];
  static char record[kLineSize];
  while (std::fgets(line, sizeof line, file)) {
    CutLine(line);
    // The line is cut up below, so the whole record is kept for the error message.
    std::memcpy(record, line, sizeof record);
    char* opcode = std::strstr(line, " bm ");
    if (!opcode) opcode = std::strstr(line, " am ");
    if (!opcode) {
      Print(kDisplayAlways, "Error am/bm field missing, input string follows\n%s\n", line);
      continue;
    }
    const bool avoid = opcode[1] == 'a';
    char title[kTitleSize] = "";
    bool has_title = false;
    char* id = std::strstr(line, "id");
    if (id) {
      // The title runs to the closing quote, or to the end of the line when there is none.
      if (const char* quote = std::strchr(id, '"')) {
        std::size_t length = std::strcspn(quote + 1, "\"");
        // A longer title is cut to 127 characters, leaving room for the ending zero.
        if (length >= kTitleSize) length = kTitleSize - 1;
        std::memcpy(title, quote + 1, length);
        title[length] = 0;
        has_title = true;
      }
    }
    // The solutions run from the opcode up to an "id" that follows it.
    *opcode = 0;
    // For a record ending in "- - bm Qe7; id "x";" the zero at the opcode's space ends the
    // position text after "- -", and the one before "id" leaves "bm Qe7;" as the solutions.
    char* solutions = opcode + 1;
    if (id && id > opcode) id[-1] = 0;
    if (has_title) EpdBanner(title);

    // Only the position fields reach the set-up: the rest of a downloaded line is never a command.
    int fields = TokenizeLine(line, words, " ;");
    if (fields > 4) fields = 4;
    char setboard[kLineSize];
    int used = std::snprintf(setboard, sizeof setboard, "setboard");
    for (int i = 0; i < fields; ++i)
      used += std::snprintf(setboard + used, sizeof setboard - static_cast<std::size_t>(used), " %s", words[i]);
    RunCommandLine(setboard);
    if (SetUpRefused) {
      ReportRefusedPosition(record);
      continue;
    }

    // The word array is shared with the position fields, so the solutions are split only after the
    // set-up command has been built. Word 0 is the opcode itself, hence the loop from 1; a "c0"
    // comment ends the list.
    int count = TokenizeLine(solutions, words, " ;");
    SolutionCount = 0;
    AvoidSolutions = avoid ? 1 : 0;
    Print(kDisplayAlways, "solution ");
    for (int i = 1; i < count && std::strcmp(words[i], "c0") != 0; ++i) AddSolution(root, words[i]);
    SearchAndJudge(root, run);
  }
  std::fclose(file);
  EndRun(run);
}

int CommandTest(SearchBlock*) {
  if (Thinking || Pondering) return kRefused;
  // The line is split again here so that tabs and "=" separate words too.
  CommandArgCount = TokenizeLine(CommandLine, CommandArgs, "\t ;=");
  if (CommandArgCount < 2) {
    std::printf("usage:  test <filename> [exitcnt]\n");
    std::fflush(stdout);
    return kDone;
  }
  // The count must be a whole number from 1 up; otherwise the usage is shown and no test runs. It
  // holds until EndRun sets TestExitCount to 99.
  if (CommandArgCount > 2 && !ReadToolNumber(CommandArgs[2], 1, INT_MAX, &TestExitCount)) {
    std::printf("usage:  test <filename> [exitcnt]\n");
    std::fflush(stdout);
    return kDone;
  }
  char name[kArgSize];
  // The name is copied out because the suite runs commands of its own, which may refill
  // CommandArgs.
  std::snprintf(name, sizeof name, "%s", CommandArgs[1]);
  RunTestSuite(name);
  ForgetLastSearch();
  return kDone;
}

}  // namespace tolvak
