// Numbers typed by a user: every command argument and personality value is read here, so that a value
// that does not fit its type is refused with the command's own message instead of wrapping into another
// value (as atoi would turn 4294967298 into 2).
#pragma once

#include <cstdint>

namespace tolvak {

// The integer at the start of text, read the way atoi reads it: leading blanks, an optional sign, then
// the digits; whatever follows is ignored and no digits at all read as 0. Returns true and sets *value
// when the number lies in [min, max]; returns false and leaves *value alone when it does not (a number
// beyond 64 bits included).
bool ParseCommandNumber(const char* text, std::int64_t min, std::int64_t max, std::int64_t* value);

// The same for an int variable.
bool ParseCommandInt(const char* text, int min, int max, int* value);

// Stricter, for commands whose word must be nothing but the number: an optional sign and digits, no
// blanks and no text after them ("12x" and "" are refused).
bool ParseWholeNumber(const char* text, std::int64_t min, std::int64_t max, std::int64_t* value);

}  // namespace tolvak
