// Progress lines and the finish of a copy or move.
#include "transfer/transfer_screen.h"

#include "panes/page_listing.h"
#include "terminal/keyboard.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "panes/cursor_bar.h"

void WriteProgressLine(uint8_t row, const char* first, int32_t from, const char* second, int32_t to) {
  // Numbers appear as passed; callers add 1 to the zero-based index first, so index 4 shows as 5.
  WriteAt(20, row, first + NumberText(from) + second + NumberText(to));
  PresentThrottled();
}

PanesChanged FinishTransfer(Pane& active, Pane& other) {
  // MoveAreaAndPath takes these steps back with CursorUp between its two moves, so both must
  // change together.
  CursorDown(active);
  CursorDown(other);
  return PanesChanged::Both;
}
