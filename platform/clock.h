// Wall clock for time control and statistics.
#pragma once

#include <cstdint>

namespace tolvak {

// Milliseconds of a monotonic clock, in 64 bits: a 32-bit count wraps every 49.7 days of uptime.
std::uint64_t TickMilliseconds();

}  // namespace tolvak
