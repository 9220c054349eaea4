// Standard algebraic notation for the kit's moves: the encoder with its twelve options, the flexible
// decoder that tries every option combination the current list can tell apart, and the sort by SAN.
#pragma once

#include "epd/kit.h"

namespace tolvak {

inline constexpr int kEPDSANOptionCount = 12;
inline constexpr int kEPDSANSize = 16;
using EPDSANOptions = int16[kEPDSANOptionCount];

inline char EPDSANBuffer[kEPDSANSize];
inline int16 EPDSANLength = 0;

void EPDSANEncodeAux(const EPDMove* move, char* text, const EPDSANOptions options);
void EPDSANEncode(const EPDMove* move, char* text);
EPDMove* EPDSANDecode(const char* text);
EPDMove* EPDSANDecodeFlex(const char* text);
void EPDSortMovesBySAN();

void EPDSANEncodeChar(char ch);
void EPDSANEncodeFile(int square);
void EPDSANEncodeRank(int square);
void EPDSANEncodeSquare(int square);
void EPDSANEncodeStr(const char* text);
void EPDSANEncodeCapture(int value);
// Advances the vector like an odometer, option 0 fastest; 1 once every combination has been tried.
int EPDSANOptionStep(EPDSANOptions options, const EPDSANOptions limits);

}  // namespace tolvak
