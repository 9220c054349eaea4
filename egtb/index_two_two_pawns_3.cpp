// Index functions of the six-man tables, two against two with pawns.
#include "egtb/index_functions.h"

namespace tolvak {
TB_ROWS_TWO_TWO_PAWNS_3(TOLVAK_TB_DEFINE_INDEX)
}  // namespace tolvak
