// The Duplex referee link: "epdcomm" makes the program a slave of the referee over two named pipes,
// one EPD record a line, until the referee disconnects, the input ends or a fault occurs.
#pragma once

#include "epd/kit.h"

namespace tolvak {

struct EPDRecord;

using EPDCommRecordHandler = EPDRecord* (*)(EPDRecord* record, int16* flag);

int16 EPDComm(EPDCommRecordHandler handler, const char* base);
EPDRecord* EPDCommHandler(EPDRecord* record, int16* flag);
int16 EPDRefcomOfRecord(const EPDRecord* record);
int16 EPDRefcomIndex(const char* word);
const char* EPDRefcomName(int index);
const char* EPDRefreqName();

// "h%05hd.pml" and "c%05hd.pgn" of this process (its identifier's low 16 bits, signed).
void EPDLinkFileName(char* out, int size, char prefix, const char* suffix);

}  // namespace tolvak
