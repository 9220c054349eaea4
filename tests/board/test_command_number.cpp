#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "board/command_number.h"

namespace tolvak {
namespace {

// Rows worked out by hand: what atoi reads for text that fits, and a refusal for text that does not.
TEST(CommandNumber, ReadsLikeAtoiButRefusesWhatDoesNotFit) {
  struct Case {
    const char* text;
    bool fits;
    std::int64_t value;
  };
  const Case cases[] = {
      {"42", true, 42},
      {"  -17", true, -17},
      {"+8", true, 8},
      {"12abc", true, 12},
      {"64K", true, 64},
      {"abc", true, 0},
      {"", true, 0},
      {"-", true, 0},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"99999999999999999999", false, 0},
      {"18446744073709551618", false, 0},  // atoi-style wrapping would read 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int64_t value = 777;
    EXPECT_EQ(ParseCommandNumber(c.text, INT64_MIN, INT64_MAX, &value), c.fits);
    EXPECT_EQ(value, c.fits ? c.value : 777);
  }
}

TEST(CommandNumber, IntRangeIsChecked) {
  int value = 5;
  EXPECT_FALSE(ParseCommandInt("4294967298", INT_MIN, INT_MAX, &value));  // 2 after a 32-bit wrap
  EXPECT_FALSE(ParseCommandInt("4294967396", INT_MIN, INT_MAX, &value));  // 100 after a 32-bit wrap
  EXPECT_FALSE(ParseCommandInt("2147483648", INT_MIN, INT_MAX, &value));
  EXPECT_EQ(value, 5);
  EXPECT_TRUE(ParseCommandInt("-2147483648", INT_MIN, INT_MAX, &value));
  EXPECT_EQ(value, INT_MIN);
  EXPECT_FALSE(ParseCommandInt("0", 1, 63, &value));
  EXPECT_FALSE(ParseCommandInt("64", 1, 63, &value));
  EXPECT_TRUE(ParseCommandInt("63", 1, 63, &value));
  EXPECT_EQ(value, 63);
}

}  // namespace
}  // namespace tolvak
