// What a terminal is sent for each CP437 byte: the UTF-8 of its glyph where
// the locale is UTF-8; elsewhere the terminal's own line drawing for lines,
// corners, tees and shades, and printable ASCII for the rest. Never a byte
// above 127 or a control outside UTF-8, so no data byte drives a terminal.
#pragma once
#include <array>
#include <cstdint>
#include <string>

struct TerminalGlyph {
  char bytes[4];
  uint8_t length;
  bool lineDrawing;  // sent in the terminal's line-drawing set (smacs ... rmacs)
  bool blank;        // shows as a blank cell of the normal set
};
using TerminalGlyphs = std::array<TerminalGlyph, 256>;

// The glyphs for a terminal. `lineDrawing` is terminfo's acsc (pairs of the
// VT100 graphics character and what this terminal takes for it), "" where
// the terminal has none or cannot switch to it.
TerminalGlyphs GlyphsFor(bool utf8, const std::string& lineDrawing);

// True when the locale's character set (LC_ALL, LC_CTYPE, LANG) is UTF-8.
// Sets LC_CTYPE from the environment, as a curses program does.
bool LocaleIsUtf8();

// The printable ASCII character that stands in for a CP437 byte.
char AsciiStandIn(uint8_t b);

// CP437 text for the normal screen in the locale's character set: the UTF-8
// of its glyphs, or ASCII stand-ins.
std::string Cp437ForLocale(const std::string& text, bool utf8);
