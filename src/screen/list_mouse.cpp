// Mouse events on a list turned into the cursor keys of that list.
#include "screen/list_mouse.h"

#include "terminal/key_decoder.h"

namespace {

// Translates mouse events into the key bytes that would have the same effect. ListKeys checks the
// position and the kind of event; LineSteps and Repeat build the moves, each a NUL byte followed
// by a scan code.
std::string Repeat(uint8_t scan, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) {
    keys += '\0';
    keys += char(scan);
  }
  return keys;
}

}  // namespace

std::string LineSteps(int from, int to) {
  return to >= from ? Repeat(Scan::Down, to - from) : Repeat(Scan::Up, from - to);
}

std::optional<std::string> ListKeys(const MouseList& list, const MouseEvent& event) {
  if (event.x < list.x1 || event.x > list.x2 || event.y < list.y1 || event.y >= list.y1 + list.lines)
    return std::nullopt;
  const int line = event.y - list.y1;
  switch (event.kind) {
    case MouseKind::WheelUp:
    case MouseKind::WheelDown:
      // Decided before the entry test, so the wheel also turns over rows without an entry.
      if (!list.wheel) return std::nullopt;
      return Repeat(event.kind == MouseKind::WheelUp ? Scan::Up : Scan::Down, WheelLines);
    case MouseKind::Click:
      if (line >= list.entries) return std::nullopt;
      if (line == list.cursor && list.clickOnCursorEnters) return std::string("\r");
      return LineSteps(list.cursor, line);
    case MouseKind::DoubleClick:
      if (line >= list.entries) return std::nullopt;
      return LineSteps(list.cursor, line) + "\r";
  }
  return std::nullopt;
}
