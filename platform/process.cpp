/*
 * Sets signal handling and starts other programs, either waiting for them through the shell or
 * leaving them to run alone.
 */
#include "platform/process.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tolvak {

void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

void IgnoreInterrupt() { std::signal(SIGINT, SIG_IGN); }

int RunShellCommand(const char* command) {
  std::fflush(stdout);
  return std::system(command);
}

bool SpawnProgram(const char* program, const char* argument) {
  // Reap what earlier calls left (speech ends quickly; nobody waits for it).
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  pid_t pid;
  char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
  // Flushed before the child starts, so our buffered output comes out ahead of anything it prints.
  std::fflush(stdout);
  return posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) == 0;
}

}  // namespace tolvak
