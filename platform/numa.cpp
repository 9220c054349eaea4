/*
 * Answers which NUMA nodes exist and which processors belong to each. Both queries go through
 * Library(), whose first call tries to load libnuma; the outcome, good or bad, is kept for the
 * rest of the run. The handle stays open because the stored function pointers lead into the
 * library.
 */
#include "platform/numa.h"

#include <dlfcn.h>
#include <unistd.h>

namespace tolvak {

namespace {

struct NumaLibrary {
  int (*available)() = nullptr;
  int (*max_node)() = nullptr;
  int (*node_of_cpu)(int) = nullptr;
  bool loaded = false;
};

// Looked up once by the one caller (the NUMA set-up runs under its own lock).
const NumaLibrary& Library() {
  static const NumaLibrary library = [] {
    NumaLibrary l;
    void* handle = dlopen("libnuma.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return l;
    l.available = reinterpret_cast<int (*)()>(dlsym(handle, "numa_available"));
    l.max_node = reinterpret_cast<int (*)()>(dlsym(handle, "numa_max_node"));
    l.node_of_cpu = reinterpret_cast<int (*)(int)>(dlsym(handle, "numa_node_of_cpu"));
    l.loaded = l.available && l.max_node && l.node_of_cpu;
    return l;
  }();
  return library;
}

}  // namespace

int NumaHighestNodeNumber() {
  const NumaLibrary& l = Library();
  // loaded is tested first, since available can be null without it.
  if (!l.loaded || l.available() < 0) return -1;
  return l.max_node();
}

bool NumaNodeCpus(int node, cpu_set_t* cpus) {
  const NumaLibrary& l = Library();
  // Cleared before the first return, so a failure leaves an empty set.
  CPU_ZERO(cpus);
  if (!l.loaded) return false;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed) && l.node_of_cpu(cpu) == node) CPU_SET(cpu, cpus);
  return true;
}

}  // namespace tolvak
