// Commands that exchange game records with files: "read" and "reada" (replay moves from a PGN file or
// the console), "load" (a named position of a position file), "savegame" (the game as PGN), "pgn" (set a
// tag value) and "tags" (print the tag section).
#pragma once

#include <cstdio>
#include <string>

#include "board/search_block.h"

namespace tolvak {

int CommandRead(SearchBlock* block);      // "read [file]" and "reada [file]"
int CommandLoad(SearchBlock* block);      // "load <file> <title>"
int CommandSavegame(SearchBlock* block);  // "savegame [file]"
int CommandPgn(SearchBlock* block);       // "pgn <tag> <value...>"
int CommandTags(SearchBlock* block);      // "tags"

// Fills the PGN reader's hooks: the console through the command input, a FEN tag through "setboard".
void InstallPgnReaderHooks();

// Puts the game at its start: the stored start position (else the standard array) at move 1; a start
// with Black to move leaves a pass for White in the history, as a set-up does.
void StartGameFromInitialPosition(SearchBlock* block);

// Writes a tag value as PGN needs it: a double quote or a backslash gets a backslash in front.
void WritePgnTagValue(std::FILE* out, const char* value);

// A stored start position (InitialPositionText) as a whole FEN record, which PGN readers require:
// single blanks and the two move counters when they are missing.
std::string FenTagText(const char* stored);

// The nine tag lines of the game record, the date today's.
void WriteTagSection(std::FILE* out);

}  // namespace tolvak
