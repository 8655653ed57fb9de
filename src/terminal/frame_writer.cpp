// Frames of cells as terminal bytes: the changed runs of each row, the
// attributes where they change, the glyphs from the CP437 table.
#include "terminal/frame_writer.h"

#include <cstring>

#include "terminal/video.h"

namespace {

// Unchanged cells between two runs of a row are sent again when that is
// shorter than a cursor address.
constexpr int BridgeMax = 4;

// Changes that take more bytes than this are weighed against a full repaint:
// below it a full one is seldom shorter, and not worth drawing twice.
constexpr size_t WeighAbove = 256;

// DOS colours are BGR, ANSI colours RGB.
int AnsiColour(int dos) { return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2); }

// The attribute of the screen's usual text, which a clear leaves behind.
constexpr uint8_t PlainAttr = 0x07;

}  // namespace

FrameWriter::FrameWriter(TerminalCapabilities caps) : caps_(std::move(caps)) {
  for (int a = 0; a < 256; ++a) pens_[size_t(a)] = PenFor(uint8_t(a));
  const bool canSwitch = !caps_.enterLineDrawing.empty() && !caps_.exitLineDrawing.empty();
  glyphs_ = GlyphsFor(caps_.utf8, canSwitch ? caps_.lineDrawing : "");
  for (const TerminalGlyph& g : glyphs_) lineDrawingUsed_ = lineDrawingUsed_ || g.lineDrawing;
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
    // Most terminals' sgr0 ends the line-drawing set too; where it says so.
    if (lineDrawingUsed_) charset_ = caps_.resetAttributes.find(caps_.exitLineDrawing) != std::string::npos ? 0 : -1;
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

void FrameWriter::Charset(bool lineDrawing) {
  if (!lineDrawingUsed_ || charset_ == int(lineDrawing)) return;
  out_ += lineDrawing ? caps_.enterLineDrawing : caps_.exitLineDrawing;
  charset_ = int(lineDrawing);
}

void FrameWriter::Cell(uint8_t ch, uint8_t attr) {
  Use(pens_[attr]);
  const TerminalGlyph& g = glyphs_[ch];
  Charset(g.lineDrawing);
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
  Charset(false);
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
  const bool full = full_;
  full_ = false;
  const auto before = Known();
  Render(video, curX, curY, cursorVisible, termRows, termCols, full);
  if (!full && out_.size() > WeighAbove) {
    // A change of most of the screen (a window opening over another) can
    // cost more in cursor addresses than the whole screen drawn again.
    std::string changes = std::move(out_);
    const auto after = Known();
    Know(before);
    Render(video, curX, curY, cursorVisible, termRows, termCols, true);
    if (out_.size() >= changes.size()) {
      out_ = std::move(changes);
      Know(after);
    }
  }
  std::memcpy(shown_.data(), video, VideoBytes);
  return out_;
}

void FrameWriter::Render(const uint8_t* video, int curX, int curY, bool cursorVisible, int termRows, int termCols,
                         bool full) {
  out_.clear();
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
  const bool lastCellScrolls =
      caps_.autoMargin && !caps_.eatNewlineGlitch && termRows == ScreenRows && termCols == ScreenCols;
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
  if (cursorVisible) {
    if (curX >= 1 && curX <= ScreenCols && curY >= 1 && curY <= ScreenRows && (row_ != curY - 1 || col_ != curX - 1))
      MoveTo(curY - 1, curX - 1);
    if (cursorShown_ != 1) {
      out_ += caps_.cursorNormal;
      cursorShown_ = 1;
    }
  } else if (caps_.cursorInvisible.empty() && (row_ != ScreenRows - 1 || col_ != ScreenCols - 1)) {
    MoveTo(ScreenRows - 1, ScreenCols - 1);
  }
}

std::string FrameWriter::Release() {
  full_ = true;
  penKnown_ = false;
  cursorShown_ = -1;
  row_ = col_ = -1;
  std::string reset = caps_.resetAttributes + caps_.originalPair + caps_.cursorNormal;
  if (lineDrawingUsed_) reset += caps_.exitLineDrawing;
  charset_ = lineDrawingUsed_ ? 0 : -1;
  return reset;
}
