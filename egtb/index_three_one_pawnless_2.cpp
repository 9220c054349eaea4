// Index functions of the six-man tables, three against one without pawns.
#include "egtb/index_functions.h"

namespace tolvak {
TB_ROWS_THREE_ONE_PAWNLESS_2A(TOLVAK_TB_DEFINE_INDEX)
}  // namespace tolvak
