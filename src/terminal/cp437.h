// Code page 437: the IBM PC video glyph of every byte, and the way back for typed text.
#pragma once
#include <cstdint>
#include <string>

// The Unicode code point the PC video hardware shows for a byte. Every entry is
// printable: control bytes show as their glyphs (0x1B is a left arrow), 0x00 as blank.
extern const char32_t Cp437Glyph[256];

// The byte whose glyph is code point cp, for text typed or pasted in. Only
// printable ASCII (0x20-0x7E) and the bytes 0x80-0xFF qualify (a few look-alike
// code points are accepted too); the glyphs of control bytes never map back,
// since a pasted arrow must not arrive as Esc. Returns -1 when there is none.
int Cp437FromUnicode(char32_t cp);

// Writes the UTF-8 form of cp to out (at most 4 bytes); returns the byte count.
int EncodeUtf8(char32_t cp, char* out);
// CP437 text as the UTF-8 of its glyphs, for lines printed on the normal
// screen (the exit lines): no data byte reaches a terminal raw.
std::string Cp437ToUtf8(const std::string& text);
// UTF-8 text from outside (a command's arguments) as CP437 bytes, so that it
// compares with BBS data. A character without a CP437 byte, or a byte that
// is no UTF-8, stays as it is (and matches no BBS text).
std::string Cp437FromUtf8(const std::string& text);
