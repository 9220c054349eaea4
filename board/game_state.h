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

// ---------------------------------------------------------------- the game
// Written by the game commands, set-up and the main loop as moves are made and taken back; a new game
// puts them to the start position (StartNewGame).
inline int MoveNumber = 1;
inline int WhiteToMove = 1;
// Written by the clocks ("time", "otim", "level") and the main loop after each move; a new game sets
// both to the primary time.
inline int RemainingTime[2] = {180000, 180000};  // centiseconds, [0] black, [1] white

// ---------------------------------------------------------------- what runs now
// Set by the main loop and the analysis tools around a search, cleared when it returns.
inline std::atomic<int> Thinking{0};   // a search for the program's own move runs
inline std::atomic<int> Pondering{0};  // a ponder or analysis search runs
// "force" sets it, "go", "white", "black" and a new game clear it.
inline int ForceMode = 0;
// Set for good by "xboard" (or the protocol's first command); never reset while the program runs.
inline int XboardMode = 0;
// Set while "analyze" runs its loop.
inline int AnalyzeModeActive = 0;
// Current command source; null (or stdin) = standard input. The input layer reads it with raw read() on
// its descriptor, never through the stream's own buffer.
inline std::FILE* InputStream = nullptr;
// The command line being run (ExecuteOption reads it from here; at most 4,351 characters).
inline constexpr int kCommandLineSize = 4352;
inline char CommandLine[kCommandLineSize];
inline std::FILE* LogFile = nullptr;
inline std::FILE* HistoryFile = nullptr;
// "result" and the game-end checks write it; a new game sets "*".
inline char GameResult[128] = "*";
// Value of the program's last move (the main loop, after each search); a new game clears it.
inline int LastSearchValue = 0;
// The side the program plays: the main loop sets it before each search of its own move.
inline int ProgramSide = 0;
// The expected reply of the last search, and its line: written by the driver, forgotten by a new game
// and every new position (ForgetLastSearch).
inline Move ponder_move = 0;
// What the input read during a search asks for (the thinking-input handlers write it, the main loop and
// the analysis loop act on it and clear it).
inline int InputStatus = 0;
// "end"/"quit" set it; the program ends when the running search returns. Never cleared.
inline int ExitPending = 0;
// Set by the game-end checks of the main loop; cleared by a new game and by every new position.
inline int GameOver = 0;
inline PrincipalVariation LastPV{};
// A new position makes the last search's line and its expected reply meaningless.
inline void ForgetLastSearch() {
  ponder_move = 0;
  LastPV.pathl = 0;
  LastPV.pathd = 0;
}
// Stop flags of the running search: the input and time checks set them, the driver clears them at every
// search start. Read by every search thread.
inline OwnCacheLine<std::atomic<int>> AbortSearch{0};
inline OwnCacheLine<std::atomic<int>> TimeAbort{0};
// Draw value by side to move, set by the driver from AbsoluteDrawScore at every search start; a new game
// clears it.
inline int DrawScore[2] = {0, 0};
// Set by the first move of a game (so the next new game opens a fresh log pair); a new game clears it.
inline int MoveMadeInGame = 0;
// Copy of the root position taken before each command and search, shown by "display".
inline Position DisplayPosition{};

inline constexpr char Version[] = "23.3 QZ (ZK ltd edition)";

// Directories from the environment and the path commands, at most 127 characters each. The tablebase
// setting may be a list separated by ';'. Written by start-up and "logpath", "bookpath", "tbpath" only.
inline constexpr int kPathSize = 128;
inline char BookPath[kPathSize] = ".";
inline char LogPath[kPathSize] = ".";
inline char TablebasePath[kPathSize] = "./TB";
inline char RcPath[kPathSize] = ".";
// Written by the main loop after each search; every new position clears the first, a new game the second.
inline int LastMateScore = 0;   // last search value whose magnitude was above 32468
inline int MovesOutOfBook = 0;  // the program's moves since its last book move
// The opponent's legal moves while the program ponders (illegal pseudo-moves set to 0); typed moves
// are matched against it because the block's position is then already one move further. Written by the
// main loop when pondering starts.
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

// Puts the game state above, the paths, the game information, the display options and the program's
// random generator back to their start-up values (open files stay as they are). Start-up and the test
// fixtures call it; "new" resets only the game's own part (StartNewGame).
void ResetGameState();

}  // namespace tolvak
