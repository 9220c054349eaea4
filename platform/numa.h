// The machine's NUMA nodes, asked of libnuma at run time: without the library (or with one node) the
// machine counts as one node.
#pragma once

#include <sched.h>

namespace tolvak {

// Highest node number, or -1 when libnuma is missing or says NUMA is not available.
int NumaHighestNodeNumber();
// The processors of node n (those the process may use); false when unknown.
bool NumaNodeCpus(int node, cpu_set_t* cpus);

}  // namespace tolvak
