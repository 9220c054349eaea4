#include "platform/fatal_exit.h"

#include <cstdio>
#include <cstdlib>

namespace tolvak {

void FatalExit(int code) {
  std::fflush(stdout);
  if (FatalExitHook) FatalExitHook(code);
  // A hook that returned must not let the caller go on past its fault.
  std::exit(code);
}

}  // namespace tolvak
