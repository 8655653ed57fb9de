// The PC colour text screen and the CRT-unit output model on top of it.
#include "terminal/video.h"

#include <cstring>

uint8_t VideoMemory[VideoBytes];
CrtState Crt;

namespace {

uint8_t* CellAt(int x, int y) { return &VideoMemory[((y - 1) * ScreenCols + (x - 1)) * 2]; }

void BlankRow(int y, int x1, int x2, uint8_t attr) {
  for (int x = x1; x <= x2; ++x) {
    uint8_t* c = CellAt(x, y);
    c[0] = ' ';
    c[1] = attr;
  }
}

// Moves the window's rows up by one; the new last row is blank in the current attribute.
void ScrollWindowUp() {
  const size_t rowBytes = size_t(Crt.winX2 - Crt.winX1 + 1) * 2;
  for (int y = Crt.winY1; y < Crt.winY2; ++y) std::memmove(CellAt(Crt.winX1, y), CellAt(Crt.winX1, y + 1), rowBytes);
  BlankRow(Crt.winY2, Crt.winX1, Crt.winX2, Crt.textAttr);
}

void LineFeed() {
  if (Crt.curY < Crt.winY2) {
    ++Crt.curY;
  } else {
    ScrollWindowUp();
  }
}

// The wrap a WriteCells up to the last column left for the next output.
void MoveOnAfterLastColumn() {
  if (!Crt.wrapPending) return;
  Crt.wrapPending = false;
  Crt.curX = Crt.winX1;
  LineFeed();
}

// A character cell at the cursor, then the cursor on, wrapping at the
// window's right edge and scrolling past its last row.
void PutGlyph(uint8_t ch) {
  uint8_t* c = CellAt(Crt.curX, Crt.curY);
  c[0] = ch;
  c[1] = Crt.textAttr;
  if (Crt.curX < Crt.winX2) {
    ++Crt.curX;
  } else {
    Crt.curX = Crt.winX1;
    LineFeed();
  }
}

}  // namespace

void TextColor(uint8_t c) {
  uint8_t fg = c > 15 ? uint8_t((c & 0x0F) | 0x80) : c;
  Crt.textAttr = uint8_t((Crt.textAttr & 0x70) | fg);
}

void TextBackground(uint8_t b) { Crt.textAttr = uint8_t((Crt.textAttr & 0x8F) | ((b & 0x07) << 4)); }

void TextAttr(uint8_t attr) { Crt.textAttr = attr; }

void GotoXY(uint8_t x, uint8_t y) {
  // As the CRT unit does, a position outside the window is ignored.
  if (x < 1 || y < 1) return;
  int ax = Crt.winX1 + x - 1, ay = Crt.winY1 + y - 1;
  if (ax > Crt.winX2 || ay > Crt.winY2) return;
  Crt.wrapPending = false;
  Crt.curX = uint8_t(ax);
  Crt.curY = uint8_t(ay);
}

uint8_t WhereX() { return Crt.wrapPending ? 1 : uint8_t(Crt.curX - Crt.winX1 + 1); }
uint8_t WhereY() {
  int y = Crt.curY + (Crt.wrapPending && Crt.curY < Crt.winY2 ? 1 : 0);
  return uint8_t(y - Crt.winY1 + 1);
}

void Window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > ScreenCols || y2 > ScreenRows) return;
  Crt.winX1 = x1;
  Crt.winY1 = y1;
  Crt.winX2 = x2;
  Crt.winY2 = y2;
  Crt.wrapPending = false;
  Crt.curX = x1;
  Crt.curY = y1;
}

void ClrScr() {
  Crt.wrapPending = false;
  for (int y = Crt.winY1; y <= Crt.winY2; ++y) BlankRow(y, Crt.winX1, Crt.winX2, Crt.textAttr);
  Crt.curX = Crt.winX1;
  Crt.curY = Crt.winY1;
}

void ClrEol() {
  MoveOnAfterLastColumn();
  BlankRow(Crt.curY, Crt.curX, Crt.winX2, Crt.textAttr);
}

void WriteChar(uint8_t ch) {
  MoveOnAfterLastColumn();
  switch (ch) {
    case 7:  // BEL: the PC beeped; a terminal session stays silent
      return;
    case 8:
      if (Crt.curX > Crt.winX1) --Crt.curX;
      return;
    case 10: LineFeed(); return;
    case 13: Crt.curX = Crt.winX1; return;
    default: break;
  }
  PutGlyph(ch);
}

void Write(const std::string& s) {
  for (char ch : s) WriteChar(uint8_t(ch));
}

void WriteLn(const std::string& s) {
  Write(s);
  WriteChar(13);
  WriteChar(10);
}

void WriteCells(const std::string& s) {
  MoveOnAfterLastColumn();
  int x = Crt.curX;
  for (char ch : s) {
    if (x > Crt.winX2) break;
    uint8_t* c = CellAt(uint8_t(x), Crt.curY);
    c[0] = uint8_t(ch);
    c[1] = Crt.textAttr;
    ++x;
  }
  if (x <= Crt.winX2) {
    Crt.curX = uint8_t(x);
    return;
  }
  Crt.curX = Crt.winX2;
  Crt.wrapPending = true;
}

void PutCell(uint8_t x, uint8_t y, uint8_t ch, uint8_t attr) {
  if (x < 1 || y < 1 || x > ScreenCols || y > ScreenRows) return;
  uint8_t* c = CellAt(x, y);
  c[0] = ch;
  c[1] = attr;
}

void HideCursor(bool hidden) { Crt.cursorVisible = !hidden; }

void ResetCrt() {
  Crt = CrtState{};
  for (int i = 0; i < VideoBytes; i += 2) {
    VideoMemory[i] = ' ';
    VideoMemory[i + 1] = 0x07;
  }
}

void WriteGlyphs(const std::string& s) {
  MoveOnAfterLastColumn();
  for (char ch : s) PutGlyph(uint8_t(ch));
}
