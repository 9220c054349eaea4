// Stand-ins for search routines that the record and annotation commands call before the search room
// defines them. Weak, so that the real definitions replace them as soon as they exist; this file goes
// away then.
#include "search/search.h"
#include "search/time_control.h"

namespace tolvak {

[[gnu::weak]] void AccountTimeControl(int, int) {}

}  // namespace tolvak
