// Index functions of the six-man tables, three against one with pawns.
#include "egtb/index_functions.h"

namespace tolvak {
TB_ROWS_THREE_ONE_PAWNS_3A(TOLVAK_TB_DEFINE_INDEX)
}  // namespace tolvak
