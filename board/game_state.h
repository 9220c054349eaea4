// Game state shared by every room. It lives beside the board because position set-up, move text and the
// board checks read and write it as much as the main loop does; the main loop's own bookkeeping stays in
// main/. Written by the main thread only, except the search flags, which are atomic.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>

#include "board/search_block.h"
#include "platform/cache_line.h"

namespace tolvak {

inline int MoveNumber = 1;
inline int WhiteToMove = 1;
inline int RemainingTime[2] = {180000, 180000};  // centiseconds, [0] black, [1] white
inline std::atomic<int> Thinking{0};   // a search for the program's own move runs
inline std::atomic<int> Pondering{0};  // a ponder or analysis search runs
inline int ForceMode = 0;
inline int XboardMode = 0;
inline int AnalyzeModeActive = 0;
// Current command source; null (or stdin) = standard input. The input layer reads it with raw read() on
// its descriptor, never through the stream's own buffer.
inline std::FILE* InputStream = nullptr;
// The command line being run (ExecuteOption reads it from here; at most 4,351 characters).
inline constexpr int kCommandLineSize = 4352;
inline char CommandLine[kCommandLineSize];
inline std::FILE* LogFile = nullptr;
inline std::FILE* HistoryFile = nullptr;
inline char GameResult[128] = "*";
inline int LastSearchValue = 0;
inline int ProgramSide = 0;
inline Move ponder_move = 0;
inline int InputStatus = 0;
inline int ExitPending = 0;
inline int GameOver = 0;
inline PrincipalVariation LastPV{};
// A new position makes the last search's line and its expected reply meaningless.
inline void ForgetLastSearch() {
  ponder_move = 0;
  LastPV.pathl = 0;
  LastPV.pathd = 0;
}
inline OwnCacheLine<std::atomic<int>> AbortSearch{0};
inline OwnCacheLine<std::atomic<int>> TimeAbort{0};
inline int DrawScore[2] = {0, 0};
inline int MoveMadeInGame = 0;
// Copy of the root position taken before each command and search, shown by "display".
inline Position DisplayPosition{};

inline constexpr char Version[] = "23.3 QZ (ZK ltd edition)";

// Directories from the environment and the path commands, at most 127 characters each. The tablebase
// setting may be a list separated by ';'.
inline constexpr int kPathSize = 128;
inline char BookPath[kPathSize] = ".";
inline char LogPath[kPathSize] = ".";
inline char TablebasePath[kPathSize] = "./TB";
inline char RcPath[kPathSize] = ".";
inline int LastMateScore = 0;   // last search value whose magnitude was above 32468
inline int MovesOutOfBook = 0;  // the program's moves since its last book move
// The opponent's legal moves while the program ponders (illegal pseudo-moves set to 0); typed moves
// are matched against it because the block's position is then already one move further.
inline Move PonderMoveList[kMaxMovesPerPosition];
inline int PonderMoveCount = 0;

}  // namespace tolvak

namespace tolvak {

// Game information: the tag values of the game (PGN Event, Site, ...). Filled by the PGN reader and
// "pgn", printed by "savegame", "tags" and the annotation header; they survive new games, and the PGN
// reader puts them back to these defaults at the first tag of every game it reads. Each holds
// at most 127 characters: every writer cuts at the buffer (SetGameInfo).
inline constexpr int kGameInfoSize = 128;
inline char PgnEvent[kGameInfoSize] = "?";
inline char PgnSite[kGameInfoSize] = "?";
inline char PgnRound[kGameInfoSize] = "?";
inline char PgnDate[kGameInfoSize] = "????.??.??";
inline char PgnWhite[kGameInfoSize] = "unknown";
inline char PgnWhiteElo[kGameInfoSize] = "";
inline char PgnBlack[kGameInfoSize] = "Tolvak 23.3 QZ (ZK ltd edition)";
inline char PgnBlackElo[kGameInfoSize] = "";
// GameResult (above) is the ninth; it has the same size.
static_assert(sizeof GameResult == kGameInfoSize);

// Copies text into one of the strings above (or GameResult), cut at 127 characters.
inline void SetGameInfo(char* info, const char* text) {
  std::size_t n = 0;
  while (n + 1 < kGameInfoSize && text[n]) {
    info[n] = text[n];
    ++n;
  }
  info[n] = '\0';
}

// The defaults above again: a game read from PGN gets no tag value of the game before it.
inline void ResetGameInfo() {
  SetGameInfo(PgnEvent, "?");
  SetGameInfo(PgnSite, "?");
  SetGameInfo(PgnRound, "?");
  SetGameInfo(PgnDate, "????.??.??");
  SetGameInfo(PgnWhite, "unknown");
  SetGameInfo(PgnWhiteElo, "");
  SetGameInfo(PgnBlack, "Tolvak 23.3 QZ (ZK ltd edition)");
  SetGameInfo(PgnBlackElo, "");
  SetGameInfo(GameResult, "*");
}

}  // namespace tolvak
