// Whole numbers typed as arguments of the tool commands: the whole word must be a number in the
// command's range, so "12x", "" and values past int never reach a setting.
#pragma once

#include <cstdint>

#include "board/command_number.h"

namespace tolvak {

inline bool ReadToolNumber(const char* text, long low, long high, int* out) {
  std::int64_t value = 0;
  if (!ParseWholeNumber(text, low, high, &value)) return false;
  *out = static_cast<int>(value);
  return true;
}

}  // namespace tolvak
