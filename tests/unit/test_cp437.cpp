// The code-page-437 glyph table and its way back for typed text.
#include <gtest/gtest.h>

#include <set>

#include "terminal/cp437.h"

// Checks the table from CP437 bytes to Unicode, the way back for typed text, and the UTF-8
// conversions built around them. The two directions differ on purpose: every byte has a glyph to
// show, but a glyph of a control byte must not turn back into that byte.
TEST(Cp437, SpotChecks) {
  const std::pair<uint8_t, char32_t> cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x1B, U'\u2190'}, {0x20, U' '},      {0x41, U'A'},
      {0x7F, U'\u2302'}, {0x82, U'\u00E9'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'},
      {0xC9, U'\u2554'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  // A uint8_t would print as a character, hence the int.
  for (auto [byte, cp] : cases) EXPECT_EQ(Cp437Glyph[byte], cp) << "byte " << int(byte);
}

TEST(Cp437, EveryByteShowsAsAPrintableDistinctGlyph) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    char32_t cp = Cp437Glyph[b];
    EXPECT_FALSE(cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) << "byte " << b << " shows a control";
    // Surrogates are no characters and have no valid UTF-8 form.
    EXPECT_FALSE(cp >= 0xD800 && cp <= 0xDFFF) << "byte " << b;
    // Byte 0x00 shows as a blank like 0x20, the one glyph that is shared.
    if (b != 0x00) {
      EXPECT_TRUE(seen.insert(cp).second) << "byte " << b << " shares its glyph";
    }
  }
}

TEST(Cp437, TypedTextMapsBackButNeverToAControlByte) {
  for (int b = 0x20; b < 256; ++b) {
    if (b == 0x7F) continue;
    EXPECT_EQ(Cp437FromUnicode(Cp437Glyph[b]), b) << "byte " << b;
  }
  // A pasted arrow must not arrive as Esc, a pasted house not as Backspace.
  for (int b = 1; b < 0x20; ++b) {
    int back = Cp437FromUnicode(Cp437Glyph[b]);
    // Either no byte at all, or one from the upper half, which is no control key.
    EXPECT_TRUE(back == -1 || back >= 0x80) << "byte " << b;
  }
  EXPECT_EQ(Cp437FromUnicode(U'\u2302'), -1);
  EXPECT_EQ(Cp437FromUnicode(U'\u20AC'), -1);    // the euro sign is not in the code page
  EXPECT_EQ(Cp437FromUnicode(U'\u03B2'), 0xE1);  // Greek beta for the sharp s
  // This is the code point U+009B, a control character, not the byte 0x9B.
  EXPECT_EQ(Cp437FromUnicode(0x9B), -1);
}

TEST(Cp437, TextForTheNormalScreenCarriesNoControlBytes) {
  EXPECT_EQ(Cp437ToUtf8("C:\\EZY \x1b[2J\xb0"), "C:\\EZY \xE2\x86\x90[2J\xE2\x96\x91");
}

TEST(Cp437, Utf8Encoding) {
  // Four bytes are the longest UTF-8 form. The tests take the text by the returned length, not up
  // to a terminator.
  char buf[4];
  EXPECT_EQ(EncodeUtf8(U'A', buf), 1);
  EXPECT_EQ(EncodeUtf8(U'\u00E9', buf), 2);
  EXPECT_EQ(std::string(buf, 2), "\xC3\xA9");
  EXPECT_EQ(EncodeUtf8(U'\u2591', buf), 3);
  EXPECT_EQ(std::string(buf, 3), "\xE2\x96\x91");
  EXPECT_EQ(EncodeUtf8(U'\U0001F600', buf), 4);
}

namespace {

TEST(Cp437FromUtf8, ArgumentsBecomeBbsBytes) {
  EXPECT_EQ(Cp437FromUtf8("PKZ*.EXE"), "PKZ*.EXE");
  // U+00DC is C3 9C in UTF-8 and 9A in CP437.
  EXPECT_EQ(Cp437FromUtf8("M\xC3\x9CLLER \xC3\xBC"), "M\x9ALLER \x81");
  EXPECT_EQ(Cp437FromUtf8("\xE2\x82\xAC"), "\xE2\x82\xAC") << "no CP437 byte: kept";
  EXPECT_EQ(Cp437FromUtf8("a\xFC"
                          "b"),
            "a\xFC"
            "b")
      << "no UTF-8: kept";
  EXPECT_EQ(Cp437FromUtf8("\xC3"), "\xC3") << "cut short: kept";
}

}  // namespace
