// The PC colour text screen: 4000 bytes of video memory and the CRT-unit
// output model (text window, cursor, current attribute, wrapping and
// scrolling) that every drawing routine writes through.
#pragma once
#include <cstdint>
#include <string>

constexpr int ScreenCols = 80;
constexpr int ScreenRows = 25;
constexpr int VideoBytes = ScreenCols * ScreenRows * 2;

// Row by row from the top, each cell a code-page-437 character byte followed
// by its attribute (background * 16 + foreground, bit 7 blink).
extern uint8_t VideoMemory[VideoBytes];

struct CrtState {
  uint8_t textAttr = 0x07;
  // window, 1-based absolute screen coordinates, inclusive
  uint8_t winX1 = 1, winY1 = 1, winX2 = ScreenCols, winY2 = ScreenRows;
  // cursor, 1-based absolute screen coordinates
  uint8_t curX = 1, curY = 1;
  bool cursorVisible = true;
  // WriteCells filled the window's last column: the cursor moves on to the
  // next row (scrolling on the last) as soon as anything more is written, so
  // a cut text in the screen's last cell does not scroll the screen.
  bool wrapPending = false;
};
extern CrtState Crt;

// CRT unit operations. Positions are window-relative and 1-based.
void TextColor(uint8_t c);       // foreground; above 15 sets blink with c mod 16, else clears blink
void TextBackground(uint8_t b);  // background 0..7
void TextAttr(uint8_t attr);     // the whole attribute byte
void GotoXY(uint8_t x, uint8_t y);
uint8_t WhereX();
uint8_t WhereY();
void Window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);  // ignored when invalid
void ClrScr();                                                // the window, in the current attribute; cursor to (1,1)
void ClrEol();
// Writes bytes at the cursor; CR, LF, BS and BEL act as in the CRT unit,
// every other byte is a character cell. Wraps at the window's right edge
// and scrolls the window when passing its last row.
void Write(const std::string& s);
void WriteLn(const std::string& s = "");
void WriteChar(uint8_t ch);
// Writes every byte of s as its glyph from the cursor, none taken as a
// control (texts from the data files: no line feed, backspace or bell may
// move the cursor). What would pass the window's right edge is cut off. A
// text that reaches the edge leaves the cursor where Write's would be, at the
// start of the next row: WhereX/WhereY say so, and the next output goes
// there (scrolling the window when that row is past its last), so nothing
// overwrites the last cell.
void WriteCells(const std::string& s);
// Writes a character cell directly (no control interpretation, no wrap).
void PutCell(uint8_t x, uint8_t y, uint8_t ch, uint8_t attr);  // absolute screen coords
void HideCursor(bool hidden);
// Writes every byte of s as its glyph, none taken as a control, with the
// wrapping and scrolling of Write: the scrolling output lines of texts from
// the data files (file names, paths).
void WriteGlyphs(const std::string& s);
void ResetCrt();  // whole window, attribute 7, cursor (1,1), memory blank
