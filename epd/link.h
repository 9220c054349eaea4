// The glue's link between the engine and the kit: positions both ways, piece, colour and score maps, an
// engine move as a kit move, and the engine's search run for a kit client.
#pragma once

#include "board/position.h"
#include "epd/kit.h"

namespace tolvak {

struct SearchBlock;

int16 EGMapFromHostPiece(int16 code);
int16 EGMapToHostPiece(int16 code);
int16 EGMapFromHostColor(int wtm);
int EGMapToHostColor(int16 colour);
// The EPD "ce" value of an engine score.
int16 EGMapFromHostScore(int value);
// The kit move of an engine move made from the kit's current position; flags 0.
EPDMove EGMapFromHostMove(Move move);

void EGCopyHostPositionToKit(const SearchBlock* block, int wtm);
// The engine's current position into the kit (no generation, stacks untouched).
void EGGetHostPosition();
// The kit's current position into the engine, clearing what belonged to the engine's previous game.
void EGPutHostPosition();

// Runs the engine's search for side (1 white) on the engine's position, Thinking set around it, and
// gives its value; LastPV and LastSearchScore hold its line and value afterwards.
int EGIterate(int side);

}  // namespace tolvak
