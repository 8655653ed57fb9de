// Cursor bar, bar removal and pane mark, shared by the three managers.
#include "panes/cursor_bar.h"

#include <algorithm>

#include "panes/page_listing.h"
#include "terminal/video.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"

namespace {

void WriteCursorLine(const Pane& pane, uint8_t foreground, uint8_t background) {
  // A cursorLine past the page is clamped to the last line, so the index into `lines` stays in
  // range.
  uint8_t line = std::min<uint8_t>(pane.cursorLine, PaneLineCount - 1);
  TextColor(foreground);
  TextBackground(background);
  // Padding to 38 cells makes the colours span the pane's full width and covers any longer text.
  WriteAt(pane.column, uint8_t(12 + line), PadRight(pane.lines[line], 38));
}

}  // namespace

void DrawCursorBar(const Pane& pane) { WriteCursorLine(pane, 0, 7); }

void RemoveCursorBar(const Pane& pane) { WriteCursorLine(pane, 7, 0); }

void MarkCursorLine(const Pane& pane) { WriteCursorLine(pane, 15, 0); }

void ListAndDraw(Pane& pane) {
  // Listing comes first because DrawPaneLines only paints what `lines` already holds.
  ListPage(pane);
  DrawPaneLines(pane);
}

void DrawPaneLines(const Pane& pane) {
  for (uint8_t i = 0; i < PaneLineCount; ++i) {
    GotoXY(pane.column, uint8_t(12 + i));
    // Only the foreground is set here; the background stays as the caller left it.
    if (i == pane.cursorLine) TextColor(15);
    WriteCells(PadRight(pane.lines[i], 38));
    if (i == pane.cursorLine) TextColor(7);
  }
}

MouseList PaneMouseList(const Pane& pane) {
  MouseList list;
  list.x1 = pane.column;
  list.x2 = uint8_t(pane.column + 37);
  list.y1 = 12;
  list.lines = int(PaneLineCount);
  // With topIndex 20 and lastIndex 25 this gives 25 - 20 + 1 = 6 entries; a longer remainder is
  // capped at the page.
  list.entries = pane.kind == None ? 0 : std::min(int(PaneLineCount), int(pane.lastIndex) - int(pane.topIndex) + 1);
  list.cursor = pane.cursorLine;
  return list;
}
