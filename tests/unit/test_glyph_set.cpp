// The glyphs a terminal is sent, by the locale's character set and the
// terminal's line drawing: UTF-8 in a UTF-8 locale; elsewhere no byte above
// 127 and no control, the boxes and shades in the terminal's own line drawing
// where it has it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "terminal/cp437.h"
#include "terminal/glyph_set.h"

namespace {

// xterm's acsc (no board of squares, no block) and one that names itself
// for every character, as tmux's and the Linux console's do.
const std::string XtermAcsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
const std::string FullAcsc = "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

std::string Sent(const TerminalGlyph& g) { return std::string(g.bytes, g.length) + (g.lineDrawing ? "*" : ""); }

TEST(GlyphSet, EachLocaleAndTerminalGetsItsOwnGlyphs) {
  struct Case {
    const char* what;
    bool utf8;
    std::string acsc;
    // bytes: ┌ ╔ ╟ ═ │ ░ ▒ █ ▄ é ■ ESC A (line drawing marked *)
    const char* sent[13];
  } cases[] = {
      {"UTF-8",
       true,
       FullAcsc,
       {"\u250C", "\u2554", "\u255F", "\u2550", "\u2502", "\u2591", "\u2592", "\u2588", "\u2584", "\u00E9", "\u25A0",
        "\u2190", "A"}},
      {"xterm", false, XtermAcsc, {"l*", "l*", "t*", "q*", "x*", "a*", "a*", "#", "#", "e", "*", "<", "A"}},
      {"console", false, FullAcsc, {"l*", "l*", "t*", "q*", "x*", "h*", "a*", "0*", "#", "e", "*", "<", "A"}},
      {"no line drawing", false, "", {"+", "+", "+", "=", "|", "#", "#", "#", "#", "e", "*", "<", "A"}},
      // An entry that takes CP437 bytes or controls for its line drawing: none of them is sent.
      {"bytes above 127",
       false,
       "q\304x\263l\332a\261j\017",
       {"+", "+", "+", "=", "|", "#", "#", "#", "#", "e", "*", "<", "A"}},
  };
  const uint8_t bytes[13] = {0xDA, 0xC9, 0xC7, 0xCD, 0xB3, 0xB0, 0xB1, 0xDB, 0xDC, 0x82, 0xFE, 0x1B, 'A'};
  for (const Case& c : cases) {
    const TerminalGlyphs glyphs = GlyphsFor(c.utf8, c.acsc);
    for (size_t i = 0; i < std::size(bytes); ++i)
      EXPECT_EQ(Sent(glyphs[bytes[i]]), c.sent[i]) << c.what << ", byte " << int(bytes[i]);
    if (c.utf8) continue;
    for (int b = 0; b < 256; ++b) {
      const TerminalGlyph& g = glyphs[size_t(b)];
      ASSERT_EQ(g.length, 1) << c.what << ", byte " << b;
      EXPECT_TRUE(g.bytes[0] >= 0x20 && g.bytes[0] < 0x7F) << c.what << ", byte " << b << " sends " << int(g.bytes[0]);
      if (b >= 0x20 && b < 0x7F) {
        EXPECT_EQ(g.bytes[0], char(b)) << c.what;
      }
      // Every line, corner and tee of the code page has the terminal's form where it has one.
      const bool hasLines = c.acsc == XtermAcsc || c.acsc == FullAcsc;
      if (b >= 0xB3 && b <= 0xDA) {
        EXPECT_EQ(g.lineDrawing, hasLines) << c.what << ", byte " << b;
      }
    }
  }
}

TEST(GlyphSet, TheLocaleDecides) {
  const char* old = std::getenv("LC_ALL");
  const std::string saved = old ? old : "";
  const struct {
    const char* locale;
    bool utf8;
  } cases[] = {{"C.UTF-8", true}, {"C", false}, {"POSIX", false}};
  for (const auto& c : cases) {
    setenv("LC_ALL", c.locale, 1);
    EXPECT_EQ(LocaleIsUtf8(), c.utf8) << c.locale;
  }
  if (old)
    setenv("LC_ALL", saved.c_str(), 1);
  else
    unsetenv("LC_ALL");
  LocaleIsUtf8();
}

TEST(GlyphSet, TextForTheNormalScreenFollowsTheLocale) {
  const std::string line = "\xFE Plover found in C:\\EZY \x1b[2J\x82\xC4";
  EXPECT_EQ(Cp437ForLocale(line, true), Cp437ToUtf8(line));
  EXPECT_EQ(Cp437ForLocale(line, false), "* Plover found in C:\\EZY <[2Je-");
}

}  // namespace
