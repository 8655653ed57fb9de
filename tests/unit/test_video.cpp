// The CRT-unit output model: colours, the text window, wrapping, scrolling
// and the control bytes, checked in video memory.
#include <gtest/gtest.h>

#include <string>

#include "terminal/video.h"
#include "test_support.h"

namespace {

class Video : public ::testing::Test {
 protected:
  void SetUp() override { ResetCrt(); }
  // Every cell 'x' in attribute 0x07, so changes outside a window show.
  void FillScreen() {
    for (int y = 1; y <= 25; ++y)
      for (int x = 1; x <= 80; ++x) PutCell(uint8_t(x), uint8_t(y), 'x', 0x07);
  }
};

struct ColourCase {
  uint8_t start;
  bool foreground;  // TextColor, else TextBackground
  uint8_t value;
  uint8_t expected;
};

TEST_F(Video, ColourRules) {
  const ColourCase cases[] = {
      {0x07, true, 14, 0x0E},                          // foreground replaced
      {0x9F, true, 3, 0x13},                           // background kept, blink cleared
      {0x17, true, 20, 0x94},                          // above 15: blink with 20 mod 16
      {0x07, true, 31, 0x8F}, {0x8E, false, 3, 0xBE},  // background replaced, blink and foreground kept
      {0x07, false, 9, 0x17},                          // background is 0-7 only
  };
  for (const ColourCase& c : cases) {
    TextAttr(c.start);
    if (c.foreground)
      TextColor(c.value);
    else
      TextBackground(c.value);
    EXPECT_EQ(Crt.textAttr, c.expected) << "start " << int(c.start) << " value " << int(c.value);
  }
}

TEST_F(Video, InvalidWindowsAreIgnored) {
  Window(10, 5, 20, 8);
  GotoXY(3, 2);
  const uint8_t bad[][4] = {{0, 1, 10, 10}, {1, 0, 10, 10}, {5, 5, 4, 10},
                            {5, 5, 10, 4},  {1, 1, 81, 25}, {1, 1, 80, 26}};
  for (const auto& w : bad) {
    Window(w[0], w[1], w[2], w[3]);
    EXPECT_EQ(Crt.winX1, 10);
    EXPECT_EQ(Crt.winY2, 8);
    EXPECT_EQ(WhereX(), 3);
    EXPECT_EQ(WhereY(), 2);
  }
  Window(1, 1, 80, 25);
  EXPECT_EQ(Crt.curX, 1);  // a valid window puts the cursor at its top left
  EXPECT_EQ(Crt.curY, 1);
}

TEST_F(Video, PositionsAreWindowRelativeAndOutsidePositionsIgnored) {
  Window(10, 5, 20, 8);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  GotoXY(4, 3);
  EXPECT_EQ(Crt.curX, 13);
  EXPECT_EQ(Crt.curY, 7);
  GotoXY(12, 1);  // beyond the window's right edge
  GotoXY(1, 5);   // below its last row
  GotoXY(0, 1);
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(Video, WriteWrapsAtTheWindowsRightEdge) {
  Window(10, 5, 14, 7);
  TextAttr(0x1E);
  Write("abcdefg");
  EXPECT_EQ(Row(5, 10, 14), "abcde");
  EXPECT_EQ(Row(6, 10, 11), "fg");
  EXPECT_EQ(Attr(11, 6), 0x1E);
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(Video, PassingTheLastRowScrollsOnlyTheWindow) {
  FillScreen();
  Window(10, 5, 14, 7);
  TextAttr(0x07);
  Write("11111222223333");  // fills rows 1-2, most of row 3
  TextAttr(0x1F);
  Write("3");  // the last cell: the cursor wraps and the window scrolls
  EXPECT_EQ(Row(5, 10, 14), "22222");
  EXPECT_EQ(Row(6, 10, 14), "33333");
  EXPECT_EQ(Row(7, 10, 14), "     ");
  EXPECT_EQ(Attr(12, 7), 0x1F);  // the new line is blank in the current attribute
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 3);
  // Nothing outside the window moved.
  EXPECT_EQ(Row(4, 9, 15), "xxxxxxx");
  EXPECT_EQ(Glyph(9, 5), 'x');
  EXPECT_EQ(Glyph(15, 7), 'x');
  EXPECT_EQ(Row(8, 9, 15), "xxxxxxx");
}

// Data texts are cut at the window's edge, but the cursor goes on as the CRT's
// does: a text that reaches the edge leaves it at the next row's start.
TEST_F(Video, WriteCellsLeavesTheCursorWhereWriteWould) {
  FillScreen();
  Window(10, 5, 14, 7);
  TextAttr(0x07);
  WriteCells("ab\n");  // a control byte is a glyph here
  EXPECT_EQ(Row(5, 10, 12), "ab\n");
  EXPECT_EQ(WhereX(), 4);
  WriteCells("cdXYZ");  // reaches the edge; the rest is cut
  EXPECT_EQ(Row(5, 10, 14), "ab\ncd");
  EXPECT_EQ(Glyph(15, 5), 'x');
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
  Write("e");  // continues on the next row, the last cell stays
  EXPECT_EQ(Glyph(14, 5), 'd');
  EXPECT_EQ(Glyph(10, 6), 'e');
  // On the window's last row the window scrolls, as it would for Write, once
  // more is written: a text cut in the last cell alone scrolls nothing.
  GotoXY(1, 3);
  WriteCells("fghij");
  EXPECT_EQ(Row(7, 10, 14), "fghij");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 3);
  WriteCells("k");
  EXPECT_EQ(Row(6, 10, 14), "fghij");
  EXPECT_EQ(Row(7, 10, 14), "k    ");
  EXPECT_EQ(Row(8, 9, 15), "xxxxxxx");
  // A position set meanwhile is where the next output goes.
  GotoXY(5, 3);
  WriteCells("l");
  GotoXY(2, 1);
  Write("m");
  EXPECT_EQ(Glyph(14, 7), 'l');
  EXPECT_EQ(Glyph(11, 5), 'm');
}

TEST_F(Video, WriteLnOnTheLastRowScrolls) {
  Window(1, 20, 80, 22);
  GotoXY(1, 3);
  WriteLn("last");
  EXPECT_EQ(Row(21, 1, 4), "last");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(Video, ControlBytes) {
  Window(5, 5, 20, 10);
  Write("ab\bc");  // BS moves left without erasing
  EXPECT_EQ(Row(5, 5, 6), "ac");
  Write("\r");
  EXPECT_EQ(WhereX(), 1);
  Write("\b");  // not past the window's left edge
  EXPECT_EQ(WhereX(), 1);
  GotoXY(4, 1);
  Write("\n");  // LF keeps the column
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 2);
  Write("\a");  // BEL shows nothing
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(Glyph(8, 6), ' ');
}

TEST_F(Video, ClrScrAndClrEolUseTheCurrentAttributeInsideTheWindow) {
  FillScreen();
  Window(10, 5, 14, 7);
  TextColor(14);
  TextBackground(4);
  ClrScr();
  EXPECT_EQ(Row(5, 10, 14), "     ");
  EXPECT_EQ(Attr(10, 5), 0x4E);
  EXPECT_EQ(Attr(14, 7), 0x4E);
  EXPECT_EQ(Glyph(9, 5), 'x');
  EXPECT_EQ(Glyph(15, 7), 'x');
  EXPECT_EQ(Glyph(10, 8), 'x');
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);

  Window(1, 1, 80, 25);
  GotoXY(70, 1);
  TextAttr(0x30);
  ClrEol();
  EXPECT_EQ(Glyph(69, 1), 'x');
  EXPECT_EQ(Row(1, 70, 80), std::string(11, ' '));
  EXPECT_EQ(Attr(80, 1), 0x30);
}

TEST_F(Video, PutCellIsRaw) {
  GotoXY(5, 5);
  PutCell(1, 1, 0x1B, 0x8F);
  PutCell(80, 25, 0x0D, 0x07);
  PutCell(81, 1, 'z', 0x07);  // outside the screen: nothing
  EXPECT_EQ(Glyph(1, 1), 0x1B);
  EXPECT_EQ(Attr(1, 1), 0x8F);
  EXPECT_EQ(Glyph(80, 25), 0x0D);
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(Glyph(1, 2), ' ');
}

// The CRT unit's well-known trap: a character in the screen's last cell scrolls it.
TEST_F(Video, WritingTheBottomRightCellScrollsTheScreen) {
  GotoXY(1, 1);
  Write("top");
  GotoXY(80, 25);
  Write("!");
  EXPECT_EQ(Glyph(80, 24), '!');
  EXPECT_EQ(Glyph(1, 1), ' ');
  EXPECT_EQ(WhereY(), 25);
}

TEST_F(Video, ResetCrtBlanksTheScreenAndRestoresTheWholeWindow) {
  Window(5, 5, 10, 10);
  TextAttr(0x4F);
  HideCursor(true);
  Write("zz");
  ResetCrt();
  EXPECT_EQ(Crt.textAttr, 0x07);
  EXPECT_EQ(Crt.winX1, 1);
  EXPECT_EQ(Crt.winY2, 25);
  EXPECT_TRUE(Crt.cursorVisible);
  for (int i = 0; i < VideoBytes; i += 2) {
    ASSERT_EQ(VideoMemory[i], ' ');
    ASSERT_EQ(VideoMemory[i + 1], 0x07);
  }
}

}  // namespace
