/*
 * Keeps the start-up values of the listed globals in one static object, built before main runs,
 * from which ResetGameState puts them back.
 */
#include "board/game_state.h"

#include "board/notation.h"
#include "board/output.h"
#include "board/random.h"
#include "board/setup.h"
#include "platform/startup_values.h"

namespace tolvak {

namespace {

// Open files, the command line and the display copy are not settings: their owners set them.
const StartupValues kGameStateAtStartup(MoveNumber, WhiteToMove, RemainingTime, Thinking, Pondering, ForceMode,
                                        XboardMode, AnalyzeModeActive, GameResult, LastSearchValue, ProgramSide,
                                        ponder_move, InputStatus, ExitPending, GameOver, LastPV, AbortSearch,
                                        TimeAbort, DrawScore, MoveMadeInGame, BookPath, LogPath, TablebasePath,
                                        RcPath, LastMateScore, MovesOutOfBook, PonderMoveCount, PgnEvent, PgnSite,
                                        PgnRound, PgnDate, PgnWhite, PgnWhiteElo, PgnBlack, PgnBlackElo,
                                        InitialPositionText, DisplayOptions, LineLength, LongOutput, ProgramRandom);

}  // namespace

// Only variables named in the constructor's list above are restored; a new setting that should
// return to its default has to be added there, or it keeps its last value.
void ResetGameState() { kGameStateAtStartup.Restore(); }

}  // namespace tolvak
