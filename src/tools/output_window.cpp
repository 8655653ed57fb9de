// The tools' scrolling output window and progress lines. A bulk run writes
// thousands of them; the screen is presented at most every 50 ms meanwhile,
// so the run is not slowed by drawing and the operator still sees it move.
#include "tools/output_window.h"

#include "panes/pane.h"
#include "terminal/keyboard.h"
#include "terminal/video.h"
#include "screen/screen_ops.h"

namespace {

constexpr uint8_t WindowTop = 12, WindowRows = 10, WindowWidth = 38;

// The lines scroll the window once for every full row of text and once at its end.
size_t ScrollsOf(const std::string& text) { return text.size() / WindowWidth + 1; }

void DrawOutputLine(const std::string& text) {
  const uint8_t x = Panes[1].column;
  SetWindow(x, WindowTop, uint8_t(x + WindowWidth - 1), uint8_t(WindowTop + WindowRows - 1));
  GotoXY(1, WindowRows);
  WriteGlyphs(text);
  WriteLn();
  SetWindow(1, 1, ScreenCols, ScreenRows);
}

}  // namespace

void ShowOutputLine(const ShortString& text) {
  DrawOutputLine(text);
  PresentThrottled();
}

void ShowProgress(uint8_t row, const ShortString& text) {
  WriteAt(20, row, text);
  PresentThrottled();
}

bool EscapeTyped() {
  uint8_t key = 0;
  if (!PeekKey(key) || key != 27) return false;
  ReadKey();
  return true;
}

OutputReport::~OutputReport() {
  try {
    Draw();
  } catch (...) {
  }
}

void OutputReport::Line(const ShortString& text, const ShortString& more) {
  Pending& p = pending_[(first_ + count_++) % Ring];
  p.text.assign(text);
  p.text.append(more);
  p.attr = Crt.textAttr;
  scrolls_ += ScrollsOf(p.text);
  // The oldest lines go unseen once the newer ones scroll them out whole.
  while (count_ > 1 && scrolls_ - ScrollsOf(pending_[first_].text) >= WindowRows) {
    scrolls_ -= ScrollsOf(pending_[first_].text);
    first_ = (first_ + 1) % Ring;
    --count_;
  }
  // As ShowOutputLine leaves it: the whole screen the text window, the cursor home.
  SetWindow(1, 1, ScreenCols, ScreenRows);
  PresentIfDue();
}

void OutputReport::Progress(uint8_t row, const ShortString& text) {
  WriteAt(20, row, text);
  PresentIfDue();
}

void OutputReport::Draw() {
  const uint8_t attr = Crt.textAttr;
  for (size_t k = 0; k < count_; ++k) {
    const Pending& p = pending_[(first_ + k) % Ring];
    TextAttr(p.attr);
    DrawOutputLine(p.text);
  }
  TextAttr(attr);
  first_ = count_ = 0;
  scrolls_ = 0;
}

void OutputReport::PresentIfDue() {
  if (!PresentDue()) return;
  Draw();
  PresentNow();
}
