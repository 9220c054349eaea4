#include "egtb/registration.h"

#include <sys/types.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "egtb/block_cache.h"
#include "egtb/catalogue.h"
#include "egtb/compressed.h"
#include "egtb/enumerations.h"
#include "platform/fatal_exit.h"
#include "platform/file.h"

namespace tolvak {

namespace {

constexpr int kNameSize = 512;  // a directory of the path list (at most 127 characters) and a table name
constexpr char kPartCharacters[] = "0123456789abcdefgh";
constexpr int kLastFiveManRow = 145;

// A part that is there but cannot be used (its message is out): the whole side is given up, so that no
// probe reads a side with a part missing in the middle, and registration goes on with the next table.
int SkipDamagedSide(int id, int side) {
  TbSideFiles& files = TbTableSides[id][side];
  for (CompressedFile* compressed : files.compressed)
    if (compressed) TablebaseMemoryUsed -= CompDescriptorBytes(compressed->block_count);
  TbForgetTableSide(id, side);
  return 0;
}

}  // namespace

void TbPartFileName(char* out, int size, const char* directory, int id, int side, int part) {
  const TablebaseDescriptor& row = TablebaseDescriptors[id];
  const std::size_t length = std::strlen(directory);
  const char* separator = length == 0 || directory[length - 1] == '/' ? "" : "/";
  const char* suffix = side ? "nbb" : "nbw";
  if (row.flags & kTbFlagSplit)
    std::snprintf(out, static_cast<std::size_t>(size), "%s%s%s.%c.%s", directory, separator, row.name,
                  kPartCharacters[part], suffix);
  else
    std::snprintf(out, static_cast<std::size_t>(size), "%s%s%s.%s", directory, separator, row.name, suffix);
}

int TbPartCount(int id, int side) {
  const TablebaseDescriptor& row = TablebaseDescriptors[id];
  if (!(row.flags & kTbFlagSplit)) return 1;
  const int shift = (row.flags & kTbFlag16Bit) ? 30 : 31;
  const std::uint64_t parts = (row.entries[side] >> shift) + 1;
  return parts > kTbMaxParts ? kTbMaxParts : static_cast<int>(parts);
}

int TbRegisterFile(const char* directory, int id, int side, int part) {
  const TablebaseDescriptor& row = TablebaseDescriptors[id];
  const bool split = (row.flags & kTbFlagSplit) != 0;
  const bool sixteen_bit = (row.flags & kTbFlag16Bit) != 0;
  if (row.flags & kTbFlagSymmetric) side = 0;
  TbSideFiles& files = TbTableSides[id][side];
  if (files.path[part].load(std::memory_order_relaxed)) return 1;
  // Drive letters do not exist here: a directory such as "C:/tb" is an ordinary relative name.

  char name[kNameSize];
  TbPartFileName(name, kNameSize, directory, id, side, part);
  // The file found: the plain name, or one of the compressed spellings.
  char candidates[4][kNameSize + 8];
  const char* file = name;
  const std::uint64_t expected = row.entries[side];
  CompressedFile* compressed = nullptr;

  // Only regular files count: a directory, a device or a FIFO of a table's name is not a table.
  if (std::FILE* plain = OpenRegularFile(name)) {
    if (!sixteen_bit && expected < (std::uint64_t{1} << 31)) {
      const off_t length = fseeko(plain, 0, SEEK_END) == 0 ? ftello(plain) : -1;
      int usable = 1;
      if (length < 0) {
        std::printf("*** Seek in %s failed\n", name);
        std::fflush(stdout);
        usable = 0;
      } else {
        usable = TbCheckFileLength(expected, split, false, static_cast<std::uint64_t>(length), name);
      }
      if (!usable) {
        std::fclose(plain);
        return SkipDamagedSide(id, side);
      }
    }
    std::fclose(plain);
  } else {
    // The compressed names: <name>.emd, and for an unsplit row the 8.3 spellings <table>_nbw.emd and
    // <table>_nbw_emd, and for up to five men <table>nbw.emd.
    const std::size_t stem = std::strlen(name) - 4;  // before ".nbw"
    const char* suffix = side ? "nbb" : "nbw";
    int count = 0;
    std::snprintf(candidates[count++], sizeof candidates[0], "%s.emd", name);
    if (!split) {
      std::snprintf(candidates[count++], sizeof candidates[0], "%.*s_%s.emd", static_cast<int>(stem), name, suffix);
      std::snprintf(candidates[count++], sizeof candidates[0], "%.*s_%s_emd", static_cast<int>(stem), name, suffix);
      if (id <= kLastFiveManRow)
        std::snprintf(candidates[count++], sizeof candidates[0], "%.*s%s.emd", static_cast<int>(stem), name, suffix);
    }
    std::FILE* stream = nullptr;
    const char* found = nullptr;
    for (int i = 0; i < count && !stream; ++i) {
      stream = OpenRegularFile(candidates[i]);
      found = candidates[i];
    }
    if (!stream) return 0;
    file = found;
    ++TbCompressedFilesFound;
    const int loaded = TbLoadCompressedPart(file, stream, expected, split, sixteen_bit, &compressed);
    std::fclose(stream);
    if (!loaded) return SkipDamagedSide(id, side);
  }

  if (!TbRegisterMaterial(id)) {
    std::printf("*** Unable to register %s\n", file);
    std::fflush(stdout);
    if (compressed) {
      TablebaseMemoryUsed -= CompDescriptorBytes(compressed->block_count);
      CompFreeFile(compressed);
    }
    return SkipDamagedSide(id, side);
  }
  files.split = split;
  files.sixteen_bit = sixteen_bit;
  if (!TbRegisterPart(id, side, part, file, compressed)) {
    std::printf("*** Cannot allocate %d bytes of memory\n", static_cast<int>(std::strlen(file) + 1));
    FatalExit(1);
  }
  return 1;
}

int TbRegisterTable(const char* directory, int id, int side) {
  const int parts = TbPartCount(id, side);
  for (int part = 0; part < parts; ++part)
    if (!TbRegisterFile(directory, id, side, part)) break;
  // A damaged later part gives the whole side up, part 0 with it.
  const int slot = (TablebaseDescriptors[id].flags & kTbFlagSymmetric) ? 0 : side;
  return TbTableSides[id][slot].path[0].load(std::memory_order_relaxed) != nullptr;
}

int TbInitialize(const char* path_list) {
  TablebaseMemoryUsed = 0;
  TbCloseAllFiles();
  TbCacheLruLock.Reset();
  TbDecodePoolLock.Reset();
  for (int id = 1; id < kTbTableRows; ++id)
    for (TbSideFiles& files : TbTableSides[id]) files.lock.Reset();
  TbInitEnumerations();
  TbInitMaterialTree();
  for (int id = 1; id < kTbTableRows; ++id)
    for (int side = 0; side < 2; ++side) TbForgetTableSide(id, side);
  TbFreeDecodePool();
  // Nodes that still name a forgotten side must not be found again.
  TbCacheReset();
  if (!path_list) return 0;

  int highest = 0;
  const char* element = path_list;
  for (;;) {
    const std::size_t length = std::strcspn(element, ",;");
    char directory[kNameSize];
    const std::size_t kept = length < sizeof directory - 1 ? length : sizeof directory - 1;
    std::memcpy(directory, element, kept);
    directory[kept] = '\0';
    for (int id = 1; id <= kTbTableCount; ++id) {
      TbRegisterTable(directory, id, 0);
      if (!(TablebaseDescriptors[id].flags & kTbFlagSymmetric)) TbRegisterTable(directory, id, 1);
    }
    if (element[length] == '\0') break;
    element += length + 1;
  }

  // Counted at the end: a side given up in a later directory no longer counts.
  for (int id = 1; id <= kTbTableCount; ++id)
    if (TbTableSides[id][0].path[0].load(std::memory_order_relaxed) ||
        TbTableSides[id][1].path[0].load(std::memory_order_relaxed))
      highest = id;
  if (TbCompressedFilesFound != 0 && !TbFillDecodePool()) FatalExit(1);
  if (highest >= 146) return 6;
  if (highest >= 36) return 5;
  if (highest >= 6) return 4;
  if (highest >= 1) return 3;
  return 0;
}

}  // namespace tolvak
