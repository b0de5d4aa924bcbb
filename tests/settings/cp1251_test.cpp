/*
 * Checks the Windows-1251 conversions. Every byte except 0x98 must turn into valid UTF-8 and
 * convert back unchanged. UTF-8 the code page cannot hold, or that is malformed, must be refused,
 * with the sequence that failed reported.
 */
#include "settings/cp1251.h"

#include <gtest/gtest.h>

namespace tavlin {
namespace {

TEST(Cp1251Test, EveryByteButOneRoundTrips) {
  // Starts at 1, so the zero byte is not checked.
  for (int b = 1; b < 256; ++b) {
    if (b == 0x98) continue;  // unassigned in Windows-1251
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = Cp1251ToUtf8(byte);
    EXPECT_TRUE(IsValidUtf8(utf8)) << b;
    EXPECT_EQ(Utf8ToCp1251(utf8), byte) << b;
  }
  EXPECT_EQ(Cp1251ToUtf8("\xCA\xD1-7001"), "КС-7001");
  EXPECT_EQ(Cp1251ToUtf8("\xB8\xA8\xB9"), "ёЁ№");
}

TEST(Cp1251Test, RefusesWhatItCannotHold) {
  struct Case {
    std::string utf8;
    std::string bad;
  } cases[] = {
      {"Кран 日本", "日"},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},  // U+FFFD, what 0x98 reads as
      {"abc\xD0", "\xD0"},               // cut sequence
      {"\xC0\x80", "\xC0"},              // overlong
      {"\xED\xA0\x80", "\xED"},          // surrogate
  };
  for (const auto& c : cases) {
    std::string bad;
    // The second argument receives the first sequence that could not be converted.
    EXPECT_EQ(Utf8ToCp1251(c.utf8, &bad), std::nullopt) << c.utf8;
    EXPECT_EQ(bad, c.bad) << c.utf8;
  }
}

}  // namespace
}  // namespace tavlin
