#include "epd/glue.h"

#include <cstdio>

namespace tolvak {

// The toolkit itself is not here yet: no line is an EPD command so far.

void EGInit() {
  std::printf("EPD Kit revision date: 1996.04.21\n");
  std::fflush(stdout);
}

int EGIsEPDCommand(const char*) { return 0; }

int EGCommand(const char* line) {
  if (!EGIsEPDCommand(line)) {
    std::printf("EG fault: can't locate valid EG command\n");
    std::fflush(stdout);
    return 0;
  }
  return 1;
}

}  // namespace tolvak
