#include "board/random.h"

namespace tolvak {

namespace {
RandomState program_random{{}, 0, 0, true};
}

std::uint32_t Random32() { return program_random.Next(); }

}  // namespace tolvak
