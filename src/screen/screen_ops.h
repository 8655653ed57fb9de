// The drawing operations shared by the screens: images, pop-up boxes, help
// lines, pane lines, the status area, the text window and the cursor.
#pragma once
#include <array>
#include <cstdint>
#include <vector>
#include "terminal/video.h"
#include "dos/short_string.h"

using ScreenImage = std::array<uint8_t, VideoBytes>;

void SetCursorVisible(bool on);
void ShowScreenImage(const ScreenImage& image);
ScreenImage SaveScreenImage();
void DrawPopupBox(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
void WriteHelpLines(uint8_t x, uint8_t y, uint8_t last, const ShortString* lines);
void ClearStatusArea();
void SetWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
// Writes s at (x, y) of the window in the current attribute, every byte as its glyph.
void WriteAt(uint8_t x, uint8_t y, const ShortString& s);
