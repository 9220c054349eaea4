// The PGN reader: hands a PGN file out one item at a time (a tag pair, a move token, the end of the
// file), storing tag values in the game information of board/game_state.h and skipping comments,
// variations and move numbers. The "read" commands, the annotation tool and book creation use it. Two
// things it needs come from above through hooks that main/ fills at start-up: a FEN tag is set up as
// the "setboard" command does it, and the console is read through the command input.
#pragma once

#include <cstdio>

#include "board/search_block.h"

namespace tolvak {

// Results of ReadPGNItem.
inline constexpr int kPgnEnd = -1;          // end of the file
inline constexpr int kPgnMove = 0;          // a token that may be a move, in CommandLine
inline constexpr int kPgnTag = 1;           // a tag line, whole in CommandLine
inline constexpr int kPgnSuggestion = 2;    // mode 1: the first move-like word of a comment or variation

// Reader state. The line buffer holds the rest of the current line not yet handed out.
inline constexpr int kPgnLineSize = 4096;
inline char PgnLineBuffer[kPgnLineSize];
inline int PgnLineNumber = 0;   // lines read since the last reset
inline int PgnLinePending = 0;  // 1 while PgnLineBuffer may hold further tokens
// Number of the game the reader is in: it grows at the first tag line of every game (the first tag
// after a reset or after movetext). That line is handed out before anything of it is applied, so that
// the caller ends the game before it; at the next call the tag strings are put back to their defaults
// and the line is applied. The stored start position is emptied when the line is handed out, so that
// every game starts from the standard array unless its own FEN tag sets one up.
inline int PgnGameNumber = 0;
// The "play N" percentage of a comment on the same line after the last move token; 0 when none.
inline int BookPlayValue = 0;

// Reads from this stream through the command input (the console, or the current "input" file) rather
// than with stdio, so that nothing typed ahead is lost between the two.
inline std::FILE* const kPgnConsole = stdin;

// The next line of the command input into out (kCommandLineSize bytes); negative at its end. Without it
// the console is read with stdio.
inline int (*PgnConsoleLine)(char* out) = nullptr;
// Sets the position of a FEN tag's value up on the root block, as "setboard <value>" does. Without it a
// FEN tag sets nothing up.
inline void (*PgnFenTagSetUp)(const char* fen) = nullptr;

// file null: reset (result 0). mode -2: the line number, nothing read. mode -1: drop the rest of the
// current line, then as mode 0. Modes 0 and 1: the next item (kPgnEnd, kPgnMove, kPgnTag, and in mode 1
// also kPgnSuggestion).
int ReadPGNItem(std::FILE* file, int mode);

// Called after a reset by a reader that continues the current game ("reada"): the file's first game
// keeps the stored start position.
void PgnContinueCurrentGame();

// 1 when the token holds only "0123456789/-.*" (a result, a move number): it is never an illegal move.
int PgnResultToken(const char* token);

// "ERROR!  move N: X is illegal (line L)", with the reader's line number.
void ReportIllegalPgnToken(int move_number, const char* token);

// Reads on to the next game's first tag (kPgnTag) or to the end (kPgnEnd): the rest of a game whose
// moves cannot be followed.
int SkipToNextGame(std::FILE* file);

// -1 for "exit"; 0 when text is no move (after a leading run of "0123456789./-" it does not begin with
// a letter, the castling "0-0" and "0-0-0" excepted) or names no legal move of side wtm at ply; else the
// move. text is not changed.
int ParsePGNMoveToken(SearchBlock* block, const char* text, int ply, int wtm);

}  // namespace tolvak
