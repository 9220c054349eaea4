// Whole numbers typed as arguments of the tool commands: the whole word must be a decimal number in
// the command's range, so "12x", "" and values past int never reach a setting.
#pragma once

#include <cerrno>
#include <cstdlib>

namespace tolvak {

inline bool ReadToolNumber(const char* text, long low, long high, int* out) {
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (errno == ERANGE || *end != '\0' || value < low || value > high) return false;
  *out = static_cast<int>(value);
  return true;
}

}  // namespace tolvak
