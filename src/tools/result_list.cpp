// The whole-base tools' result list: frame, lines, cursor bar, the keys of
// the panes' movements, and the way into the FILE-MANAGER and back.
#include "tools/result_list.h"

#include <algorithm>
#include <array>

#include "managers/managers.h"
#include "panes/pane.h"
#include "terminal/keyboard.h"
#include "terminal/video.h"
#include "screen/list_mouse.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"

namespace {

constexpr uint8_t FrameTop = 11, FirstRow = 12, FrameBottom = 22;
constexpr size_t Rows = 10;
constexpr uint8_t FrameAttr = 0x08;

// The cursor as the panes keep theirs: the page's first result and the line on it.
struct Place {
  size_t top = 0, line = 0;
};

size_t LastOf(size_t count) { return count == 0 ? 0 : count - 1; }

// The panes' own movements (pane_movement.cpp), on a list that may be longer
// than a pane's 16-bit positions reach.
void Move(Place& p, uint8_t scanCode, size_t count) {
  const size_t last = LastOf(count);
  switch (scanCode) {
    case 72:  // Up
      if (p.line > 0)
        --p.line;
      else if (p.top > 0)
        --p.top;
      break;
    case 80:  // Down
      if (p.line < Rows - 1 && p.top + p.line < last)
        ++p.line;
      else if (p.top + Rows - 1 < last)
        ++p.top;
      break;
    case 73:  // PgUp
      if (p.top > Rows - 1)
        p.top -= Rows;
      else
        p = Place{};
      break;
    case 81:  // PgDn
      if (p.top + Rows - 1 < last)
        p.top = std::min(p.top + Rows, last - (Rows - 1));
      else if (last > Rows - 1)
        p = Place{last - (Rows - 1), Rows - 1};
      break;
    case 71: p = Place{}; break;  // Home
    case 79:                      // End
      if (last > Rows - 1) p = Place{last - (Rows - 1), Rows - 1};
      break;
    default: break;
  }
}

// After the results changed: the cursor stays on its line while the list still reaches it.
void Clamp(Place& p, size_t count) {
  const size_t last = LastOf(count);
  if (p.top + p.line <= last) return;
  if (last < Rows)
    p = Place{0, last};
  else
    p = Place{last - (Rows - 1), Rows - 1};
}

void DrawFrame(const ShortString& title) {
  PutCell(1, FrameTop, 0xDA, FrameAttr);
  for (uint8_t x = 2; x <= 79; ++x) {
    PutCell(x, FrameTop, 0xC4, FrameAttr);
    PutCell(x, FrameBottom, 0xC4, FrameAttr);
  }
  PutCell(80, FrameTop, 0xBF, FrameAttr);
  for (uint8_t y = FirstRow; y < FrameBottom; ++y) {
    PutCell(1, y, 0xB3, FrameAttr);
    PutCell(80, y, 0xB3, FrameAttr);
  }
  PutCell(1, FrameBottom, 0xC0, FrameAttr);
  PutCell(80, FrameBottom, 0xD9, FrameAttr);
  TextColor(12);
  TextBackground(0);
  WriteAt(2, FrameTop, Capped(" " + title + " ", ResultLineWidth));
  TextColor(7);
}

void DrawLines(const ResultListSource& source, const Place& p) {
  const size_t count = source.Count();
  for (size_t i = 0; i < Rows; ++i) {
    const size_t index = p.top + i;
    const bool bar = i == p.line && index < count;
    TextColor(bar ? 0 : 7);
    TextBackground(bar ? 7 : 0);
    const ShortString text = index < count ? Capped(source.Line(index), ResultLineWidth) : ShortString();
    WriteAt(2, uint8_t(FirstRow + i), PadRight(text, ResultLineWidth));
  }
  TextColor(7);
  TextBackground(0);
}

void DrawAll(const ResultListSource& source, const Place& p) {
  DrawFrame(source.Title());
  DrawLines(source, p);
  ClearStatusArea();
  source.ShowStatus();
  TextColor(7);
  TextBackground(0);
}

void ShowEntry(const ResultEntry& entry, const ScreenImage& before) {
  // What the FILE-MANAGER changes in the panes, which the tools menu still
  // needs afterwards (its texts, its cursor) and the managers keep between runs.
  const PanePlace saved[2] = {PlaceOf(Panes[0]), PlaceOf(Panes[1])};
  const uint8_t active = ActivePane;
  ShowScreenImage(before);
  FileManagerAt(entry.area, entry.record);
  for (int i = 0; i < 2; ++i) PutPlace(Panes[i], saved[i]);
  ActivePane = active;
  ShowScreenImage(before);
}

}  // namespace

void ShowResultList(ResultListSource& source) {
  const ScreenImage before = SaveScreenImage();
  Place place;
  DrawAll(source, place);
  for (;;) {
    DrawLines(source, place);
    // The lines take the mouse as the panes do: a click moves the cursor, a
    // double-click is Enter, the wheel moves three lines.
    WaitForKey([&](const MouseEvent& event) {
      MouseList lines;
      lines.x1 = 2;
      lines.x2 = 79;
      lines.y1 = FirstRow;
      lines.lines = int(Rows);
      lines.entries = int(std::min(Rows, source.Count() - std::min(source.Count(), place.top)));
      lines.cursor = int(place.line);
      return ListKeys(lines, event).value_or("");
    });
    uint8_t key = ReadKey();
    if (key == 0) {
      // An extended key: its scan code moves the cursor. Typed letters are
      // the tools' own commands here, so "O" is not End.
      Move(place, ReadKey(), source.Count());
      continue;
    }
    if (key == 27) break;
    if (key == 13) {
      const size_t index = place.top + place.line;
      if (index >= source.Count()) continue;
      const std::optional<ResultEntry> entry = source.EntryOf(index);
      if (!entry) continue;
      ShowEntry(*entry, before);
      DrawAll(source, place);
      continue;
    }
    if (key >= 'a' && key <= 'z') key = uint8_t(key - 'a' + 'A');
    if (source.Key(key, place.top + place.line)) {
      Clamp(place, source.Count());
      DrawAll(source, place);
    }
  }
  ShowScreenImage(before);
  TextColor(7);
  TextBackground(0);
}
