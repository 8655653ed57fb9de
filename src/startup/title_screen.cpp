// The main screen's constant image: title line, menu box, status area,
// the two pane frames and the key legend.
#include <cstring>
#include <initializer_list>
#include <utility>

#include "screen/key_legend.h"
#include "dos/text_helpers.h"
#include "startup/startup.h"

// Paints a whole screen into a byte buffer once, before main runs, and keeps it as a constant that
// RunVardo shows at start and MainMenu shows again after a manager returns. BuildTitleScreen works
// in layers through Painter, so later calls cover earlier ones and their order matters. MainMenu
// redraws the item texts over the same cells, so the positions here and there must agree.
const char* const MainMenuItems[4] = {"  FILE-MANAGER", "MESSAGE-MANAGER", " PROT/USER/APPL", "  FIXING-TOOLS"};

namespace {

struct Painter {
  ScreenImage image{};
  // Coordinates count from 1, and a cell outside the screen is dropped. Two bytes per cell,
  // character then attribute: with 80 columns, x=3, y=4 lands at (3*80+2)*2 = 484.
  void Cell(int x, int y, uint8_t ch, uint8_t attr) {
    if (x < 1 || x > ScreenCols || y < 1 || y > ScreenRows) return;
    size_t at = size_t(((y - 1) * ScreenCols + (x - 1)) * 2);
    image[at] = ch;
    image[at + 1] = attr;
  }
  void Run(int x1, int x2, int y, uint8_t ch, uint8_t attr) {
    for (int x = x1; x <= x2; ++x) Cell(x, y, ch, attr);
  }
  // Writes text runs of their own colours from column x; returns the next column.
  int Text(int x, int y, std::initializer_list<std::pair<const char*, uint8_t>> runs) {
    for (const auto& [text, attr] : runs)
      for (const char* p = text; *p; ++p) Cell(x++, y, uint8_t(*p), attr);
    return x;
  }
};

// Attributes hold the background in the high half and the foreground in the low: 0x70 is black on
// light grey, 0x08 dark grey on black.
constexpr uint8_t Pattern = 0x70, Frame = 0x08, Shade = 0x70, Inside = 0x0F;

ScreenImage BuildTitleScreen() {
  Painter p;
  for (int y = 1; y <= ScreenRows; ++y) p.Run(1, ScreenCols, y, 0xB0, Pattern);

  // Title line.
  p.Run(1, 80, 1, ' ', 0x70);
  p.Text(3, 1,
         {{"VARDO", 0x74},
          {"  \xFA  ", 0x78},
          {"file & message base manager for Ezycom BBS", 0x70},
          {"  \xFA  ", 0x78},
          {"Linux edition", 0x71}});

  // Menu box with the status area.
  p.Cell(2, 3, 0xDA, Frame);
  p.Run(3, 18, 3, 0xC4, Frame);
  p.Cell(19, 3, 0xC2, Frame);
  p.Run(20, 76, 3, 0xC4, Frame);
  p.Cell(77, 3, 0xBF, Frame);
  for (int y = 4; y <= 7; ++y) {
    p.Cell(2, y, 0xB3, Frame);
    p.Cell(19, y, 0xB3, Frame);
    p.Cell(77, y, 0xB3, Frame);
    // Item y-4 sits on row y, columns 3 to 18, where MainMenu puts its bar; padding to 16 keeps
    // the index below in range.
    ShortString item = PadRight(MainMenuItems[y - 4], 16);
    for (int i = 0; i < 16; ++i) p.Cell(3 + i, y, uint8_t(item[size_t(i)]), 0x07);
    p.Run(20, 76, y, ' ', Inside);
  }
  p.Cell(2, 8, 0xC0, Frame);
  p.Run(3, 18, 8, 0xC4, Frame);
  p.Cell(19, 8, 0xC1, Frame);
  p.Run(20, 76, 8, 0xC4, Frame);
  p.Cell(77, 8, 0xD9, Frame);
  // The shadow falls two columns right of the box and one row below it.
  for (int y = 4; y <= 8; ++y) p.Run(78, 79, y, 0xB2, Shade);
  p.Run(4, 79, 9, 0xB2, Shade);

  // The two pane frames.
  p.Cell(1, 11, 0xDA, Frame);
  p.Run(2, 39, 11, 0xC4, Frame);
  p.Run(40, 41, 11, 0xDC, Frame);
  p.Run(42, 79, 11, 0xC4, Frame);
  p.Cell(80, 11, 0xBF, Frame);
  for (int y = 12; y <= 21; ++y) {
    p.Cell(1, y, 0xB3, Frame);
    p.Run(2, 39, y, ' ', Inside);
    // Right and left half blocks side by side join the two panes in one solid bar.
    p.Cell(40, y, 0xDE, Frame);
    p.Cell(41, y, 0xDD, Frame);
    p.Run(42, 79, y, ' ', Inside);
    p.Cell(80, y, 0xB3, Frame);
  }
  p.Cell(1, 22, 0xC0, Frame);
  p.Run(2, 39, 22, 0xC4, Frame);
  p.Run(40, 41, 22, 0xDF, Frame);
  p.Run(42, 79, 22, 0xC4, Frame);
  p.Cell(80, 22, 0xD9, Frame);
  p.Run(3, 80, 23, 0xB2, Shade);

  // Key legend.
  int x = 1;
  // A legend longer than the row is cut off by Cell.
  for (const LegendRun& run : KeyLegend())
    for (char c : run.text) p.Cell(x++, LegendRow, uint8_t(c), run.attr);
  return p.image;
}

}  // namespace

// KeyLegend() runs during static initialization here, so it must not depend on another source
// file's globals that are set up at run time.
const ScreenImage TitleScreen = BuildTitleScreen();
