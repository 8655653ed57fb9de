// The shared drawing operations, checked cell by cell in video memory.
#include <gtest/gtest.h>

#include "panes/pane.h"
#include "terminal/video.h"
#include "screen/screen_ops.h"
#include "startup/global_state.h"
#include "panes/cursor_bar.h"
#include "test_support.h"

namespace {

class ScreenOps : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobalState(); }
};

TEST_F(ScreenOps, PopupBoxGreysTheWholeScreenAndFramesTheBox) {
  TextAttr(0x1E);
  WriteAt(1, 25, "LEGEND");
  DrawPopupBox(10, 10, 70, 12);
  EXPECT_EQ(Glyph(1, 25), 'L');
  EXPECT_EQ(Attr(1, 25), 0x08);  // outside the box too
  EXPECT_EQ(Glyph(10, 10), 0xDA);
  EXPECT_EQ(Glyph(70, 10), 0xBF);
  EXPECT_EQ(Glyph(10, 12), 0xC0);
  EXPECT_EQ(Glyph(70, 12), 0xD9);
  EXPECT_EQ(Glyph(11, 10), 0xC4);
  EXPECT_EQ(Glyph(69, 12), 0xC4);
  EXPECT_EQ(Glyph(10, 11), 0xB3);
  EXPECT_EQ(Glyph(70, 11), 0xB3);
  EXPECT_EQ(Glyph(40, 11), ' ');
  // The frame is white on the background that was current.
  EXPECT_EQ(Attr(10, 10), 0x1F);
  EXPECT_EQ(Crt.textAttr & 0x0F, 15);
}

TEST_F(ScreenOps, PaneLinesColourTheCursorLine) {
  Pane pane;
  pane.column = 42;
  for (int i = 0; i < 10; ++i) pane.lines[size_t(i)] = "line" + std::to_string(i);
  pane.lines[9] = std::string(45, 'x');  // longer than the pane: cut at 38
  pane.cursorLine = 3;
  TextAttr(0x03);
  DrawPaneLines(pane);
  EXPECT_EQ(Attr(42, 12), 0x03);  // before the cursor: the colour of the call
  EXPECT_EQ(Attr(42, 15), 0x0F);
  EXPECT_EQ(Attr(79, 15), 0x0F);  // padded to 38 columns
  EXPECT_EQ(Attr(42, 16), 0x07);
  EXPECT_EQ(Glyph(79, 21), 'x');
  EXPECT_EQ(Glyph(80, 21), ' ');
  EXPECT_EQ(Crt.textAttr, 0x07);
}

TEST_F(ScreenOps, DataBytesAreGlyphsNotControls) {
  Pane pane;
  pane.column = 2;
  pane.cursorLine = 0;
  pane.lines[0] = std::string(" a\rb\nc\bd\x07\x1b[2J", 13);
  DrawPaneLines(pane);
  const uint8_t expected[] = {' ', 'a', 0x0D, 'b', 0x0A, 'c', 0x08, 'd', 0x07, 0x1B, '[', '2', 'J', ' '};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(Glyph(2 + i, 12), expected[i]) << i;
  EXPECT_EQ(Glyph(2, 13), ' ');  // nothing moved to the next row
  // Writing up to the screen's last cell does not scroll the screen.
  WriteAt(1, 1, "top");
  WriteAt(75, 25, "corner");
  EXPECT_EQ(Glyph(80, 25), 'r');
  EXPECT_EQ(Glyph(1, 1), 't');
}

TEST_F(ScreenOps, PaneLinesWithoutCursorKeepTheColour) {
  Pane pane;
  pane.column = 2;
  pane.cursorLine = 10;
  TextAttr(0x05);
  DrawPaneLines(pane);
  for (int y = 12; y <= 21; ++y) EXPECT_EQ(Attr(2, y), 0x05);
  EXPECT_EQ(Crt.textAttr, 0x05);
}

TEST_F(ScreenOps, HelpLinesStatusAreaAndImages) {
  const ShortString lines[] = {"one", "  two"};
  WriteHelpLines(6, 6, 1, lines);
  EXPECT_EQ(Glyph(6, 6), 'o');
  EXPECT_EQ(Glyph(8, 7), 't');
  EXPECT_EQ(Attr(6, 6) & 0x0F, 11);
  ScreenImage saved = SaveScreenImage();
  TextAttr(0x07);
  WriteAt(20, 4, "status text");
  ClearStatusArea();
  for (int x = 20; x <= 76; ++x) EXPECT_EQ(Glyph(x, 4), ' ');
  EXPECT_EQ(Attr(76, 7), 0x07);
  ShowScreenImage(saved);
  EXPECT_EQ(SaveScreenImage(), saved);
}

}  // namespace
