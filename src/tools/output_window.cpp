// The tools' scrolling output window and progress lines. A bulk run writes
// thousands of them; the screen is presented at most every 50 ms meanwhile,
// so the run is not slowed by drawing and the operator still sees it move.
#include "tools/output_window.h"

#include "panes/pane.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "screen/screen_ops.h"

void ShowOutputLine(const ShortString& text) {
  const uint8_t x = Panes[1].column;
  SetWindow(x, 12, uint8_t(x + 37), 21);
  GotoXY(1, 10);
  WriteGlyphs(text);
  WriteLn();
  SetWindow(1, 1, ScreenCols, ScreenRows);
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
