/*
 * Wraps the POSIX calls under command input, retrying those that a signal interrupts.
 */
#include "platform/input.h"

#include <cerrno>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvak {

int DescriptorHasInput(int fd) {
  pollfd p{fd, POLLIN, 0};
  int n;
  do {
    // The zero timeout makes this a test that never waits.
    n = poll(&p, 1, 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return 1;  // a descriptor we cannot even poll: let the reader find out what is wrong
  // Hang-up and errors count as input so that the caller reads and meets the end or the error.
  return (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) ? 1 : 0;
}

int DescriptorIsTerminal(int fd) { return isatty(fd) ? 1 : 0; }

long ReadDescriptor(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = read(fd, buffer, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -1;
  }
}

std::FILE* OpenCommandSource(const char* path) {
  std::FILE* file = std::fopen(path, "r");
  if (!file) return nullptr;
  struct stat info;
  // The type is checked on the open descriptor, so it describes the very file that will be read.
  if (fstat(fileno(file), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode))) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

}  // namespace tolvak
