/*
 * Turns typed text into range-checked integers: ParseCommandNumber does the conversion, and the
 * other two add a narrower type or a stricter form.
 */
#include "board/command_number.h"

namespace tolvak {

bool ParseCommandNumber(const char* text, std::int64_t min, std::int64_t max, std::int64_t* value) {
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // Accumulated as a negative number, whose range reaches one further than the positive one.
  std::int64_t n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // The builtins return true on overflow, so an oversized number is refused during the loop,
    // before *value is touched.
    if (__builtin_mul_overflow(n, 10, &n) || __builtin_sub_overflow(n, *p - '0', &n)) return false;
  }
  if (!negative) {
    // -9223372036854775808 has no positive counterpart in 64 bits, so negating it would overflow.
    if (n == INT64_MIN) return false;
    n = -n;
  }
  if (n < min || n > max) return false;
  *value = n;
  return true;
}

bool ParseCommandInt(const char* text, int min, int max, int* value) {
  std::int64_t n;
  if (!ParseCommandNumber(text, min, max, &n)) return false;
  *value = static_cast<int>(n);
  return true;
}

bool ParseWholeNumber(const char* text, std::int64_t min, std::int64_t max, std::int64_t* value) {
  if (!text) return false;
  const char* p = text;
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') ++p;
  // The form is checked to the end before converting.
  return *p == '\0' && ParseCommandNumber(text, min, max, value);
}

}  // namespace tolvak
