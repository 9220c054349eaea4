// Whole numbers typed as arguments of the tool commands: the whole word must be a number in the
// command's range, so "12x", "" and values past int never reach a setting.
#pragma once

#include <cstdint>

#include "board/command_number.h"

namespace tolvak {

inline bool ReadToolNumber(const char* text, long low, long high, int* out) {
  if (!text || !*text) return false;
  const char* end = text;
  if (*end == '-' || *end == '+') ++end;
  if (*end < '0' || *end > '9') return false;
  while (*end >= '0' && *end <= '9') ++end;
  if (*end) return false;
  std::int64_t value = 0;
  if (!ParseCommandNumber(text, low, high, &value)) return false;
  *out = static_cast<int>(value);
  return true;
}

}  // namespace tolvak
