// The glyphs a terminal is sent, by the locale's character set and the
// terminal's line drawing.
#include "terminal/glyph_set.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

#include "terminal/cp437.h"

namespace {

// Stand-ins for the glyphs of 0x00-0x1F (faces, suits, arrows), 0x80-0xAF
// (accented letters, currency, fractions) and 0xE0-0xFF (Greek and maths).
constexpr char LowStandIns[] = " oo*****#o#????*><|!PS_|^v><L-^v";
constexpr char AccentStandIns[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>";
constexpr char GreekStandIns[] = "aBgpSsutFTOd8fen=+><()/~o..vn2* ";

// The VT100 graphics character of each byte 0xB0-0xDB (shades, lines,
// corners, tees, crosses, the full block): double and mixed lines take the
// single line of their shape, the only one terminals have; the light shade
// is the board of squares, the other two the checker board.
constexpr char BoxShapes[] = "haaxuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl0";

// 0 for a byte that has no line-drawing form.
char LineDrawingOf(uint8_t b) {
  if (b < 0xB0 || b > 0xDB) return 0;
  return BoxShapes[b - 0xB0];
}

}  // namespace

char AsciiStandIn(uint8_t b) {
  if (b >= 0x20 && b <= 0x7E) return char(b);
  if (b < 0x20) return LowStandIns[b];
  if (b == 0x7F) return '^';
  if (b <= 0xAF) return AccentStandIns[b - 0x80];
  if (b >= 0xE0) return GreekStandIns[b - 0xE0];
  const char32_t u = Cp437Glyph[b];
  if (u == 0x2550) return '=';
  if (u == 0x2500) return '-';
  if (u == 0x2502 || u == 0x2551) return '|';
  if (u >= 0x2500 && u <= 0x256C) return '+';
  return '#';  // shades and blocks
}

TerminalGlyphs GlyphsFor(bool utf8, const std::string& lineDrawing) {
  // What the terminal takes for each VT100 graphics character; only printable
  // ASCII counts (some terminfo entries name bytes above 127 or controls).
  char acs[128] = {};
  for (size_t i = 0; i + 1 < lineDrawing.size(); i += 2) {
    const auto from = uint8_t(lineDrawing[i]), to = uint8_t(lineDrawing[i + 1]);
    if (from < 128 && to > 0x20 && to < 0x7F) acs[from] = char(to);
  }
  TerminalGlyphs glyphs{};
  for (int b = 0; b < 256; ++b) {
    TerminalGlyph& g = glyphs[size_t(b)];
    if (utf8) {
      g.length = uint8_t(EncodeUtf8(Cp437Glyph[b], g.bytes));
      g.blank = Cp437Glyph[b] == U' ';
      continue;
    }
    char shape = LineDrawingOf(uint8_t(b));
    if (shape == 'h' && !acs[uint8_t('h')]) shape = 'a';  // a shade for a shade
    if (shape && acs[uint8_t(shape)]) {
      g.bytes[0] = acs[uint8_t(shape)];
      g.lineDrawing = true;
    } else {
      g.bytes[0] = AsciiStandIn(uint8_t(b));
    }
    g.length = 1;
    g.blank = g.bytes[0] == ' ' && !g.lineDrawing;
  }
  return glyphs;
}

bool LocaleIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

std::string Cp437ForLocale(const std::string& text, bool utf8) {
  if (utf8) return Cp437ToUtf8(text);
  std::string out = text;
  for (char& c : out) c = AsciiStandIn(uint8_t(c));
  return out;
}
