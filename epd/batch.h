// EPD batch jobs: files processed record by record (score, purge, cooks, analysis, repair, normalise,
// enumerate, reduce for Bookup).
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/search_block.h"
#include "epd/kit.h"

namespace tolvak {

struct EPDRecord;
struct EPDOperation;

// Scoring totals; sums are 64-bit (the acn sum of a long benchmark passes 2^31).
struct EPDScoreStats {
  int16 acd_present, acn_present, acs_present;
  std::int64_t total_count, solve_count, unsol_count;
  std::int64_t total_acd, solve_acd, unsol_acd;
  std::int64_t total_acn, solve_acn, unsol_acn;
  std::int64_t total_acs, solve_acs, unsol_acs;
};

// Depths that "epdenum" accepts: deeper runs would never end, and a negative depth would recurse until
// the kit's stacks overflow.
inline constexpr long kEPDEnumerateMaxDepth = 20;

int EPDScoreFile(const char* name, EPDScoreStats* stats);
int EPDPurgeOperationFile(const char* opcode, const char* name1, const char* name2);
int EPDRepairFile(const char* name1, const char* name2);
int EPDNormalizeFile(const char* name1, const char* name2);
int EPDEnumerateFile(int16 depth, const char* name1, const char* name2, std::int64_t* total);

int EPDRepairRecord(EPDRecord* record);
void EPDRepairMoveList(EPDOperation* op);
void EPDRepairMove(EPDOperation* op);
void EPDRepairVariation(EPDOperation* op);

// A "pv" operation of the engine's line in SAN, played out from the kit's current position and taken
// back; the line ends at its first move that is no legal kit move.
EPDOperation* EPDPVOperationFromHost(const PrincipalVariation& line);

// 1 when the output name is the open input file itself (same device and inode): writing it would empty
// the input before it is read.
int EPDSameFile(std::FILE* input, const char* output_name);

}  // namespace tolvak
