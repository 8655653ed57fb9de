// Frames of cells as terminal bytes: the changed runs of each row, the
// attributes where they change, the glyphs from the CP437 table.
#include "terminal/frame_writer.h"

#include <cstring>

#include "terminal/cp437.h"
#include "terminal/video.h"

namespace {

// Unchanged cells between two runs of a row are sent again when that is
// shorter than a cursor address.
constexpr int BridgeMax = 4;

// Stand-ins when the locale cannot carry Unicode: boxes as ASCII lines.
char AsciiGlyph(uint8_t b) {
  if (b >= 0x20 && b <= 0x7E) return char(b);
  const char32_t u = Cp437Glyph[b];
  if (u >= 0x2550 && u <= 0x256C) return (u == 0x2550) ? '=' : (u == 0x2551) ? '|' : '+';
  if (u >= 0x2500 && u <= 0x254F) return (u == 0x2500) ? '-' : (u == 0x2502) ? '|' : '+';
  if (u >= 0x2591 && u <= 0x2593) return '#';
  if (u == 0x2588 || u == 0x2584 || u == 0x2580 || u == 0x258C || u == 0x2590 || u == 0x25A0) return '#';
  if (b == 0x00 || b == 0xFF) return ' ';
  return '?';
}

// DOS colours are BGR, ANSI colours RGB.
int AnsiColour(int dos) { return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2); }

// The attribute of the screen's usual text, which a clear leaves behind.
constexpr uint8_t PlainAttr = 0x07;

}  // namespace

FrameWriter::FrameWriter(TerminalCapabilities caps) : caps_(std::move(caps)) {
  for (int a = 0; a < 256; ++a) pens_[size_t(a)] = PenFor(uint8_t(a));
  for (int b = 0; b < 256; ++b) {
    Glyph& g = glyphs_[size_t(b)];
    if (caps_.utf8) {
      g.length = uint8_t(EncodeUtf8(Cp437Glyph[b], g.bytes));
      g.blank = Cp437Glyph[b] == U' ';
    } else {
      g.bytes[0] = AsciiGlyph(uint8_t(b));
      g.length = 1;
      g.blank = g.bytes[0] == ' ';
    }
  }
}

FrameWriter::Pen FrameWriter::PenFor(uint8_t attr) const {
  Pen p;
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  p.blink = (attr & 0x80) != 0;
  switch (caps_.colours) {
    case ColourMode::Sixteen:
      p.fg = AnsiColour(fg & 7) + (fg & 8);
      p.bg = AnsiColour(bg);
      break;
    case ColourMode::Eight:
      p.fg = AnsiColour(fg & 7);
      p.bg = AnsiColour(bg);
      p.bold = (fg & 8) != 0;
      break;
    case ColourMode::None:
      p.reverse = bg != 0;
      p.bold = (fg & 8) != 0;
      break;
  }
  return p;
}

const std::string& FrameWriter::Cached(std::string& slot, const std::function<std::string(int)>& make, int arg) {
  if (slot.empty() && make) slot = make(arg);
  return slot;
}

void FrameWriter::Use(const Pen& want) {
  if (penKnown_ && pen_ == want) return;
  // An attribute can only be switched off by switching off all of them.
  if (!penKnown_ || (pen_.bold && !want.bold) || (pen_.blink && !want.blink) || (pen_.reverse && !want.reverse)) {
    out_ += caps_.resetAttributes;
    out_ += caps_.originalPair;
    pen_ = Pen{};
    penKnown_ = true;
  }
  if (want.bold && !pen_.bold) out_ += caps_.bold;
  if (want.blink && !pen_.blink) out_ += caps_.blink;
  if (want.reverse && !pen_.reverse) out_ += caps_.reverse;
  if (want.fg != pen_.fg && want.fg >= 0) out_ += Cached(foregrounds_[size_t(want.fg)], caps_.foreground, want.fg);
  if (want.bg != pen_.bg && want.bg >= 0) out_ += Cached(backgrounds_[size_t(want.bg)], caps_.background, want.bg);
  pen_ = want;
}

void FrameWriter::MoveTo(int row, int col) {
  std::string& slot = moves_[size_t(row * ScreenCols + col)];
  if (slot.empty() && caps_.moveTo) slot = caps_.moveTo(row, col);
  out_ += slot;
  row_ = row;
  col_ = col;
}

void FrameWriter::Cell(uint8_t ch, uint8_t attr) {
  Use(pens_[attr]);
  const Glyph& g = glyphs_[ch];
  out_.append(g.bytes, g.length);
  // Past the last column the terminal's cursor waits to wrap, or has wrapped.
  if (++col_ >= ScreenCols) row_ = col_ = -1;
}

// The terminal's last cell on a terminal whose last column wraps at once: with
// the margin switched off; else the glyph goes one cell to the left and the
// one that belongs there is inserted before it, pushing it into place; a
// terminal that can do neither keeps what the cell showed.
void FrameWriter::LastCell(const uint8_t* lastRow) {
  const int last = ScreenCols - 1;
  if (!caps_.autoMarginOff.empty() && !caps_.autoMarginOn.empty()) {
    if (row_ != ScreenRows - 1 || col_ != last) MoveTo(ScreenRows - 1, last);
    out_ += caps_.autoMarginOff;
    Cell(lastRow[last * 2], lastRow[last * 2 + 1]);
    out_ += caps_.autoMarginOn;
  } else if ((!caps_.enterInsert.empty() && !caps_.exitInsert.empty()) || !caps_.insertOne.empty()) {
    MoveTo(ScreenRows - 1, last - 1);
    Cell(lastRow[last * 2], lastRow[last * 2 + 1]);
    MoveTo(ScreenRows - 1, last - 1);
    const bool mode = !caps_.enterInsert.empty() && !caps_.exitInsert.empty();
    out_ += mode ? caps_.enterInsert : caps_.insertOne;
    Cell(lastRow[(last - 1) * 2], lastRow[(last - 1) * 2 + 1]);
    if (mode) out_ += caps_.exitInsert;
  }
  row_ = col_ = -1;
}

void FrameWriter::PaintBeyond(int termRows, int termCols) {
  const bool lastCellScrolls = caps_.autoMargin && !caps_.eatNewlineGlitch;
  Use(PenFor(PlainAttr));
  for (int y = 0; y < termRows; ++y) {
    const int from = y < ScreenRows ? ScreenCols : 0;
    int to = termCols;
    if (y == termRows - 1 && lastCellScrolls) --to;
    if (from >= to || !caps_.moveTo) continue;
    out_ += caps_.moveTo(y, from);
    out_.append(size_t(to - from), ' ');
  }
  row_ = col_ = -1;
}

const std::string& FrameWriter::Frame(const uint8_t* video, int curX, int curY, bool cursorVisible, int termRows,
                                      int termCols) {
  out_.clear();
  const bool full = full_;
  full_ = false;
  // A full frame tells the terminal everything again, the cursor's state too.
  if (full) cursorShown_ = -1;
  if (!cursorVisible && cursorShown_ != 0) {
    out_ += caps_.cursorInvisible;
    cursorShown_ = 0;
  }
  // After a clear a blank cell of the usual text needs nothing more, where
  // the clear paints it as that text would (the colours' background, or no
  // colours at all); elsewhere every cell is drawn.
  bool skipClearedBlanks = false;
  if (full) {
    penKnown_ = false;
    if (caps_.backColourErase || caps_.colours == ColourMode::None) {
      Use(PenFor(PlainAttr));
    } else {
      Use(Pen{});
    }
    skipClearedBlanks = caps_.backColourErase || caps_.colours == ColourMode::None;
    out_ += caps_.clearScreen;
    row_ = col_ = -1;
  }
  // The terminal's own last cell, where a glyph would scroll the screen.
  const bool lastCellScrolls = caps_.autoMargin && !caps_.eatNewlineGlitch && termRows == ScreenRows &&
                               termCols == ScreenCols;
  for (int y = 0; y < ScreenRows; ++y) {
    const uint8_t* row = video + y * ScreenCols * 2;
    const uint8_t* old = shown_.data() + y * ScreenCols * 2;
    if (!full && std::memcmp(row, old, ScreenCols * 2) == 0) continue;
    for (int x = 0; x < ScreenCols; ++x) {
      const uint8_t ch = row[x * 2], attr = row[x * 2 + 1];
      const bool changed = full ? !(skipClearedBlanks && glyphs_[ch].blank && attr == PlainAttr)
                                : (ch != old[x * 2] || attr != old[x * 2 + 1]);
      if (!changed) continue;
      if (lastCellScrolls && y == ScreenRows - 1 && x == ScreenCols - 1) {
        LastCell(row);
        continue;
      }
      if (row_ != y || col_ != x) {
        if (row_ == y && col_ < x && x - col_ <= BridgeMax) {
          for (int k = col_; k < x; ++k) Cell(row[k * 2], row[k * 2 + 1]);
        } else {
          MoveTo(y, x);
        }
      }
      Cell(ch, attr);
    }
  }
  // Where clearing leaves the terminal's own background, what lies beyond the
  // 80 x 25 cells is painted as blank usual text, as the cells' blanks are.
  if (full && !skipClearedBlanks && (termCols > ScreenCols || termRows > ScreenRows)) PaintBeyond(termRows, termCols);
  std::memcpy(shown_.data(), video, VideoBytes);
  if (cursorVisible) {
    if (curX >= 1 && curX <= ScreenCols && curY >= 1 && curY <= ScreenRows && (row_ != curY - 1 || col_ != curX - 1))
      MoveTo(curY - 1, curX - 1);
    if (cursorShown_ != 1) {
      out_ += caps_.cursorNormal;
      cursorShown_ = 1;
    }
  }
  return out_;
}

std::string FrameWriter::Release() {
  full_ = true;
  penKnown_ = false;
  cursorShown_ = -1;
  row_ = col_ = -1;
  return caps_.resetAttributes + caps_.originalPair + caps_.cursorNormal;
}
