// Input descriptors: readiness without blocking, terminal test, raw reads.
#pragma once

#include <cstddef>
#include <cstdio>

namespace tolvak {

// 1 when a read on fd would not block: data waiting, the writer gone (hang-up) or an error on the
// descriptor. A closed front-end pipe therefore counts as input at once.
int DescriptorHasInput(int fd);

// 1 when fd is a terminal.
int DescriptorIsTerminal(int fd);

// One read of at most size bytes, retried when a signal interrupts it. Returns the byte count, 0 at end of
// file, -1 on any other error.
long ReadDescriptor(int fd, char* buffer, std::size_t size);

// Opens path for reading as a command source: a regular file or a pipe (FIFO). Null for anything else
// (missing, unreadable, a directory, a device), whose reads would fail or never end.
std::FILE* OpenCommandSource(const char* path);

}  // namespace tolvak
