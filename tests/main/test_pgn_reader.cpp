#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../board/board_test_support.h"
#include "board/game_state.h"
#include "board/pgn_reader.h"
#include "board/setup.h"
#include "main/game_records.h"
#include "main/interpreter.h"
#include "main/startup.h"

namespace tolvak {
namespace {

// The four FEN fields of the game position, blanks collapsed (a position without castling rights reads
// "w  -" in our own form).
std::string GameFen() {
  char fields[128];
  PositionFields(SearchBlocks[0], WhiteToMove, fields, sizeof fields);
  std::istringstream in(fields);
  std::string word, fen;
  while (in >> word) fen += (fen.empty() ? "" : " ") + word;
  return fen;
}

struct Item {
  int result;
  std::string text;
  bool operator==(const Item&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Item& item) { return out << item.result << ":" << item.text; }

class PgnReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block_ = testing::NewBlock();
    saved_root_ = SearchBlocks[0];
    SearchBlocks[0] = block_.get();
    ResetProgramSettings();
    InstallPgnReaderHooks();
    HistoryFile = std::tmpfile();
    SetInitialPosition(block_.get());
    ReadPGNItem(nullptr, 0);
  }
  void TearDown() override {
    for (std::FILE* f : open_) std::fclose(f);
    std::fclose(HistoryFile);
    HistoryFile = nullptr;
    SearchBlocks[0] = saved_root_;
    ResetProgramSettings();
  }

  std::FILE* Source(const std::string& text) {
    std::FILE* f = std::tmpfile();
    std::fputs(text.c_str(), f);
    std::rewind(f);
    open_.push_back(f);
    return f;
  }

  // Every item up to the end of the file.
  std::vector<Item> Items(const std::string& text, int mode) {
    std::FILE* f = Source(text);
    std::vector<Item> items;
    for (int r; (r = ReadPGNItem(f, mode)) != kPgnEnd;) items.push_back({r, r == kPgnTag ? "tag" : CommandLine});
    return items;
  }

  // Replays every game of a file game by game, as "read" does but going on past a token that is no
  // move (where "read" stops that game): the final position of each.
  std::vector<std::string> ReplayGames(const std::string& path, std::vector<int>* half_moves = nullptr) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
      ADD_FAILURE() << "missing test data " << path;
      return {};
    }
    open_.push_back(f);
    ReadPGNItem(nullptr, 0);
    StartGameFromInitialPosition(SearchBlocks[0]);
    std::vector<std::string> finals;
    int game = PgnGameNumber, plies = 0;
    bool started = false;
    std::string last = GameFen();
    for (;;) {
      int item = ReadPGNItem(f, 0);
      if (PgnGameNumber != game) {
        if (started) {
          finals.push_back(last);
          if (half_moves) half_moves->push_back(plies);
        }
        game = PgnGameNumber;
        StartGameFromInitialPosition(SearchBlocks[0]);
        plies = 0;
      }
      started = true;
      if (item == kPgnEnd) break;
      if (item == kPgnMove) {
        int move = ParsePGNMoveToken(SearchBlocks[0], CommandLine, 0, WhiteToMove);
        if (move > 0) {
          MakeGameMove(SearchBlocks[0], static_cast<Move>(move), WhiteToMove);
          WhiteToMove ^= 1;
          if (WhiteToMove) ++MoveNumber;
          ++plies;
        }
      }
      last = GameFen();
    }
    finals.push_back(last);
    if (half_moves) half_moves->push_back(plies);
    return finals;
  }

  testing::BlockPtr block_;
  SearchBlock* saved_root_ = nullptr;
  std::vector<std::FILE*> open_;
};

TEST_F(PgnReaderTest, MoveNumbersAreCutAndNonMovesSkipped) {
  // "12." alone, "*" and "$1" are skipped; a single leading digit stays ("1-0"), two go.
  EXPECT_EQ(Items("12.Nf3 12...Nf3 Nf3 12. * $1 1-0\n1/2-1/2 e4 O-O 0-1\n", 0),
            (std::vector<Item>{{0, "Nf3"}, {0, "Nf3"}, {0, "Nf3"}, {0, "1-0"}, {0, "1/2-1/2"}, {0, "e4"},
                               {0, "O-O"}, {0, "0-1"}}));
}

TEST_F(PgnReaderTest, LineNumberAndDroppingTheRestOfALine) {
  std::FILE* f = Source("e4 e5 Nf3\nd4 d5\n");
  EXPECT_EQ(ReadPGNItem(f, 0), kPgnMove);
  EXPECT_STREQ(CommandLine, "e4");
  EXPECT_EQ(ReadPGNItem(f, -2), 1);
  EXPECT_EQ(ReadPGNItem(f, -1), kPgnMove);  // e5 and Nf3 are dropped
  EXPECT_STREQ(CommandLine, "d4");
  EXPECT_EQ(ReadPGNItem(f, -2), 2);
  EXPECT_EQ(ReadPGNItem(nullptr, 0), 0);
  EXPECT_EQ(ReadPGNItem(f, -2), 0);
}

TEST_F(PgnReaderTest, PlayValueComesFromACommentOnTheSameLine) {
  std::FILE* f = Source("e4 {play 40} d4\nc4\n{play 30}\n");
  std::vector<std::pair<std::string, int>> seen;
  while (ReadPGNItem(f, 0) == kPgnMove) seen.emplace_back(CommandLine, BookPlayValue);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"e4", 40}, {"d4", 0}, {"c4", 0}}));
}

TEST_F(PgnReaderTest, CommentsAndVariationsInBothModes) {
  const std::string text = "e4 { a long note (with e4) } e5 (1...c5 2.Nf3) Nf3 {\n[%clk 0:10] d4\n} Nc6 ( { x } ) Bb5\n";
  EXPECT_EQ(Items(text, 0), (std::vector<Item>{{0, "e4"}, {0, "e5"}, {0, "Nf3"}, {0, "Nc6"}, {0, "Bb5"}}));
  // Mode 1: the first move-like word of each comment or variation, with its move number.
  EXPECT_EQ(Items(text, 1), (std::vector<Item>{{0, "e4"}, {2, "a"}, {0, "e5"}, {2, "1...c5"}, {0, "Nf3"},
                                               {2, "d4"}, {0, "Nc6"}, {2, "x"}, {0, "Bb5"}}));
}

// A tag whose name only begins with a known one (EventDate, WhiteFideId, BlackClock in every TWIC game)
// overwrote that one's string.
TEST_F(PgnReaderTest, TagNamesAreComparedExactly) {
  struct Row {
    const char* line;
    char* info;  // the string the line sets; null for a tag that sets none
    const char* value;
  };
  const Row rows[] = {{"[WhiteElo \"2700\"]", PgnWhiteElo, "2700"},
                      {"[White \"Carlsen, M.\"]", PgnWhite, "Carlsen, M."},
                      {"[WhiteFideId \"1503014\"]", nullptr, "1503014"},
                      {"[WhiteTeam \"Reds\"]", nullptr, "Reds"},
                      {"[BlackElo \"2650\"]", PgnBlackElo, "2650"},
                      {"[Black \"Caruana\"]", PgnBlack, "Caruana"},
                      {"[BlackClock \"0:10\"]", nullptr, "0:10"},
                      {"[Event \"Tata Steel\"]", PgnEvent, "Tata Steel"},
                      {"[EventDate \"2024.01.01\"]", nullptr, "2024.01.01"},
                      {"[Round \"3.1\"]", PgnRound, "3.1"},
                      {"  [Site \"Wijk\"]", PgnSite, "Wijk"},
                      {"[Date \"2024.01.13\"]", PgnDate, "2024.01.13"},
                      {"[Result \"1-0\"]", GameResult, "1-0"},
                      {"[Annotator \"x\"]", nullptr, "x"},
                      {"[Event no quotes]", nullptr, ""}};
  std::string text;
  for (const Row& row : rows) text += std::string(row.line) + "\n";
  auto items = Items(text + "\n1. e4\n", 0);
  EXPECT_EQ(items.size(), std::size(rows) + 1);
  EXPECT_EQ(items.back(), (Item{0, "e4"}));
  char* const infos[] = {PgnEvent, PgnSite, PgnRound, PgnDate, PgnWhite, PgnWhiteElo, PgnBlack, PgnBlackElo, GameResult};
  for (const Row& row : rows) {
    for (char* info : infos) {
      if (info != row.info && row.value[0]) {
        EXPECT_STRNE(info, row.value) << row.line;
      }
    }
    if (row.info) {
      EXPECT_STREQ(row.info, row.value) << row.line;
    }
  }
}

TEST_F(PgnReaderTest, TagValuesReadTheirEscapes) {
  Items("[White \"O'Neill, \\\"Tiny\\\" Tim\"]\n[Black \"Back\\\\Slash, B.\"]\n", 0);
  EXPECT_EQ(std::string(PgnWhite), "O'Neill, \"Tiny\" Tim");
  EXPECT_EQ(std::string(PgnBlack), "Back\\Slash, B.");
}

// Regression: a tag value was copied into its 128-byte string without a bound (tag lines may hold 4,095
// characters).
TEST_F(PgnReaderTest, LongTagValuesAreCutAtTheString) {
  std::string value(3000, 'x');
  value.replace(0, 10, "0123456789");
  Items("[Site \"" + value + "\"]\n[Round \"" + value + "\"]\n", 0);
  EXPECT_EQ(std::string(PgnSite), value.substr(0, 127));
  EXPECT_EQ(std::string(PgnRound), value.substr(0, 127));
  EXPECT_EQ(std::string(PgnEvent), "?");  // the neighbours are untouched
  EXPECT_EQ(std::string(PgnDate), "????.??.??");
}

TEST_F(PgnReaderTest, FenTagSetsThePositionUp) {
  auto items = Items("[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\"]\n\n1... Kd7 *\n", 0);
  EXPECT_EQ(items, (std::vector<Item>{{1, "tag"}, {0, "Kd7"}}));
  EXPECT_EQ(GameFen(), "4k3/8/8/8/8/8/4P3/4K3 b - -");
  EXPECT_EQ(WhiteToMove, 0);
  EXPECT_EQ(std::string(InitialPositionText).substr(0, 26), "4k3/8/8/8/8/8/4P3/4K3 b  -");
}

// Regression: the stored start position of one game (its FEN tag, or an earlier "setboard") stayed for the
// games after it, which then started from the wrong position.
TEST_F(PgnReaderTest, EveryGameStartsWithoutTheStoredPosition) {
  RunCommandLine("setboard 4k3/8/8/8/8/8/4P3/4K3 w - -");
  ASSERT_NE(InitialPositionText[0], '\0');
  std::FILE* f = Source("[Event \"a\"]\n\n1. e4 *\n\n[Event \"b\"]\n\n1. d4 *\n");
  EXPECT_EQ(ReadPGNItem(f, 0), kPgnTag);
  EXPECT_EQ(InitialPositionText[0], '\0');
  int first = PgnGameNumber;
  RunCommandLine("setboard 4k3/8/8/8/8/8/4P3/4K3 w - -");
  while (ReadPGNItem(f, 0) != kPgnTag) {
  }
  EXPECT_EQ(PgnGameNumber, first + 1);
  EXPECT_EQ(InitialPositionText[0], '\0');
}

// A tag line after movetext set the next game up at once: the caller that had read ahead (annotation,
// after the last move of a game) then made that move on the new game's board. And the tag strings of
// one game stayed beside those of the next.
TEST_F(PgnReaderTest, FirstTagOfAGameIsHandedOutBeforeItIsApplied) {
  std::FILE* f = Source("[White \"Alpha\"]\n[Round \"1\"]\n\n1. e4 e5 *\n\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n"
                        "[Event \"b\"]\n\n1. Kd2 *\n");
  while (ReadPGNItem(f, 0) != kPgnMove) {
  }
  EXPECT_EQ(ReadPGNItem(f, 0), kPgnMove);
  EXPECT_STREQ(CommandLine, "e5");
  const std::string before = GameFen();
  EXPECT_EQ(ReadPGNItem(f, 0), kPgnTag);  // the FEN line: nothing of it is applied yet
  EXPECT_EQ(GameFen(), before);
  EXPECT_STREQ(PgnWhite, "Alpha");
  EXPECT_EQ(ReadPGNItem(f, 0), kPgnTag);  // [Event]
  EXPECT_EQ(GameFen(), "4k3/8/8/8/8/8/4P3/4K3 w - -");
  EXPECT_STREQ(PgnEvent, "b");
  EXPECT_STREQ(PgnWhite, "unknown");
  EXPECT_STREQ(PgnRound, "?");
  EXPECT_EQ(ReadPGNItem(f, 0), kPgnMove);
  EXPECT_STREQ(CommandLine, "Kd2");
}

TEST_F(PgnReaderTest, LongCommentIsClosedByForce) {
  std::string text = "e4 {\n";
  for (int i = 0; i < 120; ++i) text += ". never closed\n";
  text += "e5\n";
  ::testing::internal::CaptureStdout();
  auto items = Items(text, 0);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR.  comment spans over 100 lines, starting at line 1\n"), std::string::npos) << out;
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front(), (Item{0, "e4"}));
  EXPECT_EQ(items.back(), (Item{0, "e5"}));
}

// Regression: rest-of-line comments (";") and escape lines ("%") were read as movetext, so that a word such
// as "comment:" in them was taken for the pawn move c3.
TEST_F(PgnReaderTest, RestOfLineCommentsAndEscapeLinesAreSkipped) {
  // In a variation the ';' comments out its ")" too: the variation closes on the next line.
  EXPECT_EQ(Items("% e4 comment: escape\ne4 ; comment: c3\ne5; d4\n(d4 ; x)\nd5) c5\nNf3\n", 0),
            (std::vector<Item>{{0, "e4"}, {0, "e5"}, {0, "c5"}, {0, "Nf3"}}));
}

TEST_F(PgnReaderTest, ParseMoveTokenTable) {
  testing::LoadFen(SearchBlocks[0], "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  struct Case {
    const char* text;
    int expected;  // -1 exit, 0 no move, 1 a move
  };
  const Case cases[] = {{"exit", -1}, {"O-O", 1},   {"0-0", 1},   {"O-O+", 1},  {"0-0+", 0}, {"0-0-0", 1},
                        {"o-o-o", 1}, {"12.Kd1", 1}, {"12...Kf1", 1}, {"*", 0}, {"1-0", 0},   {"e4", 0},
                        {"Ra1", 0},   {"Rb1!?", 1}, {"$1", 0}};
  for (const Case& c : cases) {
    int r = ParsePGNMoveToken(SearchBlocks[0], c.text, 0, 1);
    EXPECT_EQ(r < 0 ? -1 : r > 0 ? 1 : 0, c.expected) << c.text;
  }
}

// The fixture lines: [file name, tab,] game, half-moves (or "error"), FEN.
std::vector<std::vector<std::string>> FixtureLines(const std::string& name) {
  std::ifstream in(std::string(TOLVAK_TEST_DATA) + "/" + name);
  std::vector<std::vector<std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
    lines.push_back(fields);
  }
  return lines;
}

TEST_F(PgnReaderTest, TwicGamesEndWhereTheOracleEnds) {
  auto fixture = FixtureLines("pgn_twic0920_final.txt");
  ASSERT_EQ(fixture.size(), 2245u) << "tests/data/pgn_twic0920_final.txt";
  std::vector<int> plies;
  auto finals = ReplayGames(testing::SharedDataPath("pgn/twic0920.pgn"), &plies);
  ASSERT_EQ(finals.size(), fixture.size());
  int wrong = 0;
  for (std::size_t i = 0; i < finals.size(); ++i) {
    if (finals[i] == fixture[i][2] && std::to_string(plies[i]) == fixture[i][1]) continue;
    if (++wrong <= 5)
      ADD_FAILURE() << "game " << i + 1 << ": " << plies[i] << " " << finals[i] << "\n oracle: " << fixture[i][1]
                    << " " << fixture[i][2];
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace tolvak

namespace tolvak {
namespace {

// Every game of the parser-test files ends where the oracle ends, except where the file is outside
// standard PGN: "Z0" (a null move) is no move, so the replay goes on with the next moves that fit
// (41. Bxf3, then Black's 42...Qh1+); Chess960 start positions are refused by the set-up (castling
// rights without the rooks in the corners), so those games are not replayed, save the one whose moves
// happen to fit; the sloppy immortal-games file is compared only where the oracle read a game as it is.
TEST_F(PgnReaderTest, ParserTestFilesEndWhereTheOracleEnds) {
  auto fixture = FixtureLines("pgn_parser_tests_final.txt");
  ASSERT_GT(fixture.size(), 60u) << "tests/data/pgn_parser_tests_final.txt";
  std::map<std::string, std::vector<std::vector<std::string>>> by_file;
  for (auto& line : fixture) by_file[line[0]].push_back(line);
  ASSERT_EQ(by_file.size(), 13u);
  int compared = 0;
  ::testing::internal::CaptureStdout();  // the refused Chess960 set-ups
  for (auto& [file, games] : by_file) {
    std::vector<int> plies;
    auto finals = ReplayGames(testing::SharedDataPath("pgn/parser-tests/" + file), &plies);
    ASSERT_EQ(finals.size(), games.size()) << file;
    for (std::size_t i = 0; i < finals.size(); ++i) {
      const auto& oracle = games[i];
      std::string where = file + " game " + std::to_string(i + 1);
      if (file == "anastasian-lewis.pgn") {
        EXPECT_EQ(plies[i], 82) << where;
        EXPECT_EQ(finals[i], "5rk1/2p1R2p/p5pb/2PPR3/8/2Q2B2/5P2/5K1q w - -") << where;
      } else if (file == "cutechess-fischerrandom.pgn") {
        if (i == 2)
          EXPECT_EQ(finals[i], oracle[3]) << where;
        else
          EXPECT_NE(finals[i], oracle[3]) << where;
      } else if (file == "immortal-games.pgn" && (oracle[2] == "error" || oracle.size() > 4)) {
        continue;
      } else {
        EXPECT_EQ(std::to_string(plies[i]) + " " + finals[i], oracle[2] + " " + oracle[3]) << where;
        ++compared;
      }
    }
  }
  ::testing::internal::GetCapturedStdout();
  EXPECT_GE(compared, 50);
}

}  // namespace
}  // namespace tolvak
