// Drawing operations shared by the screens.
#include "screen/screen_ops.h"

#include <cstring>

#include "dos/text_helpers.h"

// Draws by writing text through the cursor position and current colour, or by copying video memory
// whole. A saved image holds only the cells, not the cursor position or text colour.
void SetCursorVisible(bool on) { HideCursor(!on); }

void ShowScreenImage(const ScreenImage& image) { std::memcpy(VideoMemory, image.data(), VideoBytes); }

ScreenImage SaveScreenImage() {
  ScreenImage image;
  std::memcpy(image.data(), VideoMemory, VideoBytes);
  return image;
}

void WriteAt(uint8_t x, uint8_t y, const ShortString& s) {
  GotoXY(x, y);
  WriteCells(s);
}

void DrawPopupBox(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  // The odd bytes are the attributes: the whole screen turns dark grey and keeps its characters.
  // This has to precede the frame, or the frame would be dimmed too.
  for (int i = 1; i < VideoBytes; i += 2) VideoMemory[i] = 0x08;
  TextColor(15);
  WriteAt(x1, y1, "\xDA");
  WriteAt(x1, y2, "\xC0");
  for (int x = x1 + 1; x <= x2 - 1; ++x) {
    WriteAt(uint8_t(x), y1, "\xC4");
    WriteAt(uint8_t(x), y2, "\xC4");
  }
  for (int y = y1 + 1; y <= y2 - 1; ++y) {
    int inner = x2 - x1 - 1;
    WriteAt(x1, uint8_t(y), "\xB3" + std::string(inner > 0 ? size_t(inner) : 0, ' ') + "\xB3");
  }
  WriteAt(x2, y1, "\xBF");
  WriteAt(x2, y2, "\xD9");
}

// `last` is an index, so last + 1 strings must exist; 0 still writes one line.
void WriteHelpLines(uint8_t x, uint8_t y, uint8_t last, const ShortString* lines) {
  TextColor(11);
  for (int i = 0; i <= last; ++i) WriteAt(x, uint8_t(y + i), lines[i]);
}

void ClearStatusArea() {
  for (uint8_t row = 4; row <= 7; ++row) WriteAt(20, row, std::string(57, ' '));
}

void SetWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) { Window(x1, y1, x2, y2); }
