#include "platform/process.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace tolvak {

void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

void IgnoreInterrupt() { std::signal(SIGINT, SIG_IGN); }

int RunShellCommand(const char* command) {
  std::fflush(stdout);
  return std::system(command);
}

}  // namespace tolvak
