// Registration of the tablebase files found on the tablebase path: for every table side of the catalogue
// its plain, compressed and short-name files, part by part, with the length checks, the material tree and
// the decode pool.
//
// Runs on the command thread while no search probes. Only regular files are tables: anything else of a
// table's name counts as absent. A file that is present but unusable gets its message on standard output
// and its side is not registered; registration goes on with the next table. Only a lack of memory ends
// the program.
#pragma once

#include <cstdint>

namespace tolvak {

inline int TablebasesEnabled = 0;       // 1 once an "egtb" found tables
inline int TbCompressedFilesFound = 0;  // compressed parts registered in this run (never reset)

// Registers everything found in the directories of path_list (separated by "," or ";"; an empty element is
// the current directory). Returns 6, 5, 4 or 3 by the largest registered table, 0 when none was found.
// path_list null: forgets the earlier registration and returns 0.
int TbInitialize(const char* path_list);
// The parts of one table side found in directory; 1 when part 0 is registered after the call.
int TbRegisterTable(const char* directory, int id, int side);
// One part; 1 when registered (now or before), 0 when no file of it is there or when it is unusable (the
// whole side is then given up).
int TbRegisterFile(const char* directory, int id, int side, int part);
// Parts of a side: 1, or for a split row one per 2^31 bytes.
int TbPartCount(int id, int side);

// The file name of a part as registration first tries it: directory, "/" unless the directory is empty or
// ends in one, the table name, ".<part character>" for a split row, ".nbw" or ".nbb". At most size - 1
// characters are written (longer names are cut).
void TbPartFileName(char* out, int size, const char* directory, int id, int side, int part);

}  // namespace tolvak
