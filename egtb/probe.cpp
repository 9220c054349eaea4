#include "egtb/probe.h"

namespace tolvak {

// No tablebases are registered yet: no position is known.
int TablebaseProbe(SearchBlock*, int, int, int*) { return 0; }

}  // namespace tolvak
