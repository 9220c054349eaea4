// The tablebase catalogue: one descriptor row per known table, and the material tree that turns the piece
// counts of a position into the row that holds it.
//
// Rows 1-440 stand in a fixed order (the row number is the table id and part of the material tree's
// answer); row 0 "kk" is a placeholder that is never registered or probed. The static part of a row (id,
// flags, index functions, name, entry counts) never changes. The run-time fields are filled by file
// registration and the block cache.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "egtb/index_scheme.h"

namespace tolvak {

struct CompressedFile;
struct TbCacheBucket;

inline constexpr int kTbTableCount = 440;  // rows 1..440
inline constexpr int kTbMaxParts = 18;     // part slots per side of a split table

// Flag bits of a row; they change how entries are read, never the index.
inline constexpr std::int32_t kTbFlagSymmetric = 1;  // both colours have the same men: only the side-0 file exists
inline constexpr std::int32_t kTbFlag16Bit = 2;      // an entry is two bytes (little-endian), not one
inline constexpr std::int32_t kTbFlagSplit = 4;      // each side's file is stored in parts of 2^31 bytes

// One table of the catalogue. Sides: 0 = the colour named first in the name (white) to move, file
// "<name>.nbw"; 1 = the other colour (black) to move, "<name>.nbb".
struct TablebaseDescriptor {
  std::int32_t id;     // the row number, 1..440
  std::int32_t flags;  // kTbFlag... bits
  // index_function[side]: the side's index function (egtb/index_functions.h), taking the lists in the
  // table's colours; its result is below entries[side] for every input.
  TbIndexFn index_function[2];
  char name[8];  // "k", the first colour's men (q r b n p), "k", the second colour's men; zero-padded
  // entries[side]: length of the side's whole file in entries (bytes for 8-bit rows, byte pairs for 16-bit
  // rows): the side's index range less the few entries at its end that no legal position reaches.
  std::uint64_t entries[2];

  // What registration finds on disk (paths, streams, buckets) lives in the block cache's TbTableSides.
};

// [0] is the placeholder "kk"; [id] for id 1..440.
extern TablebaseDescriptor TablebaseDescriptors[kTbTableCount + 1];

// ---- Material tree ----
// Ten levels, one per count: white pawns, knights, bishops, rooks, queens, then black's, "white" and "black"
// being the colours of the position looked up. A node allows counts 0..max (max = 4 less the counts chosen
// above it). At the last level entry c is a signed table id: +id when the position's colours are the
// table's, -id when the table holds it with the colours exchanged, 0 when no table is known.
struct MaterialTreeNode {
  std::int32_t max;
  MaterialTreeNode* child[5];  // first nine levels
  std::int32_t leaf[5];        // last level
};
inline MaterialTreeNode TbMaterialTreeRoot = {4, {}, {}};

// Sets counts[5] (pawns, knights, bishops, rooks, queens) to zero and counts the letters of text up to the
// next 'k' or the end; returns a pointer to that 'k' (or to the terminating zero).
const char* TbCountPieces(std::int32_t counts[5], const char* text);
// Enters row id into the tree (+id, and -id for the colours exchanged unless the row is symmetric);
// 1 when entered, 0 when its counts do not fit the tree. Entering a row again changes nothing.
int TbRegisterMaterial(int id);
// Builds the tree on its first call in a run; later calls do nothing.
void TbInitMaterialTree();
// One node with max = budget and, when levels_below > 0, a child per count c built with
// (budget - c, levels_below - 1); leaves start at 0.
MaterialTreeNode* TbAllocMaterialNode(int budget, int levels_below);
// counts[10] in the tree's level order -> signed table id of the leaf, or 0 (no table, too many men, or
// the tree not built yet).
int TbLookupMaterial(const std::int32_t counts[10]);

// 1 when any part of the side's table (side 0 for a symmetric row) is registered in the block cache.
int TbTableAvailable(int id, int side);
// The side's index function of row id.
TbIndexFn TbIndexFunction(int id, int side);

}  // namespace tolvak
