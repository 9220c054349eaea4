/*
 * Drives the personality command with typed lines and checks the evaluation variables, the printed
 * text and the saved files that result. The fixture installs a root position in SearchBlocks[0]
 * and makes a temporary directory; Run then passes one line to RunCommandLine and captures
 * standard output. The terms are process-wide variables and SetUp does not reset them, so a test
 * starts from the defaults only because TearDown put them back after the one before. The closing
 * test reads the term table directly, without the fixture, and expects default values too.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/game_state.h"
#include "eval_test_support.h"
#include "evaluate/evaluate.h"
#include "evaluate/personality.h"
#include "main/interpreter.h"
#include "search/search_state.h"
#include "main/startup.h"

namespace tolvak {
namespace {

using testing::LoadEval;
using testing::StdoutOf;

// The expected bytes of a save made from the defaults. The tests also load it to bring changed
// terms back to their defaults, so it has to follow any change of a default value.
const std::string kGolden = std::string(TOLVAK_TEST_DATA) + "/personality_default.tpf";

// Binary mode keeps carriage returns and line ends as they are on disk, so comparing two results
// compares the files byte for byte.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces an existing file. The stream closes on return, so the text is on disk before a load
// opens the file.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class PersonalityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three white pawns at 100 each give a material sum of 300, the figure the piece-value tests
    // start from.
    root_ = LoadEval("4k3/8/8/8/8/8/PPP5/4K3 w - -");
    // The array only borrows the block; root_ owns it until the fixture is destroyed, and TearDown
    // clears the entry before that.
    SearchBlocks[0] = root_.block.get();
    char pattern[] = "/tmp/tolvak-personality-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // mkdtemp makes the directory for its owner alone. The read-only test loads a file under
    // another user id, which needs to be able to enter it.
    chmod(dir_.c_str(), 0755);
  }
  void TearDown() override {
    // Back to the defaults for whatever runs next in this process.
    SearchBlocks[0] = nullptr;
    ResetProgramSettings();
    std::system(("rm -rf " + dir_).c_str());
  }
  // Returns the interpreter's result code; the printed text goes to out when the caller wants it
  // and is dropped otherwise. The code leaves the lambda through a captured variable because
  // StdoutOf returns just the text.
  int Run(const std::string& line, std::string* out = nullptr) {
    int result = 0;
    std::string text = StdoutOf([&] { result = RunCommandLine(line.c_str()); });
    if (out) *out = text;
    return result;
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  testing::EvalPosition root_;
  std::string dir_;
};

TEST_F(PersonalityTest, SaveWritesTheDefaultsInRowOrder) {
  std::string out;
  EXPECT_EQ(Run("personality save " + Path("mine"), &out), kDone);
  // The name was given without an extension, and the command completes it to mine.tpf.
  EXPECT_EQ(out, "saving to file \"" + Path("mine.tpf") + "\"\n");
  std::string saved = ReadFile(Path("mine.tpf"));
  EXPECT_EQ(saved, ReadFile(kGolden));
  // Header, 58 term lines, exit.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 60);
}

TEST_F(PersonalityTest, SaveLoadSaveGivesTheSameBytes) {
  // The four settings cover different row shapes: a middlegame and endgame pair, a vector of
  // sixteen, a single number, and a piece value given as Black's, then White's.
  Run("personality 22 6 9");
  Run("personality 95 0 2 4 6 8 10 12 14 16 18 20 22 24 26 28 30");
  Run("personality 38 400");
  Run("personality 12 -300 300");
  Run("personality save " + Path("a.tpf"));
  // Going back to the defaults first means that the values checked after the next load can only
  // have come from a.tpf.
  Run("personality load " + kGolden);
  EXPECT_EQ(WtmBonus[0], 5);
  EXPECT_EQ(PawnCanPromote, 525);
  Run("personality load " + Path("a"));
  EXPECT_EQ(WtmBonus[0], 6);
  EXPECT_EQ(WtmBonus[1], 9);
  EXPECT_EQ(KingSafetyTropismVector[15], 30);
  EXPECT_EQ(PawnCanPromote, 400);
  EXPECT_EQ(PieceValues[kKnight][kWhite], 300);
  EXPECT_EQ(PieceValues[kKnight][kBlack], -300);
  Run("personality save " + Path("b.tpf"));
  EXPECT_EQ(ReadFile(Path("a.tpf")), ReadFile(Path("b.tpf")));
}

// A word where the term number belongs, such as "save" without a file name or "list x", ends up as
// term 0 and is reported as undefined.
TEST_F(PersonalityTest, CountAndTermErrors) {
  struct Case {
    const char* line;
    const char* out;
  } cases[] = {
      {"personality 22 6",
       "this eval term (wtm bonus                             [22]) requires exactly 2 values, found 1.\n"},
      {"personality 1 2 3", "this eval term requires exactly 1 value.\n"},
      {"personality 300 1", "ERROR.  evaluation term 300 is not defined\n"},
      {"personality 10 1", "ERROR.  evaluation term 10 is not defined\n"},
      {"personality 8 1", "ERROR.  evaluation term 8 is not defined\n"},
      {"personality -1 1", "ERROR.  evaluation term -1 is not defined\n"},
      {"personality", "ERROR.  evaluation term 0 is not defined\n"},
      {"personality save", "ERROR.  evaluation term 0 is not defined\n"},
      {"personality list x", "ERROR.  evaluation term 0 is not defined\n"},
      {"personality 7 1 2 3", "this eval term (prune margin                          [7]) requires exactly 8 values, found 3.\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Run(c.line, &out), kDone) << c.line;
    EXPECT_EQ(out, c.out) << c.line;
  }
  // A wrong count changes nothing, not even the values that were given: row 22 received 6 and
  // still holds 5, row 1 received 2 and still holds 1, and entry 1 of row 7 stays 125 instead of
  // 2.
  EXPECT_EQ(WtmBonus[0], 5);
  EXPECT_EQ(CheckExtension, 1);
  EXPECT_EQ(PruneMargin[1], 125);
  // A single value without a number sets 0.
  Run("personality 21");
  EXPECT_EQ(BadTradeBonus, 0);
}

TEST_F(PersonalityTest, LoadedLinesMayCarryRemarksAndCarriageReturns) {
  // Row 6 takes one value, so the words after the arrow must not be counted as more. Row 22 ends
  // in a blank and a carriage return, which must not pass for a third value.
  WriteFile(Path("remarks.tpf"),
            "# a comment\r\npersonality   6       4 -> prune depth\r\npersonality  22 7 11 \r\nexit\r\n");
  Run("personality load " + Path("remarks.tpf"));
  EXPECT_EQ(PruneDepth, 4);
  EXPECT_EQ(WtmBonus[0], 7);
  EXPECT_EQ(WtmBonus[1], 11);
}

TEST_F(PersonalityTest, SettingTheTropismVectorRebuildsKingSafetyAtOnce) {
  EXPECT_EQ(KingSafetyTable[0][0], 0);
  // The default corner: 205 x 300 / 100 = 615, then 615 x 180 - 18000 = 92700, and a hundredth of
  // that is 927.
  EXPECT_EQ(KingSafetyTable[15][15], 927);
  Run("personality 95 0 1 2 3 4 5 11 20 32 47 65 86 110 137 167 300");
  // (((105 + 100) x (300 + 100)) / 100 x 180 - 18000) / 100
  EXPECT_EQ(KingSafetyTable[15][15], 1296);
  // The second index is the tropism entry, here 167. Both divisions truncate: 54735 / 100 gives
  // 547, then 547 x 180 - 18000 = 80460, which gives 804.
  EXPECT_EQ(KingSafetyTable[15][14], 804);  // (205 x 267) / 100 = 547
}

// Regression: values of rows 94/95 inside the accepted range overflowed the int products (signed overflow).
// Rows worked out by hand: (((s + 100) x (t + 100)) / 100 x 180 - 18000) / 100, held to +-99999.
TEST_F(PersonalityTest, KingSafetyTableOfLargeRowValues) {
  struct Case {
    int shield, tropism;  // entry 15 of rows 94 and 95
    int expected;         // KingSafetyTable[15][15]
  };
  const Case cases[] = {
      {105, 200, 927},              // the defaults
      {1000, 1000, 21600},          // 1100 x 1100 / 100 = 12100
      {99999, 99999, 99999},        // 180,356,396 before the limit
      {-99999, 99999, -99999},      // -179,996,400 before the limit
      {-100, 99999, -180},          // a zero factor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::string shield = "personality 94", tropism = "personality 95";
    // A row is set as a whole, so the first fifteen entries are sent along: 0, 7, up to 98 for the
    // shield, and the current values for tropism. Only the last entry differs between the cases.
    for (int i = 0; i < 15; ++i) {
      shield += " " + std::to_string(i * 7);
      tropism += " " + std::to_string(KingSafetyTropismVector[i]);
    }
    Run(shield + " " + std::to_string(c.shield));
    Run(tropism + " " + std::to_string(c.tropism));
    EXPECT_EQ(KingSafetyTable[15][15], c.expected);
    // Entry 0 of both rows stays 0, and 100 x 100 / 100 x 180 - 18000 is 0, so this corner must
    // not move whatever entry 15 holds.
    EXPECT_EQ(KingSafetyTable[0][0], 0);
  }
}

TEST_F(PersonalityTest, PieceValueSetKeepsTheGameMaterialInStep) {
  EXPECT_EQ(root_.block->pos.material, 300);
  // Black's value comes first and is negative, White's second. The new sum is 3 x 90 = 270 and has
  // to be there as soon as the command returns.
  Run("personality 11 -90 90");
  EXPECT_EQ(root_.block->pos.material, 270);
}

// Regression: a piece-value set during a search changed the values but not the material (the search owns
// the root position then), and nothing recomputed it later. It is refused, so the line runs after it.
TEST_F(PersonalityTest, PieceValueSetIsRefusedDuringASearch) {
  // Each flag is raised alone, since either one must be enough for the refusal.
  for (std::atomic<int>* flag : {&Thinking, &Pondering}) {
    *flag = 1;
    // Rows 11 to 15 hold the piece values, and row n belongs to piece n - 10, the pawn being row
    // 11.
    for (int n = 11; n <= 15; ++n) {
      SCOPED_TRACE(n);
      std::string out;
      // The refusal prints nothing; the caller learns of it from kRefused alone.
      EXPECT_EQ(Run("personality " + std::to_string(n) + " -7 7", &out), kRefused);
      EXPECT_EQ(out, "");
      EXPECT_NE(PieceValues[n - 10][kWhite], 7);
    }
    // Other terms are still set during a search.
    EXPECT_EQ(Run("personality 22 6 9"), kDone);
    EXPECT_EQ(WtmBonus[0], 6);
    *flag = 0;
  }
  // The refused lines left no trace in the material, and with both flags down the same kind of
  // line goes through and updates it.
  EXPECT_EQ(root_.block->pos.material, 300);
  EXPECT_EQ(Run("personality 11 -90 90"), kDone);
  EXPECT_EQ(root_.block->pos.material, 270);
}

TEST_F(PersonalityTest, ListingLayout) {
  std::string out;
  Run("personality list", &out);
  const std::string banner = "==================================================\n";
  // A search backwards limited to position 0 is a test for "starts with": nothing may be printed
  // before the first banner.
  EXPECT_EQ(out.rfind("\n" + banner + "=         search options                         =\n" + banner +
                          "  1  check extension                             1\n",
                      0),
            0u);
  EXPECT_NE(out.find("  7  prune margin                         \n     0 125 125 300 300 400 400 500 \n\n"),
            std::string::npos);
  EXPECT_NE(out.find(" 11  pawn value                               -100 (btm)     100 (wtm)\n"), std::string::npos);
  EXPECT_NE(out.find(" 22  wtm bonus                                   5 (mg)       8 (eg)\n"), std::string::npos);
  // A square table: White's middlegame and endgame halves side by side, rank 8 first.
  EXPECT_NE(out.find(" 31  pawn piece/square table (white)      \n"
                     "    ----------- Middlegame -----------       ------------- Endgame -----------\n"
                     "      0   0   0   0   0   0   0   0   |  8  |    0   0   0   0   0   0   0   0 \n"
                     "     66  66  66  66  66  66  66  66   |  7  |   66  66  66  66  66  66  66  66 \n"),
            std::string::npos);
  EXPECT_NE(out.find("      0   0   0 -12 -12   0   0   0   |  2  |    0   0   0 -12 -12   0   0   0 \n"
                     "      0   0   0   0   0   0   0   0   |  1  |    0   0   0   0   0   0   0   0 \n"
                     "    ----------------------------------       ---------------------------------\n"
                     "      a   b   c   d   e   f   g   h              a   b   c   d   e   f   g   h\n\n"),
            std::string::npos);
  // Type 4: Black's half on the left, mirrored.
  EXPECT_NE(out.find(" 52  knight outpost [square]              \n"
                     "    ----------- Middlegame -----------       ------------- Endgame -----------\n"
                     "      0   0   0   0   0   0   0   0   |  8  |    0   0   0   0   0   0   0   0 \n"
                     "      0   0   0   0   0   0   0   0   |  7  |    0   0   0   0   0   0   0   0 \n"
                     "      0   0   0   0   0   0   0   0   |  6  |    0   1   4   4   4   4   1   0 \n"
                     "      0   1   4   4   4   4   1   0   |  5  |    0   2   6   8   8   6   2   0 \n"
                     "      0   2   6   8   8   6   2   0   |  4  |    0   1   4   4   4   4   1   0 \n"
                     "      0   1   4   4   4   4   1   0   |  3  |    0   0   0   0   0   0   0   0 \n"),
            std::string::npos);
  // A table by rank prints one line of eight values per half, and the middle column that names the
  // rank in a square table stays blank.
  EXPECT_NE(out.find(" 33  passed pawn [rank]                   \n"
                     "    ----------- Middlegame -----------       ------------- Endgame -----------\n"
                     "      0 200 120  80  20   0   0   0   |     |    0 234 145  95  24   2   2   0 \n\n"),
            std::string::npos);
  const std::string last = "113  development not castled                    20\n";
  // Sizes are unsigned, so a listing shorter than its expected last line would make the
  // subtraction below wrap around.
  ASSERT_GT(out.size(), last.size());
  // Comparing the tail shows that row 113 closes the listing and nothing follows it.
  EXPECT_EQ(out.substr(out.size() - last.size()), last);
}

// The saver ends every file with "exit"; running it would close the file the load came from.
// Every spelling the interpreter takes for "exit" counts.
TEST_F(PersonalityTest, LoadStopsAtExitWithoutRunningIt) {
  WriteFile(Path("outer"), "rest of an input file\n");
  std::FILE* outer = std::fopen(Path("outer").c_str(), "r");
  for (const char* exit_line : {"exit", "ex", "  exi", "exit/", "/exit", "exit 1"}) {
    // Stands for an input file that is being read while the load runs; the pointer must come
    // through unchanged.
    InputStream = outer;
    // Set anew in every round, so that the 500 checked below comes from this round's file and not
    // from the one before.
    PawnCanPromote = 525;
    // The line after the exit tells the outcomes apart: 500 means that the load stopped there, 100
    // that it read on.
    WriteFile(Path("p.tpf"), std::string("personality  38     500\n") + exit_line + "\npersonality  38     100\n");
    Run("personality load " + Path("p"));
    EXPECT_EQ(PawnCanPromote, 500) << exit_line;
    EXPECT_EQ(InputStream, outer) << exit_line;
  }
  // Cleared before the file is closed, so that InputStream does not keep pointing to a closed
  // stream.
  InputStream = nullptr;
  std::fclose(outer);
}

TEST_F(PersonalityTest, LoadRefusesShellEscapes) {
  const std::string marker = Path("ran");
  // The second escape is indented, so leading blanks must not hide it. The setting after both
  // shows that a refused line is skipped and does not end the load.
  WriteFile(Path("evil.tpf"), "!touch " + marker + "\n  !touch " + marker + "\npersonality  38     501\nexit\n");
  std::string out;
  Run("personality load " + Path("evil"), &out);
  EXPECT_NE(access(marker.c_str(), F_OK), 0) << "the shell escape of a personality file ran";
  EXPECT_NE(out.find("ERROR.  shell escape refused in personality file"), std::string::npos);
  EXPECT_EQ(PawnCanPromote, 501);
}

// A personality file sets terms, and may load another one; every other command is reported and skipped.
TEST_F(PersonalityTest, LoadRunsOnlyPersonalitySettings) {
  WriteFile(Path("x.txt"), "!touch " + Path("ran") + "\nexit\n");
  WriteFile(Path("other.tpf"), "personality  38     504\n");
  // Each command would leave its own mark if it ran: a changed InputStream, a depth limit of 3, a
  // saved file, or the banner of the listing.
  const std::vector<std::string> others = {"input " + Path("x.txt"), "sd 3", "personality save " + Path("saved"),
                                           "personality list", "epdshow"};
  std::string text = "# a comment\n\n";
  for (const std::string& line : others) text += line + "\n";
  // The nested file sets 504 after this file's own 503, so the final 504 shows that a load inside
  // a load takes effect.
  text += "pers 38 503\npersonality load " + Path("other") + "\nexit\n";
  WriteFile(Path("mixed.tpf"), text);
  const int depth = SearchDepthLimit;
  std::FILE* const input = InputStream;
  std::string out;
  Run("personality load " + Path("mixed"), &out);
  for (const std::string& line : others)
    EXPECT_NE(out.find("ERROR.  \"" + line + "\" is no personality setting, skipped in personality file"),
              std::string::npos)
        << line;
  EXPECT_EQ(InputStream, input);
  EXPECT_EQ(SearchDepthLimit, depth);
  EXPECT_NE(access(Path("saved.tpf").c_str(), F_OK), 0);
  EXPECT_EQ(out.find("=========="), std::string::npos) << "the listing ran";
  EXPECT_EQ(PawnCanPromote, 504);
}

TEST_F(PersonalityTest, SelfLoadingFileEnds) {
  // The load stands before the setting, so each level goes one deeper before it sets anything. At
  // the limit the innermost load is refused with an error, and the lines after it still run, which
  // gives 502.
  WriteFile(Path("loop.tpf"), "personality load " + Path("loop") + "\npersonality  38     502\nexit\n");
  std::string out;
  Run("personality load " + Path("loop"), &out);
  EXPECT_NE(out.find("ERROR.  personality files nested too deeply"), std::string::npos);
  EXPECT_EQ(PawnCanPromote, 502);
}

TEST_F(PersonalityTest, ReadOnlyFileIsLoaded) {
  // Loading must need no more than read permission, so the file is made read-only before it is
  // opened.
  WriteFile(Path("ro.tpf"), "personality  38     503\nexit\n");
  chmod(Path("ro.tpf").c_str(), 0444);
  // As root any file opens for writing; act as an ordinary user for the load.
  const bool root = geteuid() == 0;
  // Only the effective user id is changed. The real id stays root, which is what allows the switch
  // back after the load.
  if (root) {
    ASSERT_EQ(seteuid(65534), 0);
  }
  Run("personality load " + Path("ro"));
  if (root) {
    ASSERT_EQ(seteuid(0), 0);
  }
  EXPECT_EQ(PawnCanPromote, 503);
}

TEST_F(PersonalityTest, ValuesThatIndexOutOfRangeAreRefused) {
  // The pointer names the live variable, so the loop reads what it holds after the command and not
  // a copy taken earlier.
  struct Case {
    const char* line;
    const int* value;
    int old_value;
  } refused[] = {
      {"personality 24 0", &SkillLevel, 100},
      {"personality 24 101", &SkillLevel, 100},
      {"personality 24 -20", &SkillLevel, 100},
      {"personality 6 9", &PruneDepth, 5},
      {"personality 11 0 0", &PieceValues[kPawn][kWhite], 100},
      {"personality 11 -100 0", &PieceValues[kPawn][kWhite], 100},
      // Far beyond any sensible value the material sum and the phase blend overflow.
      {"personality 11 -100 99999999999", &PieceValues[kPawn][kWhite], 100},
      {"personality 12 -2000000000 325", &PieceValues[kKnight][kBlack], -325},
      {"personality 22 100000 0", &WtmBonus[0], 5},
  };
  for (const Case& c : refused) {
    std::string out;
    // A value out of range still counts as a finished command; the error text is what tells it
    // from an accepted one, unlike the refusal during a search.
    EXPECT_EQ(Run(c.line, &out), kDone);
    EXPECT_EQ(out.rfind("ERROR.  value ", 0), 0u) << c.line << ": " << out;
    EXPECT_EQ(*c.value, c.old_value) << c.line;
  }
  // The nearest accepted values next to the refused ones: 8 passes for row 6 where 9 does not, and
  // 1 passes for row 24 where 0 does not.
  Run("personality 6 8");
  EXPECT_EQ(PruneDepth, 8);
  Run("personality 24 1");
  EXPECT_EQ(SkillLevel, 1);
}

TEST(PersonalityTable, RowsAndDefaults) {
  int named = 0, valued = 0;
  for (const PersonalityTerm& t : PersonalityTerms) {
    // Row numbers have gaps, and an unused row has an empty name.
    if (!t.name[0]) continue;
    ++named;
    // Names are padded to one width, which keeps the value columns of the listing aligned.
    EXPECT_EQ(std::strlen(t.name), 37u) << t.name;
    if (t.value) ++valued;
  }
  EXPECT_EQ(named, 68);
  // Ten of the 68 named rows have no variable behind them. The other 58 match the 58 term lines
  // that a save writes.
  EXPECT_EQ(valued, 58);
  // Rows point at the live variables.
  EXPECT_EQ(PersonalityTerms[2].value, &NullMoveReduction);
  EXPECT_EQ(PersonalityTerms[11].value, &PieceValues[kPawn][0]);
  EXPECT_EQ(PersonalityTerms[64].value, BishopMobilityWeights);
  EXPECT_EQ(PersonalityTerms[73].value, RookMobilityWeights);
  // Black's half of a square table is White's mirrored: Black on s is White on s ^ 56.
  for (int s = 0; s < 64; ++s) {
    // The exclusive or with 56 flips the rank and keeps the file: a1 is 0 and becomes 56, which is
    // a8.
    EXPECT_EQ(KnightSquareTable[0][kBlack][s], KnightSquareTable[0][kWhite][s ^ 56]);
    EXPECT_EQ(KingSquareTableQside[kBlack][s], KingSquareTableQside[kWhite][s ^ 56]);
  }
  // Squares count along the ranks from a1 = 0, so d5 is 4 x 8 + 3 = 35. In the knight table the
  // first index picks the middlegame (0) or endgame (1) half.
  EXPECT_EQ(KnightSquareTable[0][kWhite][0], -19);   // a1
  EXPECT_EQ(KnightSquareTable[1][kWhite][56], -29);  // a8, endgame half equal
  EXPECT_EQ(KnightOutpost[kWhite][35], 8);            // d5
  EXPECT_EQ(KingSquareTableKside[kWhite][7], -20);    // h1
  EXPECT_EQ(KingSquareTableQside[kWhite][0], -20);    // a1
  EXPECT_EQ(KingSquareTableQside[kWhite][7], -60);    // h1
}

}  // namespace
}  // namespace tolvak
