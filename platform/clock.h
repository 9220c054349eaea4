// Wall clock for time control and statistics.
#pragma once

#include <cstdint>

namespace tolvak {

// Milliseconds of a monotonic clock; wraps modulo 2^32 (differences of two readings stay right).
std::uint32_t TickMilliseconds();

}  // namespace tolvak
