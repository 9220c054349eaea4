// PGN games of the kit: the game list, tags from ptp, the exact text layout (one golden game, made of a
// chess.js game and read back by chess.js and pgn-extract), result markers and long tag values.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "epd/kit_pgn.h"
#include "epd_test_support.h"

namespace tolvak {
namespace {

using namespace epdtest;

class KitPgn : public KitTest {
 protected:
  void TearDown() override {
    while (EPDGameListHead != nullptr) EPDGameRelease(EPDGameListHead);
  }
};

std::string Text(char* text) {
  std::string out = text;
  EPDMemoryRelease(text);
  return out;
}

const char* kEmptyTags =
    "[Event \"\"]\n[Site \"\"]\n[Date \"\"]\n[Round \"\"]\n[White \"\"]\n[Black \"\"]\n[Result \"\"]\n";

// The fixture game: moves as coordinates and SAN, and its result.
struct FixtureGame {
  std::vector<std::string> coordinates, san;
  std::string result;
};

FixtureGame LoadGame() {
  const auto lines = ReadLines(TestDataPath("epd_kit_game.txt"));
  FixtureGame game;
  if (lines.size() < 3) {
    ADD_FAILURE() << "fixture epd_kit_game.txt missing or short";
    return game;
  }
  std::istringstream a(lines[0]), b(lines[1]);
  std::string word;
  while (a >> word) game.coordinates.push_back(word);
  while (b >> word) game.san.push_back(word);
  game.result = lines[2];
  return game;
}

// Plays the fixture game into a new kit game with tags, as the glue replays a game.
EPDGame* PlayFixtureGame(const FixtureGame& fixture) {
  EPDGame* game = EPDGameCreate();
  const char* tags[7] = {"Kit layout", "Tolvak", "2026.12.26", "1", "Random, A.", "Random, B.", "1-0"};
  for (int i = 0; i < 7; ++i) EPDPGNSetTag(game, i, tags[i]);
  EPDPGNSetResult(game, kEPDResultWhiteWins);
  EPDResetPosition();
  EPDGenerateMoves();
  for (std::size_t i = 0; i < fixture.san.size(); ++i) {
    EPDMove* move = EPDSANDecode(fixture.san[i].c_str());
    EXPECT_NE(move, nullptr) << fixture.san[i];
    if (move == nullptr) break;
    EXPECT_EQ(Coordinates(*move), fixture.coordinates[i]) << fixture.san[i];
    EPDGameAppendMove(game, move);
    EPDExecuteUpdate(move);
    EPDClearPlayStacks();
    EPDGenerateMoves();
  }
  return game;
}

TEST_F(KitPgn, NewGame) {
  EPDGame* game = EPDGameCreate();
  EXPECT_EQ(Text(EPDPGNGenerate(game)), std::string(kEmptyTags) + "\n*\n\n");
  EXPECT_EQ(EPDGameMoveCount(game), 0);
  EXPECT_EQ(EPDPGNGetResult(game), kEPDResultNone);
  EPDPGNSetResult(game, kEPDResultDraw);
  EXPECT_EQ(Text(EPDPGNMovetext(game)), "1/2-1/2\n");
  EPDPGNSetResult(game, kEPDResultWhiteWins);
  EPDPGNSetTag(game, EPDPGNTagIndex("Result"), "0-1");  // the tag and the marker are independent
  EXPECT_EQ(Text(EPDPGNGenerate(game)),
            "[Event \"\"]\n[Site \"\"]\n[Date \"\"]\n[Round \"\"]\n[White \"\"]\n[Black \"\"]\n"
            "[Result \"0-1\"]\n\n1-0\n\n");
  EXPECT_EQ(EPDPGNTagIndex("result"), -1);
  EXPECT_EQ(EPDPGNTagIndex("Round"), 3);
  EXPECT_STREQ(EPDPGNTagName(1), "Site");
}

TEST_F(KitPgn, GoldenLayout) {
  const FixtureGame fixture = LoadGame();
  ASSERT_FALSE(fixture.san.empty());
  EPDGame* game = PlayFixtureGame(fixture);
  EXPECT_EQ(EPDGameMoveCount(game), static_cast<int16>(fixture.san.size()));
  const std::string pgn = Text(EPDPGNGenerate(game));
  EXPECT_EQ(pgn, ReadFile(TestDataPath("epd_kit_game.pgn")));

  // The layout rules, checked on the text itself.
  std::istringstream lines(pgn.substr(pgn.find("\n\n") + 2));
  std::string line, items;
  int count = 0;
  while (std::getline(lines, line) && !line.empty()) {
    ++count;
    EXPECT_LE(line.size(), 79u) << line;
    EXPECT_NE(line.front(), ' ') << line;
    EXPECT_NE(line.back(), ' ') << line;
    items += (items.empty() ? "" : " ") + line;
  }
  EXPECT_GT(count, 3);
  std::string expected;
  for (std::size_t i = 0; i < fixture.san.size(); ++i) {
    if (i % 2 == 0) expected += std::to_string(i / 2 + 1) + ". ";
    expected += fixture.san[i] + " ";
  }
  EXPECT_EQ(items, expected + "1-0");
}

// pgn-extract (Debian) reads the golden game without a complaint and finds every move.
TEST_F(KitPgn, PgnExtractReadsTheGoldenGame) {
  const std::string golden = TestDataPath("epd_kit_game.pgn");
  // Debian puts it in /usr/games, which is not always on the search path.
  const std::string program =
      access("/usr/games/pgn-extract", X_OK) == 0 ? "/usr/games/pgn-extract" : "pgn-extract";
  const std::string command = program + " -s -Wsan --nocomments " + golden + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 127) << "pgn-extract is missing: run tools/setup.sh";
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_EQ(output.find("Failed"), std::string::npos) << output;
  EXPECT_EQ(output.find("Line number"), std::string::npos) << output;
  const FixtureGame fixture = LoadGame();
  for (char& c : output)
    if (c == '\n') c = ' ';
  std::istringstream words(output.substr(output.find("\"1-0\"]") + 6));
  std::string word;
  std::vector<std::string> san;
  while (words >> word)
    if (!std::isdigit(static_cast<unsigned char>(word[0]))) san.push_back(word);
  EXPECT_EQ(san, fixture.san) << output;
  EXPECT_NE(output.find(" 1-0"), std::string::npos) << output;
}

TEST_F(KitPgn, BlackFirstAndNumbering) {
  ASSERT_TRUE(SetKitPosition("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"));
  EPDCurrentState.fullmove_number = 12;
  EPDGame* game = EPDGameCreate();
  for (const char* text : {"Nf6", "e5", "Nd5", "d4"}) {
    EPDMove* move = EPDSANDecode(text);
    ASSERT_NE(move, nullptr) << text;
    EPDGameAppendMove(game, move);
    EPDExecuteUpdate(move);
    EPDClearPlayStacks();
    EPDGenerateMoves();
  }
  EXPECT_EQ(Text(EPDPGNMovetext(game)), "12. ... Nf6 13. e5 Nd5 14. d4 *\n");
  EXPECT_EQ(game->first_move->state.color, kEPDBlack);
  EXPECT_EQ(game->first_move->state.fullmove_number, 12);
  EXPECT_EQ(game->first_move->packed_board[14], 0xC0);  // e4 white pawn low, f4 empty high
}

TEST_F(KitPgn, WrapsItemsBelowEightyColumns) {
  // Forty knight moves: items of 3 and 4 characters; the break comes where one more item would reach 80.
  EPDGame* game = EPDGameCreate();
  const char* cycle[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  for (int i = 0; i < 40; ++i) {
    EPDMove* move = EPDSANDecode(cycle[i % 4]);
    ASSERT_NE(move, nullptr);
    EPDGameAppendMove(game, move);
    EPDExecuteUpdate(move);
    EPDClearPlayStacks();
    EPDGenerateMoves();
  }
  // The first line fills 79 columns and ends with the number "8.", whose move opens the next line.
  const std::string expected =
      "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 6. Ng1 Ng8 7. Nf3 Nf6 8.\n"
      "Ng1 Ng8 9. Nf3 Nf6 10. Ng1 Ng8 11. Nf3 Nf6 12. Ng1 Ng8 13. Nf3 Nf6 14. Ng1 Ng8\n"
      "15. Nf3 Nf6 16. Ng1 Ng8 17. Nf3 Nf6 18. Ng1 Ng8 19. Nf3 Nf6 20. Ng1 Ng8 *\n";
  ASSERT_EQ(expected.find('\n'), 79u);
  EXPECT_EQ(Text(EPDPGNMovetext(game)), expected);
}

TEST_F(KitPgn, TagsFromPtp) {
  EPDGame* game = EPDGameCreate();
  EPDPGNSetTag(game, 4, "Old");
  EPDRecord* record = EPDDecode("4k3/8/8/8/8/8/8/4K3 w - - ptp Event Test Foo x White;");
  ASSERT_NE(record, nullptr);
  EPDPGNTagsFromPTP(game, record);
  EXPECT_STREQ(EPDPGNGetTag(game, 0), "Test");
  EXPECT_STREQ(EPDPGNGetTag(game, 4), "Old");  // the lone last operand is ignored
  EPDReleaseRecord(record);
  record = EPDDecode("4k3/8/8/8/8/8/8/4K3 w - - ptp Result \"1-0\" Site \"Here and there\";");
  EPDPGNTagsFromPTP(game, record);
  EXPECT_STREQ(EPDPGNGetTag(game, 6), "1-0");
  EXPECT_STREQ(EPDPGNGetTag(game, 1), "Here and there");
  EXPECT_EQ(EPDPGNGetResult(game), kEPDResultNone);  // the result index is not touched
  EPDReleaseRecord(record);
  record = EPDDecode("4k3/8/8/8/8/8/8/4K3 w - - id x;");
  EPDPGNTagsFromPTP(game, record);
  EPDPGNTagsFromPTP(game, nullptr);
  EXPECT_STREQ(EPDPGNGetTag(game, 0), "Test");
  EPDReleaseRecord(record);
}

TEST_F(KitPgn, GameList) {
  EPDGame* a = EPDGameCreate();
  EXPECT_EQ(EPDGameListHead, a);
  EXPECT_EQ(EPDGameListTail, a);
  EPDGameRelease(a);
  EXPECT_EQ(EPDGameListHead, nullptr);
  EXPECT_EQ(EPDGameListTail, nullptr);
  a = EPDGameCreate();
  EPDGame* b = EPDGameCreate();
  EPDGame* c = EPDGameCreate();
  EPDGameRelease(b);
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(c->prev, a);
  EPDGameRelease(a);
  EXPECT_EQ(EPDGameListHead, c);
  EXPECT_EQ(c->prev, nullptr);
  EPDGameRelease(nullptr);
  EPDGameDestroy(nullptr);
}

TEST_F(KitPgn, LongTagValueIsCutAtTheLineBuffer) {
  // A value longer than the 256-byte line holds (a ptp value from the referee can be) is cut so that the
  // line still closes; formed as given, it ran past the buffer.
  EPDGame* game = EPDGameCreate();
  const std::string value(300, 'v');
  EPDPGNSetTag(game, 0, value.c_str());
  EPDPGNSetTag(game, 6, value.c_str());
  EPDPGNSetTag(game, 1, std::string(243, 's').c_str());
  const std::string tags = Text(EPDPGNTagSection(game));
  std::istringstream lines(tags);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "[Event \"" + std::string(244, 'v') + "\"]");
  std::getline(lines, line);
  EXPECT_EQ(line, "[Site \"" + std::string(243, 's') + "\"]");  // fits whole
  for (int i = 0; i < 5; ++i) std::getline(lines, line);
  EXPECT_EQ(line, "[Result \"" + std::string(243, 'v') + "\"]");
  EXPECT_EQ(line.size() + 1, 255u);
  EXPECT_STREQ(EPDPGNGetTag(game, 0), value.c_str());  // the stored value stays whole
}

}  // namespace
}  // namespace tolvak
