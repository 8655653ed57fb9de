// The frame writer with symbolic terminal strings: what it sends for a
// change, for a full frame on terminals that do and do not paint the
// background when they clear, for attributes switched off, for the cursor,
// for the terminal's last cell where a glyph would scroll the screen, for
// the terminal's line drawing, and for a change that costs more than the
// whole screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "terminal/frame_writer.h"
#include "terminal/video.h"

namespace {

TerminalCapabilities Symbolic() {
  TerminalCapabilities c;
  c.colours = ColourMode::Sixteen;
  c.utf8 = true;
  c.autoMargin = true;
  c.eatNewlineGlitch = true;
  c.resetAttributes = "<sgr0>";
  c.originalPair = "<op>";
  c.bold = "<bold>";
  c.blink = "<blink>";
  c.reverse = "<rev>";
  c.clearScreen = "<clear>";
  c.cursorInvisible = "<civis>";
  c.cursorNormal = "<cnorm>";
  c.moveTo = [](int r, int col) { return "<" + std::to_string(r) + "," + std::to_string(col) + ">"; };
  c.foreground = [](int n) { return "<fg" + std::to_string(n) + ">"; };
  c.background = [](int n) { return "<bg" + std::to_string(n) + ">"; };
  return c;
}

struct Screen {
  uint8_t cells[VideoBytes];
  Screen() { Fill(' ', 0x07); }
  void Fill(uint8_t ch, uint8_t attr) {
    for (int i = 0; i < ScreenRows * ScreenCols; ++i) Put(i / ScreenCols, i % ScreenCols, ch, attr);
  }
  void Put(int row, int col, uint8_t ch, uint8_t attr) {
    cells[(row * ScreenCols + col) * 2] = ch;
    cells[(row * ScreenCols + col) * 2 + 1] = attr;
  }
};

std::string Frame(FrameWriter& w, const Screen& s, bool cursor = false, int x = 1, int y = 1) {
  return w.Frame(s.cells, x, y, cursor, ScreenRows, ScreenCols);
}

TEST(FrameWriter, AChangeSendsItsCellsAndNothingElse) {
  FrameWriter w(Symbolic());
  Screen s;
  Frame(w, s);
  EXPECT_EQ(Frame(w, s), "");  // nothing changed: nothing sent
  s.Put(3, 10, 'A', 0x07);
  s.Put(3, 11, 'B', 0x07);
  EXPECT_EQ(Frame(w, s), "<3,10>AB");
  // A gap of a few unchanged cells is sent again rather than jumped.
  s.Put(3, 10, 'x', 0x07);
  s.Put(3, 14, 'y', 0x07);
  EXPECT_EQ(Frame(w, s), "<3,10>xB  y");
  s.Put(3, 10, 'z', 0x07);
  s.Put(3, 40, 'w', 0x07);
  EXPECT_EQ(Frame(w, s), "<3,10>z<3,40>w");
  // Glyphs come from the CP437 table.
  s.Put(0, 0, 0xC9, 0x07);
  EXPECT_EQ(Frame(w, s), "<0,0>\u2554");
}

TEST(FrameWriter, AttributesChangeOnlyWhereTheyDiffer) {
  FrameWriter w(Symbolic());
  Screen s;
  Frame(w, s);
  s.Put(0, 0, 'a', 0x1F);  // bright white on blue
  s.Put(0, 1, 'b', 0x1E);  // yellow on blue: the foreground alone
  s.Put(0, 2, 'c', 0x9E);  // blinking
  s.Put(0, 3, 'd', 0x1E);  // blink off: everything off, then the colours again
  EXPECT_EQ(Frame(w, s), "<0,0><fg15><bg4>a<fg11>b<blink>c<sgr0><op><fg11><bg4>d");
}

TEST(FrameWriter, AFullFrameClearsAndDrawsWhatTheClearDidNotPaint) {
  struct Case {
    bool bce;
    ColourMode colours;
    std::string start;  // before the clear
    bool blanksDrawn;   // blank cells of the usual text drawn after it
  } cases[] = {
      {true, ColourMode::Sixteen, "<civis><sgr0><op><fg7><bg0><clear>", false},
      {false, ColourMode::Sixteen, "<civis><sgr0><op><clear>", true},
      {false, ColourMode::None, "<civis><sgr0><op><clear>", false},
  };
  for (const Case& c : cases) {
    TerminalCapabilities caps = Symbolic();
    caps.backColourErase = c.bce;
    caps.colours = c.colours;
    FrameWriter w(caps);
    Screen s;
    s.Put(0, 0, 'A', 0x07);
    const std::string out = Frame(w, s);
    EXPECT_EQ(out.substr(0, c.start.size()), c.start) << out.substr(0, 60);
    const size_t spaces = size_t(std::count(out.begin(), out.end(), ' '));
    if (c.blanksDrawn)
      EXPECT_EQ(spaces, size_t(ScreenRows * ScreenCols - 1));
    else
      EXPECT_EQ(spaces, 0u);
    // The frame after a forced full one starts over the same way.
    w.ForceFull();
    EXPECT_EQ(Frame(w, s), out);
  }
}

TEST(FrameWriter, TheCursorIsShownWhereItStandsAndHiddenOnce) {
  FrameWriter w(Symbolic());
  Screen s;
  Frame(w, s);
  EXPECT_EQ(Frame(w, s, true, 5, 2), "<1,4><cnorm>");
  EXPECT_EQ(Frame(w, s, true, 5, 2), "");  // already there
  s.Put(1, 4, 'A', 0x07);
  EXPECT_EQ(Frame(w, s, true, 5, 2), "A<1,4>");
  EXPECT_EQ(Frame(w, s, false), "<civis>");
  EXPECT_EQ(Frame(w, s, false), "");
}

TEST(FrameWriter, TheTerminalsLastCellNeverScrollsIt) {
  struct Case {
    bool xenl;
    std::string rmam, smam, smir, rmir, ich;
    std::string sent;
  } cases[] = {
      {true, "", "", "", "", "", "<24,79>Z"},  // the glyph waits to wrap
      {false, "<rmam>", "<smam>", "", "", "", "<24,79><rmam>Z<smam>"},
      {false, "", "", "<smir>", "<rmir>", "", "<24,78>Z<24,78><smir>Y<rmir>"},
      {false, "", "", "", "", "<ich1>", "<24,78>Z<24,78><ich1>Y"},
      {false, "", "", "", "", "", ""},  // left as it was
  };
  for (const Case& c : cases) {
    TerminalCapabilities caps = Symbolic();
    caps.eatNewlineGlitch = c.xenl;
    caps.autoMarginOff = c.rmam;
    caps.autoMarginOn = c.smam;
    caps.enterInsert = c.smir;
    caps.exitInsert = c.rmir;
    caps.insertOne = c.ich;
    FrameWriter w(caps);
    Screen s;
    s.Put(24, 78, 'Y', 0x07);
    Frame(w, s);
    s.Put(24, 79, 'Z', 0x07);
    EXPECT_EQ(Frame(w, s), c.sent) << c.sent;
  }
}

TEST(FrameWriter, AHiddenCursorTheTerminalCannotHideWaitsInTheLastCell) {
  TerminalCapabilities caps = Symbolic();
  caps.cursorInvisible.clear();
  FrameWriter w(caps);
  Screen s;
  EXPECT_EQ(Frame(w, s).substr(0, 6), "<sgr0>");
  s.Put(3, 10, 'A', 0x07);
  EXPECT_EQ(Frame(w, s), "<3,10>A<24,79>");
  EXPECT_EQ(Frame(w, s), "");  // it is there already
  EXPECT_EQ(Frame(w, s, true, 5, 2), "<1,4><cnorm>");
  EXPECT_EQ(Frame(w, s), "<24,79>");
}

// Outside a UTF-8 locale: lines and shades in the terminal's line drawing,
// switched on and off where they begin and end, and off again after an sgr0
// that does not say it ends them.
TEST(FrameWriter, LinesGoOutInTheTerminalsLineDrawing) {
  TerminalCapabilities caps = Symbolic();
  caps.utf8 = false;
  caps.lineDrawing = "aajjkkllmmnnqqttuuvvwwxx";
  caps.enterLineDrawing = "<smacs>";
  caps.exitLineDrawing = "<rmacs>";
  FrameWriter w(caps);
  Screen s;
  Frame(w, s);
  s.Put(0, 0, 0xC9, 0x07);  // ╔═╗ then text
  s.Put(0, 1, 0xCD, 0x07);
  s.Put(0, 2, 0xBB, 0x07);
  s.Put(0, 3, 'A', 0x07);
  s.Put(0, 4, 0xB1, 0x17);
  s.Put(0, 5, 0xB1, 0x9F);  // blinking: the sgr0 before it leaves the set unknown
  EXPECT_EQ(Frame(w, s), "<0,0><smacs>lqk<rmacs>A<bg4><smacs>a<blink><fg15>a");
  EXPECT_EQ(w.Release(), "<sgr0><op><cnorm><rmacs>");
  s.Put(0, 6, 0x82, 0x07);
  const std::string full = Frame(w, s);
  for (char c : full) EXPECT_LT(uint8_t(c), 0x80) << full;
  EXPECT_EQ(full.rfind("<civis><sgr0><op><clear><0,0><fg7><bg0><smacs>lqk<rmacs>A<bg4>", 0), 0u) << full;
}

TEST(FrameWriter, AChangeDearerThanTheWholeScreenIsSentAsTheWholeScreen) {
  // Text all over the screen, then a change of every third cell: each needs
  // its own cursor address.
  Screen before, scattered, rows;
  for (int y = 0; y < ScreenRows; ++y)
    for (int x = 0; x < ScreenCols; ++x) {
      before.Put(y, x, uint8_t('a' + (x + y) % 26), 0x07);
      scattered.Put(y, x, uint8_t(x % 6 == 0 ? 'Z' : 'a' + (x + y) % 26), 0x07);
      rows.Put(y, x, uint8_t(y >= 5 && y < 10 ? 'Z' : 'a' + (x + y) % 26), 0x07);
    }
  FrameWriter fresh(Symbolic());
  const std::string wholeScattered = Frame(fresh, scattered);
  FrameWriter w(Symbolic());
  Frame(w, before);
  EXPECT_EQ(Frame(w, scattered), wholeScattered);
  // Five whole rows cost less than the screen: they go as they are.
  Frame(w, before);
  EXPECT_EQ(Frame(w, rows).substr(0, 6), "<5,0>Z");
  // What the writer knows afterwards is what it sent: no change, nothing sent.
  EXPECT_EQ(Frame(w, rows), "");
}

TEST(FrameWriter, ReleaseResetsTheTerminalAndTheNextFrameIsFull) {
  FrameWriter w(Symbolic());
  Screen s;
  Frame(w, s, true, 1, 1);
  EXPECT_EQ(w.Release(), "<sgr0><op><cnorm>");
  EXPECT_NE(Frame(w, s).find("<clear>"), std::string::npos);
}

}  // namespace
