/*
 * Checks how a typed line becomes a command: the line is stored, cut into words, and its first
 * word is looked up in a chain of numbered keyword rows. The lookup, the prefix test and the
 * splitter are called directly, the splitter with local buffers. The fixture tests send whole
 * lines through SetCommandLine and then ExecuteOption, and judge them by the return code, the
 * captured output, the split words or a file on disk. Those tests share program-wide settings such
 * as Thinking and XboardMode, which have to be set before the line runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

#include "board/game_state.h"
#include "main/interpreter.h"
#include "main/startup.h"

namespace tolvak {
namespace {

// One expected row of the chain. A proper prefix may belong to an earlier row: "a" is row 2, so
// adaptive needs "ad". Where shortest equals keyword, as for "annotateh", no proper prefix gets
// there. Row 24 differs: its word is looked up as the second word of the line.
struct ShortestForm {
  int row;
  const char* keyword;
  const char* shortest;
};

// The chain's abbreviation table: each shortest form reaches its row, one character less does not.
constexpr ShortestForm kShortestForms[] = {
      {1, ".", "."},
      {2, "accepted", "a"},
      {3, "adaptive", "ad"},
      {4, "alarm", "al"},
      {5, "analyze", "an"},
      {6, "annotate", "ann"},
      {7, "annotateh", "annotateh"},
      {8, "annotatet", "annotatet"},
      {9, "batch", "b"},
      {10, "beep", "be"},
      {11, "bench", "ben"},
      {12, "bench1", "bench1"},
      {13, "bench-1", "bench-"},
      {14, "bench2", "bench2"},
      {15, "bench-2", "bench-2"},
      {16, "bench+1", "bench+"},
      {17, "bench+2", "bench+2"},
      {18, "bk", "bk"},
      {19, "white", "white"},
      {20, "black", "black"},
      {21, "bogus", "bo"},
      {22, "bookw", "bookw"},
      {23, "book", "book"},
      {24, "create", "create"},
      {25, "channel", "c"},
      {26, "cache", "ca"},
      {27, "clock", "cl"},
      {28, "computer", "co"},
      {29, "display", "d"},
      {30, "depth", "depth"},
      {31, "draw", "dr"},
      {32, "easy", "e"},
      {33, "echo", "ec"},
      {34, "title", "t"},
      {35, "edit", "edi"},
      {36, "egtb", "eg"},
      {37, "end", "en"},
      {38, "quit", "q"},
      {39, "eot", "eo"},
      {40, "evtest", "ev"},
      {41, "exit", "ex"},
      {42, "flag", "flag"},
      {43, "flip", "f"},
      {44, "flop", "flo"},
      {45, "force", "fo"},
      {46, "go", "g"},
      {47, "move", "m"},
      {48, "history", "h"},
      {49, "hard", "ha"},
      {50, "hash", "has"},
      {51, "hashp", "hashp"},
      {52, "help", "he"},
      {53, "hint", "hint"},
      {54, "input", "i"},
      {55, "info", "inf"},
      {56, "kibitz", "k"},
      {57, "learn", "l"},
      {58, "level", "lev"},
      {59, "linelength", "li"},
      {60, "list", "lis"},
      {61, "load", "lo"},
      {62, "log", "log"},
      {63, "smpgroup", "s"},
      {64, "smpmt", "smpm"},
      {65, "mt", "mt"},
      {66, "cores", "cor"},
      {67, "smpnice", "smpn"},
      {68, "smproot", "smpr"},
      {69, "smpsn", "smps"},
      {70, "memory", "me"},
      {71, "mn", "mn"},
      {72, "mode", "mod"},
      {73, "name", "n"},
      {74, "new", "ne"},
      {75, "noise", "no"},
      {76, "operator", "o"},
      {77, "otime", "ot"},
      {78, "output", "ou"},
      {79, "personality", "p"},
      {80, "logpath", "logp"},
      {81, "bookpath", "boo"},
      {82, "tbpath", "tb"},
      {83, "perf", "perf"},
      {84, "perft", "perft"},
      {85, "pgn", "pg"},
      {86, "ping", "ping"},
      {87, "playother", "playother"},
      {88, "ponder", "po"},
      {89, "post", "post"},
      {90, "nopost", "nopost"},
      {91, "protover", "protover"},
      {92, "random", "r"},
      {93, "rating", "rat"},
      {94, "remove", "remove"},
      {95, "reset", "re"},
      {96, "read", "rea"},
      {97, "reada", "reada"},
      {98, "rejected", "rej"},
      {99, "resign", "resi"},
      {100, "result", "resu"},
      {101, "savegame", "sa"},
      {102, "savepos", "savep"},
      {103, "scale", "scale"},
      {104, "search", "se"},
      {105, "settc", "set"},
      {106, "setboard", "setb"},
      {107, "score", "sc"},
      {108, "sd", "sd"},
      {109, "show", "sh"},
      {110, "skill", "sk"},
      {111, "sn", "sn"},
      {112, "speech", "sp"},
      {113, "st", "st"},
      {114, "surplus", "su"},
      {115, "swindle", "sw"},
      {116, "tags", "ta"},
      {117, "test", "te"},
      {118, "time", "tim"},
      {119, "timebook", "timeb"},
      {120, "timeleft", "timel"},
      {121, "trace", "tr"},
      {122, "tt", "tt"},
      {123, "undo", "undo"},
      {124, "usage", "u"},
      {125, "variant", "v"},
      {126, "whisper", "w"},
      {127, "wild", "wi"},
      {128, "white", "whit"},
      {129, "xboard", "x"},
      {130, "winboard", "win"},
      {131, "?", "?"},
};

// The second word matters for row 24, which is found by "create" after a file name. The other
// lookups leave it empty.
const KeywordRow* Find(const std::string& first, const char* second = "") {
  return FindKeywordRow(first.c_str(), second);
}

TEST(KeywordChain, EveryShortestFormReachesItsRowAndNoShorterOne) {
  int rows_seen = 0;
  for (const ShortestForm& f : kShortestForms) {
    ++rows_seen;
    // "create" is tested behind a book name, because that is where row 24 looks for it.
    const KeywordRow* row = f.row == 24 ? Find("book.bin", "create") : Find(f.shortest);
    ASSERT_NE(row, nullptr) << f.shortest;
    EXPECT_EQ(row->number, f.row) << f.shortest;
    EXPECT_STREQ(row->keyword, f.keyword);
    if (f.row == 24) {
      const KeywordRow* shorter = Find("book.bin", "creat");
      // "book.bin" with "creat" may find no row or some other one; just row 24 is ruled out.
      EXPECT_TRUE(shorter == nullptr || shorter->number != 24);
      continue;
    }
    if (std::strlen(f.shortest) < 2) continue;  // the empty word never reaches the chain
    // Dropping the last character must lose the row, though another may take the word: "an"
    // becomes "a" and falls to row 2, "annotateh" becomes "annotate" and falls to row 6.
    std::string shorter(f.shortest, std::strlen(f.shortest) - 1);
    const KeywordRow* other = Find(shorter);
    EXPECT_TRUE(other == nullptr || other->number != f.row) << shorter << " reaches row " << f.row;
    // The whole keyword reaches the row as well (exact rows and abbreviation rows alike).
    const KeywordRow* whole = Find(f.keyword);
    if (f.row != 128) {  // the whole word "white" is the exact row 19
      ASSERT_NE(whole, nullptr);
      EXPECT_EQ(whole->number, f.row) << f.keyword;
    }
  }
  // Rows are counted before either continue, so a line dropped from the table shows up here.
  EXPECT_EQ(rows_seen, 131);
}

// Pins the results that depend on row order and on exact rows. "whi" still abbreviates whisper
// (126), "whit" no longer does and reaches 128, and the full "white" is taken by exact row 19.
// "bl" and "blac" find nothing because black has to be typed whole. Moving a row can change what a
// short word runs.
TEST(KeywordChain, RowsThatTheOrderShadows) {
  struct {
    const char* word;
    int row;  // -1: no row
  } cases[] = {{"a", 2},      {"w", 126},  {"whi", 126}, {"whit", 128}, {"white", 19}, {"has", 50},
               {"s", 63},     {"e", 32},   {"p", 79},    {"h", 48},     {"l", 57},     {"t", 34},
               {"m", 47},     {"q", 38},   {"ed", -1},   {"edi", 35},   {"bl", -1},    {"blac", -1},
               {"black", 20}, {"st", 113}, {"book", 23}, {"boo", 81},   {"bookw", 22}, {"bookpath", 81},
               {"x", 129},    {"NEW", -1}, {"newx", -1}, {"e2e4", -1},  {"?", 131},    {"exi", 41}};
  for (auto& c : cases) {
    const KeywordRow* row = Find(c.word);
    EXPECT_EQ(row ? row->number : -1, c.row) << c.word;
  }
  // A first word with more than three '/' that no earlier row takes is a position line.
  const KeywordRow* fen = Find("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR");
  ASSERT_NE(fen, nullptr);
  EXPECT_EQ(fen->number, 0);
  // Two slashes are too few. The next word has four, the smallest number above three, and is taken
  // although its letters are no real position: the lookup does not check the board itself.
  EXPECT_EQ(Find("x/y/z"), nullptr);
  const KeywordRow* four = Find("z/y/x/w/v");
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->number, 0);
  // Rows before the position line still take their words.
  EXPECT_EQ(Find("set")->number, 105);
}

// The keyword comes first, the typed word second. The word must be a prefix in the same case, and
// an empty word matches too, so callers have to keep empty words out.
TEST(MatchKeyword, PrefixRules) {
  EXPECT_EQ(MatchKeyword("display", ""), 1);
  EXPECT_EQ(MatchKeyword("display", "d"), 1);
  EXPECT_EQ(MatchKeyword("display", "display"), 1);
  EXPECT_EQ(MatchKeyword("display", "displays"), 0);
  EXPECT_EQ(MatchKeyword("display", "dx"), 0);
  EXPECT_EQ(MatchKeyword("display", "D"), 0);
}

TEST(TokenizeLine, WordsDelimitersAndLimits) {
  char args[kMaxArgs][kArgSize];
  // Filling the slots with 'q' makes any slot that is not cleared visible: those after the last
  // word must come back as empty strings.
  std::memset(args, 'q', sizeof args);
  EXPECT_EQ(TokenizeLine("  ;;log -5 \tout/tail.txt;x=y  ", args, " \t;=/"), 6);
  const char* words[] = {"log", "-5", "out", "tail.txt", "x", "y"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(args[i], words[i]);
  for (int i = 6; i < kMaxArgs; ++i) ASSERT_STREQ(args[i], "") << i;
  EXPECT_EQ(TokenizeLine(" \t;;", args, " \t;"), 0);
  EXPECT_STREQ(args[0], "");

  std::string many;
  for (int i = 0; i < 600; ++i) many += "w" + std::to_string(i) + " ";
  // The words w512 to w599 are dropped, and the count reports stored words only.
  EXPECT_EQ(TokenizeLine(many.c_str(), args, " "), 512);
  EXPECT_STREQ(args[511], "w511");

  std::string long_word(300, 'z');
  EXPECT_EQ(TokenizeLine((long_word + " next").c_str(), args, " "), 2);
  // A slot keeps 127 characters plus the terminator. The other 173 are skipped and do not become a
  // word of their own, so "next" is still the second word.
  EXPECT_EQ(std::strlen(args[0]), 127u);
  EXPECT_STREQ(args[1], "next");

  // The split buffer may be the source line itself.
  std::strcpy(args[3], "one two");
  // The result overwrites the slots, args[3] among them, so the text has to be taken before they
  // are changed.
  EXPECT_EQ(TokenizeLine(args[3], args, " "), 2);
  EXPECT_STREQ(args[1], "two");
}

TEST(TokenizeLine, OverLongLineIsCutAt4087Characters) {
  // A command line holds up to 4,351 characters; the splitter looks at the first 4,087 only.
  char args[kMaxArgs][kArgSize];
  // "first" and the blanks fill 4,085 characters, which leaves two of the 4,087 for "second":
  // hence "se".
  std::string line = "first" + std::string(4080, ' ') + "second" + std::string(200, 'y');
  ASSERT_EQ(line.size(), 4291u);
  EXPECT_EQ(TokenizeLine(line.c_str(), args, " "), 2);
  EXPECT_STREQ(args[0], "first");
  EXPECT_STREQ(args[1], "se");
}

class ExecuteOptionTest : public ::testing::Test {
 protected:
  // Some tests end with Thinking still at 1; this is the only clean-up that follows them.
  void TearDown() override { ResetProgramSettings(); }
  int Run(const char* line, std::string* out = nullptr) {
    testing::internal::CaptureStdout();
    SetCommandLine(line);
    int result = ExecuteOption(nullptr);
    // The text is fetched even when out is null, because gtest allows one stdout capture at a time
    // and the next Run starts another.
    std::string text = testing::internal::GetCapturedStdout();
    if (out) *out = text;
    return result;
  }
};

TEST_F(ExecuteOptionTest, CommentsBlankLinesAndUnknownWords) {
  std::string out;
  EXPECT_EQ(Run("# a comment", &out), kDone);
  EXPECT_EQ(Run("#", &out), kDone);
  EXPECT_EQ(Run(" \t ;; ", &out), kDone);
  EXPECT_EQ(Run("", &out), kDone);
  EXPECT_EQ(out, "");
  // A word that no row takes gives kNoCommand without printing, which lets the caller tell it from
  // a handled line.
  EXPECT_EQ(Run("e2e4", &out), kNoCommand);
  EXPECT_EQ(Run("bl", &out), kNoCommand);
  EXPECT_EQ(Run("ed", &out), kNoCommand);
  EXPECT_EQ(out, "");
}

TEST_F(ExecuteOptionTest, AbbreviationRunsTheFirstRowAndABarePositionIsRefusedWhileSearching) {
  std::string out;
  EXPECT_EQ(Run("w hello", &out), kDone);
  // The usage text names the full keyword, which proves that "w" reached whisper.
  EXPECT_EQ(out, "usage:  whisper <level>\n");
  // A bare position line is split into its six words and refused while a search runs (what it sets up
  // is the set-up tests' business).
  Thinking = 1;
  EXPECT_EQ(Run("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", &out), kRefused);
  // The split happens before the refusal, and the board stays one word despite its seven slashes.
  EXPECT_EQ(CommandArgCount, 6);
}

TEST_F(ExecuteOptionTest, SlashesSplitOnlyShortLines) {
  Run("accepted -5 out/tail.txt");
  EXPECT_EQ(CommandArgCount, 4);
  EXPECT_STREQ(CommandArgs[2], "out");
  EXPECT_STREQ(CommandArgs[3], "tail.txt");
  Thinking = 1;  // refused before it changes the position, so only the split is seen
  Run("setboard 8/8/8/8/8/8/8/K6k w");
  EXPECT_EQ(CommandArgCount, 3);
  EXPECT_STREQ(CommandArgs[1], "8/8/8/8/8/8/8/K6k");
}

// Both modes return kDone, so only the marker file shows whether the shell ran. Protocol mode has
// to come first, while the marker cannot exist yet.
TEST_F(ExecuteOptionTest, ShellEscapeRunsAtTheConsoleOnly) {
  char dir[] = "/tmp/tolvak-shell-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string marker = std::string(dir) + "/ran";
  XboardMode = 1;
  EXPECT_EQ(Run(("!touch " + marker).c_str()), kDone);
  EXPECT_NE(access(marker.c_str(), F_OK), 0) << "the escape ran in protocol mode";
  XboardMode = 0;
  EXPECT_EQ(Run(("!touch " + marker).c_str()), kDone);
  EXPECT_EQ(access(marker.c_str(), F_OK), 0);
  // The marker goes first because rmdir removes empty directories only.
  unlink(marker.c_str());
  rmdir(dir);
}

TEST(SetCommandLine, ArgumentIsCutToTheBuffer) {
  std::string huge(6000, 'a');
  SetCommandLine(huge.c_str());
  // 4,351 characters and the terminator make 4,352 bytes.
  EXPECT_EQ(std::strlen(CommandLine), 4351u);
}

}  // namespace
}  // namespace tolvak
