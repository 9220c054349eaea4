#include "epd/glue.h"

#include <cstdio>

#include "epd/kit.h"

namespace tolvak {

// The kit stands; its commands are not here yet, so no line is an EPD command so far.

void EGInit() {
  std::printf("EPD Kit revision date: 1996.04.21\n");
  std::fflush(stdout);
  EPDInit();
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
