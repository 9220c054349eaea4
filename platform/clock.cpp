/*
 * Reads a steady clock: only differences between readings mean anything, and system time changes
 * leave them right.
 */
#include "platform/clock.h"

#include <chrono>

namespace tolvak {

std::uint64_t TickMilliseconds() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace tolvak
