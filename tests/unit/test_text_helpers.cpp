// The text, number, bit and date helpers, case by case.
#include <gtest/gtest.h>

#include "dos/text_helpers.h"

namespace {

// Calls the string, number, bit and date helpers directly on fixed inputs; no fixture or global
// state is involved, so the tests can run in any order. Table rows hold an input beside its
// expected results, and where two sibling helpers share a row it shows where they differ. The
// loops print the input on failure, which identifies the row.
struct PadCase {
  const char* s;
  int w;
  const char* right;
  const char* left;
};

TEST(TextHelpers, PadRightAndLeft) {
  const PadCase cases[] = {
      {"abc", 3, "abc", "abc"},                                   // width equal to the length: unchanged
      {"abc", 0, "", ""},                                         // width 0: empty
      {"abc", 5, "abc  ", "  abc"}, {"abcdef", 3, "abc", "abc"},  // too long: both keep the beginning
      {"", 2, "  ", "  "},
  };
  for (const PadCase& c : cases) {
    // The width is narrowed to a byte, so a table width above 255 would wrap and check a different
    // one.
    EXPECT_EQ(PadRight(c.s, uint8_t(c.w)), c.right) << c.s << "/" << c.w;
    EXPECT_EQ(PadLeft(c.s, uint8_t(c.w)), c.left) << c.s << "/" << c.w;
  }
}

TEST(TextHelpers, TrimAndBackslash) {
  EXPECT_EQ(TrimRight("    "), "");
  EXPECT_EQ(TrimRight("a b \t "), "a b \t");  // only character 32 is trimmed
  EXPECT_EQ(WithBackslash(""), "");
  EXPECT_EQ(WithBackslash("D:\\BBS"), "D:\\BBS\\");
  // Trailing spaces go first, so the backslash behind them is found and not doubled.
  EXPECT_EQ(WithBackslash("D:\\BBS\\  "), "D:\\BBS\\");
  EXPECT_EQ(WithBackslash("   "), "");
}

TEST(TextHelpers, CaseChangesOnlyAsciiLetters) {
  // The characters next to the letter ranges, { here and @ and [ below, catch an off-by-one in the
  // range check.
  EXPECT_EQ(UpperCase("d:\\bbs\x84z{"), "D:\\BBS\x84Z{");
  EXPECT_EQ(LowerCase("ABC\x8E@["), "abc\x8E@[");
}

struct NumberCase {
  int32_t v;
  int w;
  const char* zeroMin;
  // Here the width also cuts, keeping the leading digits: 12345 at width 3 gives 123, and 0 at
  // width 0 gives nothing.
  const char* zeroExact;
};

TEST(TextHelpers, ZeroFill) {
  const NumberCase cases[] = {
      {7, 3, "007", "007"}, {12345, 3, "12345", "123"}, {5, 5, "00005", "00005"}, {123456, 5, "123456", "12345"},
      {0, 0, "0", ""},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(ZeroFillMin(c.v, uint8_t(c.w)), c.zeroMin) << c.v;
    EXPECT_EQ(ZeroFillExact(c.v, uint8_t(c.w)), c.zeroExact) << c.v;
  }
  EXPECT_EQ(NumberText(-2147483647 - 1), "-2147483648");
}

TEST(TextHelpers, GroupedNumber) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1.000"},
      {1234, "1.234"},
      {100000, "100.000"},
      {123456, "123.456"},
      {1234567, "1.234.567"},
      {2147483647, "2.147.483.647"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(GroupedNumber(v), text) << v;
}

TEST(TextHelpers, TextToNumber) {
  const std::pair<const char*, int32_t> cases[] = {
      {"42", 42},
      {" 42", 42},
      {"-17", -17},
      {"+5", 5},
      {"$1F", 31},
      {"$ff", 255},
      {"12a", 0},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"$", 0},
      {"42 ", 0},
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"-2147483648", -2147483647 - 1},
  };
  for (const auto& [s, v] : cases) EXPECT_EQ(TextToNumber(s), v) << '"' << s << '"';
  bool valid = true;
  // Bad text also yields 0, so only the flag tells a real zero from a failure.
  TextToNumber("0", valid);
  EXPECT_TRUE(valid);
  TextToNumber("x", valid);
  EXPECT_FALSE(valid);
}

TEST(TextHelpers, MinMaxAndBits) {
  EXPECT_EQ(MinLong(-3, 2), -3);
  EXPECT_EQ(MaxLong(-3, 2), 2);
  EXPECT_EQ(TestBit(15, 0x8000), 1);
  EXPECT_EQ(TestBit(14, 0x8000), 0);
  EXPECT_EQ(TestBit(0, 1), 1);
  uint8_t b = 0x0F;
  // Bit 8 lies outside the byte and changes nothing. The later steps build on the same b: 0x0F
  // gains 0x80, then loses 0x01, leaving 0x8E.
  SetBit(8, true, b);
  EXPECT_EQ(b, 0x0F);
  SetBit(7, true, b);
  EXPECT_EQ(b, 0x8F);
  SetBit(0, false, b);
  EXPECT_EQ(b, 0x8E);
}

TEST(TextHelpers, ZeroTerminatedConversions) {
  char buf[8];
  EXPECT_STREQ(ToZeroTerminated(buf, "abc"), "abc");
  const char field[4] = {'a', 'b', 'c', 'd'};  // no terminator inside the field
  EXPECT_EQ(FromZeroTerminated(field, 4), "abcd");
  EXPECT_EQ(FromZeroTerminated("ab\0cd", 5), "ab");
}

TEST(TextHelpers, UnpackDate) {
  // Preset to 9 so that a write by the refused call would show.
  uint16_t y = 9, m = 9, d = 9;
  EXPECT_FALSE(UnpackDate(0xFFFF, y, m, d));
  EXPECT_EQ(y, 9);  // nothing set
  // Day and month are stored from 0, unlike in a DOS directory date, so 0 is a valid date: 1
  // January 1980.
  ASSERT_TRUE(UnpackDate(0, y, m, d));
  EXPECT_EQ(d, 1);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(y, 1980);
  // 24 December 2026: day 23, month 11, year 46 from 1980
  ASSERT_TRUE(UnpackDate(uint16_t((46 << 9) | (11 << 5) | 23), y, m, d));
  EXPECT_EQ(d, 24);
  EXPECT_EQ(m, 12);
  EXPECT_EQ(y, 2026);
}

}  // namespace
