/*
 * Puts the program's settings back to their start-up values, each group through its own reset
 * function; ProgramMain runs this before it reads the environment, arguments or start-up file.
 */
#include "board/game_state.h"
#include "book/book_probe.h"
#include "egtb/tablebase_settings.h"
#include "evaluate/personality.h"
#include "main/clock_commands.h"
#include "main/game_commands.h"
#include "main/input.h"
#include "main/opponent_commands.h"
#include "main/startup.h"
#include "platform/startup_values.h"
#include "search/search_state.h"

namespace tolvak {

namespace {

// Captures the values during static initialisation, before a command can change them. A setting
// left out of this list is not restored by Restore().
const StartupValues kMainAtStartup(AcceptDraws, OfferDraws, DrawOfferPending, DrawOffered, ResignThreshold,
                                   ResignCount, DrawOfferCount, ResignCounter, DrawOfferCounter, FlagEnabled,
                                   SpeechEnabled, AlarmCharacter, LearnValue, NewGamePending, PendingPing,
                                   GameDefaults, PendingOwnClock, PendingOpponentClock, NextLogNumber);

}  // namespace

void ResetMainSettings() {
  kMainAtStartup.Restore();
  ResetOpponentLists();
  ResetInputState();
}

void ResetProgramSettings() {
  ResetGameState();
  ResetEvaluationSettings();
  ResetTablebaseSettings();
  ResetSearchSettings();
  ResetBookSettings();
  ResetMainSettings();
}

}  // namespace tolvak
