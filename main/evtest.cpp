/*
 * Checks that the evaluation treats mirrored positions alike: each position of a file is set up on
 * the first search block, scored in four forms, and printed only when the scores differ.
 * CommandEvtest takes the file name from the typed line; EvalSymmetryTest reads the positions and
 * mirrors the board by running "flop" and "flip" as commands, with EvaluateForm scoring each
 * stage. The game position and the shared CommandArgs are overwritten on the way.
 */
#include "main/evtest.h"

#include <cstdio>
#include <cstring>

#include "board/game_state.h"
#include "board/output.h"
#include "board/setup.h"
#include "evaluate/evaluate.h"
#include "main/input.h"
#include "main/interpreter.h"
#include "search/search_state.h"
#include "search/transref.h"

namespace tolvak {

namespace {

int EvaluateForm(SearchBlock* root) {
  TrojanCheckAndHashClear(root);
  // Look the pawn structure up afresh rather than trust the block's copy.
  root->pawn_score.key = 0;
  return EvaluatePosition(root, 0, WhiteToMove, -99999, 99999);
}

}  // namespace

void EvalSymmetryTest(const char* filename) {
  SearchBlock* root = SearchBlocks[0];
  std::FILE* file = std::fopen(filename, "r");
  if (!file) {
    std::printf("file %s does not exist.\n", filename);
    std::fflush(stdout);
    return;
  }
  char line[4096];
  while (std::fgets(line, sizeof line, file)) {
    if (char* p = std::strchr(line, '\n')) *p = 0;
    if (char* p = std::strchr(line, '\r')) *p = ' ';
    // '/' is no separator here, so the board field of a FEN stays one word. The words land in the
    // shared CommandArgs, replacing those of the command that started the test.
    int words = TokenizeLine(line, CommandArgs, " ;");
    CommandArgCount = words;
    if (words > 0 && std::strcmp(CommandArgs[0], "end") == 0) break;
    if (words == 0) continue;
    char id[kArgSize] = "";
    bool has_id = false;
    for (int i = 2; i < words; ++i)
      if (std::strcmp(CommandArgs[i], "id") == 0) {
        has_id = true;
        if (i + 1 < words) std::snprintf(id, sizeof id, "%s", CommandArgs[i + 1]);
        break;
      }
    const char* fields[kMaxArgs];
    for (int i = 0; i < words; ++i) fields[i] = CommandArgs[i];
    SetPositionFromFEN(root, words, fields, 0);
    // The mirrored forms cannot keep castling rights.
    for (int ply = 0; ply < 2; ++ply) root->position_state[ply].castle[kBlack] = root->position_state[ply].castle[kWhite] = 0;
    RootWhiteToMove = WhiteToMove;

    int s[4];
    // The steps add up: s[1] is flopped, s[2] flopped and flipped, and s[3] only flipped, because
    // the second flop undoes the first.
    s[0] = EvaluateForm(root);
    RunCommandLine("flop");
    s[1] = EvaluateForm(root);
    RunCommandLine("flip");
    s[2] = EvaluateForm(root);
    RunCommandLine("flop");
    s[3] = EvaluateForm(root);
    if (s[0] == s[1] && s[0] == s[2] && s[0] == s[3]) continue;
    // One more flip undoes the one still in effect, so the board is shown the way round the file
    // gave it.
    RunCommandLine("flip");
    std::printf("FEN = %s\n", line);
    DisplayBoard(stdout, root->pos);
    std::fflush(stdout);
    if (has_id) Print(kDisplayAlways, "id=%s  ", id);
    Print(kDisplayAlways, "wtm=%d  score=%d  %d (flop)  %d (flip)  %d (flop)\n", WhiteToMove, s[0], s[1], s[2], s[3]);
  }
  std::fclose(file);
  // Standard input is the command source again: an input file that ran the test ends here.
  if (!InputIsStandard()) {
    std::fclose(InputStream);
    ClearPendingInput();
  }
  InputStream = nullptr;
}

int CommandEvtest(SearchBlock*) {
  if (Thinking || Pondering) return kRefused;
  // A file name keeps its '/'.
  CommandArgCount = TokenizeLine(CommandLine, CommandArgs, " \t;=");
  if (CommandArgCount < 2) {
    std::printf("usage:  evtest <filename>\n");
    std::fflush(stdout);
    return kDone;
  }
  char name[kArgSize];
  // Copied out because EvalSymmetryTest refills CommandArgs from each line it reads.
  std::snprintf(name, sizeof name, "%s", CommandArgs[1]);
  EvalSymmetryTest(name);
  ForgetLastSearch();
  return kDone;
}

}  // namespace tolvak
