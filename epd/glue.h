// The EPD glue: the 26 "epd" commands offered to the command interpreter, their dispatch, the token
// chain the handlers read their parameters from, the glue's output routines, and the help.
#pragma once

#include <cstddef>
#include <cstdint>

#include "epd/kit.h"

namespace tolvak {

struct EPDGame;

// Starts the toolkit; prints its revision line.
void EGInit();
// 1 when the first word of line is one of the EPD commands (exact words, no abbreviations).
int EGIsEPDCommand(const char* line);
// Runs an EPD command line; 1 done, 0 failed.
int EGCommand(const char* line);

// Output: straight to standard output, never to the log.
inline constexpr int kEGOutputBufferSize = 256;
inline char EGOutputBuffer[kEGOutputBufferSize];
void EGPrint(const char* text);
void EGPrintLine(const char* text);
void EGPrintBuffer();
// printf into EGOutputBuffer (cut at its size) and print it.
[[gnu::format(printf, 1, 2)]] void EGPrintFormatted(const char* format, ...);

// The glue's game: its tags and result are what the PGN commands export.
inline EPDGame* EGCurrentGame = nullptr;

// The token chain of the current glue line; token 0 is the command word.
struct EPDToken {
  char* text;
  EPDToken* prev;
  EPDToken* next;
};
inline EPDToken* EPDTokenChainHead = nullptr;
inline EPDToken* EPDTokenChainTail = nullptr;
void EPDBuildTokenChain(const char* text);
EPDToken* EPDNewTokenNode(const char* text);
void EPDReleaseTokenChain();
const char* EPDTokenChainItem(int index);
int EPDTokenChainLength();

inline constexpr int kEGCommandCount = 26;
inline const char* EGCommandNames[kEGCommandCount];
inline const char* EGCommandDescriptions[kEGCommandCount];
int16 EPDGlueCommandIndex(const char* word);

// The first step of every handler: 1 when the line has exactly count parameters, else the count message.
int EGCheckParameterCount(int count);

// The one parser of numbers typed into glue commands: decimal, optional sign, the whole word, inside
// [low, high]. 0 when the word is no such number.
int EGParseInteger(const char* text, long low, long high, long* value);

// Handlers of the table (1 success, 0 failure).
int16 EGProcessAPGN();
int16 EGProcessBFIX();
int16 EGProcessCICS();
int16 EGProcessCOMM();
int16 EGProcessDPGN();
int16 EGProcessDSML();
int16 EGProcessDSTR();
int16 EGProcessDTPV();
int16 EGProcessENUM();
int16 EGProcessHELP();
int16 EGProcessLPGN();
int16 EGProcessLREC();
int16 EGProcessMORE();
int16 EGProcessPFDN();
int16 EGProcessPFDR();
int16 EGProcessPFGA();
int16 EGProcessPFLC();
int16 EGProcessPFOP();
int16 EGProcessSCOR();
int16 EGProcessSHOW();
int16 EGProcessSPGN();
int16 EGProcessSTPV();
int16 EGProcessTEST();

// The PGN text of the engine's game replayed from its history file (released by the caller), or null.
char* EGGameToPGN();

// Calls into the game room, defined there (main/). The pause of "epdhelp": waits for a line through the
// program's own input reader, or returns at once when input is no terminal or in protocol mode.
void EGHostPause();
// Slots of the game-history file (HistoryFile): the word of a slot, and a move text written to a slot.
bool EGReadHostHistorySlot(int slot, char* word, std::size_t size);
void EGWriteHostHistorySlot(int slot, const char* text);

}  // namespace tolvak
