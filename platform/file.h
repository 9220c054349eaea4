// Opening the files that commands read: only a regular file will do. A FIFO would block the open until
// a writer came, and a device such as /dev/zero never ends, so neither may reach a reader.
#pragma once

#include <cstdio>

namespace tolvak {

// The file at path opened for reading ("r"), or null when it cannot be opened or is no regular file.
std::FILE* OpenRegularFile(const char* path);

}  // namespace tolvak
