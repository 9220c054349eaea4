#include "search/parallel.h"

namespace tolvak {

// No helper threads exist yet, so no node is ever split.
int SplitSearch(SearchBlock*) { return 0; }
int RootSplitAllowed() { return 0; }

}  // namespace tolvak
