// The frame writer with symbolic terminal strings: what it sends for a
// change, for a full frame on terminals that do and do not paint the
// background when they clear, for attributes switched off, for the cursor,
// and for the terminal's last cell where a glyph would scroll the screen.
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
    std::string start;   // before the clear
    bool blanksDrawn;    // blank cells of the usual text drawn after it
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
    if (c.blanksDrawn) EXPECT_EQ(spaces, size_t(ScreenRows * ScreenCols - 1));
    else EXPECT_EQ(spaces, 0u);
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
      {true, "", "", "", "", "", "<24,79>Z"},                        // the glyph waits to wrap
      {false, "<rmam>", "<smam>", "", "", "", "<24,79><rmam>Z<smam>"},
      {false, "", "", "<smir>", "<rmir>", "", "<24,78>Z<24,78><smir>Y<rmir>"},
      {false, "", "", "", "", "<ich1>", "<24,78>Z<24,78><ich1>Y"},
      {false, "", "", "", "", "", ""},                                 // left as it was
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

TEST(FrameWriter, ReleaseResetsTheTerminalAndTheNextFrameIsFull) {
  FrameWriter w(Symbolic());
  Screen s;
  Frame(w, s, true, 1, 1);
  EXPECT_EQ(w.Release(), "<sgr0><op><cnorm>");
  EXPECT_NE(Frame(w, s).find("<clear>"), std::string::npos);
}

}  // namespace
