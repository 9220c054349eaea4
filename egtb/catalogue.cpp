/*
 * Turns the piece counts of a position into the signed id of the table that holds it.
 * TbInitMaterialTree has to run before TbRegisterMaterial, which walks existing nodes and only
 * writes leaves; without the tree, registration and lookup meet a null child and return 0.
 * TbLookupMaterial changes nothing, so threads can share the finished tree. The other routines
 * read the static rows or ask the block cache whether a side has files.
 */
#include "egtb/catalogue.h"

#include "egtb/block_cache.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "egtb/index_functions.h"
#include "platform/fatal_exit.h"

namespace tolvak {

#define TOLVAK_TB_DESCRIPTOR(id, camel, name, flags, short0, short1)                                  \
  {id, flags, {&TbIndex##camel##Wtm, &TbIndex##camel##Btm}, name, {kTbSideEntries<id, 0>, kTbSideEntries<id, 1>}},
TablebaseDescriptor TablebaseDescriptors[kTbTableCount + 1] = {
    {0, kTbFlagSymmetric, {nullptr, nullptr}, "kk", {0, 0}},
    TB_TABLE_ROWS(TOLVAK_TB_DESCRIPTOR)};
#undef TOLVAK_TB_DESCRIPTOR

namespace {
bool MaterialTreeBuilt = false;

int KindOfLetter(char c) {
  switch (c) {
    case 'p': return 0;
    case 'n': return 1;
    case 'b': return 2;
    case 'r': return 3;
    case 'q': return 4;
    default: return -1;
  }
}

// Walks the tree with white's and black's counts; stores value at the leaf. 0 when a count does not fit.
int StoreLeaf(const std::int32_t* white, const std::int32_t* black, int value) {
  MaterialTreeNode* node = &TbMaterialTreeRoot;
  for (int level = 0; level < 10; ++level) {
    const int c = level < 5 ? white[level] : black[level - 5];
    // Each node's max is what the levels above left of four men, so this test keeps c inside the
    // five slots and refuses, for example, three pawns with two knights.
    if (!node || c < 0 || c > node->max) return 0;
    if (level == 9) {
      node->leaf[c] = value;
      return 1;
    }
    node = node->child[c];
  }
  return 0;
}
}  // namespace

const char* TbCountPieces(std::int32_t counts[5], const char* text) {
  for (int i = 0; i < 5; ++i) counts[i] = 0;
  for (; *text && *text != 'k'; ++text) {
    const int kind = KindOfLetter(*text);
    if (kind >= 0) counts[kind]++;
  }
  return text;
}

MaterialTreeNode* TbAllocMaterialNode(int budget, int levels_below) {
  MaterialTreeNode* node = new (std::nothrow) MaterialTreeNode{};
  if (!node) {
    std::printf("*** Cannot allocate %d bytes of memory\n", static_cast<int>(sizeof(MaterialTreeNode)));
    FatalExit(1);
  }
  node->max = budget;
  if (levels_below > 0)
    for (int c = 0; c <= budget; ++c) node->child[c] = TbAllocMaterialNode(budget - c, levels_below - 1);
  return node;
}

void TbInitMaterialTree() {
  // Built once on the command thread; read-only for the search threads afterwards.
  if (MaterialTreeBuilt) return;
  MaterialTreeBuilt = true;
  TbMaterialTreeRoot.max = 4;
  for (int p = 0; p <= 4; ++p) {
    MaterialTreeNode* knights = new (std::nothrow) MaterialTreeNode{};
    if (!knights) {
      std::printf("*** Cannot allocate %d bytes of memory\n", static_cast<int>(sizeof(MaterialTreeNode)));
      FatalExit(1);
    }
    knights->max = 4 - p;
    // The root chose pawns and this node knights; the child chooses bishops and has seven more
    // levels below it, ten in all. With p = 1 and n = 2 its budget is 1.
    for (int n = 0; n <= 4 - p; ++n) knights->child[n] = TbAllocMaterialNode(4 - p - n, 7);
    TbMaterialTreeRoot.child[p] = knights;
  }
}

int TbRegisterMaterial(int id) {
  if (id < 1 || id > kTbTableCount) return 0;
  const TablebaseDescriptor& row = TablebaseDescriptors[id];
  std::int32_t first[5], second[5];
  // For a name of the form "kqkr" this starts behind the leading k, counts the q and stops at the
  // second k; the next call counts the r.
  const char* rest = TbCountPieces(first, row.name + 1);
  TbCountPieces(second, *rest ? rest + 1 : rest);
  if (!StoreLeaf(first, second, id)) return 0;
  // Both colour orders of a symmetric row reach the same leaf, so a second store would turn +id
  // into -id.
  if (row.flags & kTbFlagSymmetric) return 1;
  return StoreLeaf(second, first, -id);
}

int TbLookupMaterial(const std::int32_t counts[10]) {
  const MaterialTreeNode* node = &TbMaterialTreeRoot;
  for (int level = 0; level < 10; ++level) {
    const int c = counts[level];
    if (!node || c < 0 || c > node->max) return 0;
    if (level == 9) return node->leaf[c];
    node = node->child[c];
  }
  return 0;
}

int TbTableAvailable(int id, int side) {
  if (id < 1 || id > kTbTableCount || side < 0 || side > 1) return 0;
  if (TablebaseDescriptors[id].flags & kTbFlagSymmetric) side = 0;
  return TbSideRegistered(id, side);
}

TbIndexFn TbIndexFunction(int id, int side) {
  // Id 0 passes here, unlike in TbTableAvailable; its row holds null functions, so the caller
  // still gets nullptr.
  if (id < 0 || id > kTbTableCount || side < 0 || side > 1) return nullptr;
  return TablebaseDescriptors[id].index_function[side];
}

}  // namespace tolvak
