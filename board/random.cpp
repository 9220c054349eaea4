/*
 * Draws from the shared run-time generator, advancing its state each time.
 */
#include "board/random.h"

namespace tolvak {

std::uint32_t Random32() { return ProgramRandom.Next(); }

}  // namespace tolvak
