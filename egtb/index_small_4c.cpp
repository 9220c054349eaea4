// Index functions of the rows of three to six men before the six-man classes.
#include "egtb/index_functions.h"

namespace tolvak {
TB_ROWS_SMALL_4C(TOLVAK_TB_DEFINE_INDEX)
}  // namespace tolvak
