// Putting a position into a search block (the initial array, the stored start position, a FEN record),
// the plain-impossibility test of a set-up position, the consistency check of all redundant board fields,
// and the two board mirrors behind "flip" and "flop".
#pragma once

#include "board/search_block.h"

namespace tolvak {

// The stored start position: FEN fields separated by blanks, written by "savepos *" after every set-up;
// empty means the standard initial array. A new game and book creation empty it.
inline constexpr int kInitialPositionTextSize = 256;
inline char InitialPositionText[kInitialPositionTextSize] = "";

// 1 when the last FEN set-up was refused and the initial position stands in its place; 0 after an
// accepted one and after SetInitialPosition. Written by SetPositionFromFEN and SetInitialPosition; the
// test runner sets -1 before a command to see whether that command set a position up at all.
inline int SetUpRefused = 0;

// The stored line when one is set, else the standard array. Leaves MoveNumber alone.
void SetInitialPosition(SearchBlock* block);

// fields[0] placement, [1] side to move, [2] castling, [3] en passant square; only `count` of them exist.
// stored_line is 1 when the fields come from InitialPositionText. A rejected record leaves the position
// that SetInitialPosition gives.
void SetPositionFromFEN(SearchBlock* block, int count, const char* const* fields, int stored_line);

// 1 (after printing every reason) when the block's position cannot be a chess position with WhiteToMove
// to move, else 0.
int PositionIsIllegal(SearchBlock* block);

// Cross-checks bitboards, board, counts, material and keys of the block; on any disagreement prints a dump
// and ends the process with exit code 1. move is the last move made, label names the caller.
void ValidatePosition(SearchBlock* block, int ply, Move move, const char* label);

// The four FEN fields of the block's game position with wtm to move, as "savepos" writes them:
// placement, side, castling rights (" -" after the side's blank when there are none), en passant square.
void PositionFields(SearchBlock* block, int wtm, char* out, int size);

// Exchanges the colours (rank 1 with rank 8 ...), the side to move and the castling rights.
void FlipPosition(SearchBlock* block);
// Mirrors the board left to right; rights whose king and rook are no longer at home are dropped.
void FlopPosition(SearchBlock* block);

}  // namespace tolvak
