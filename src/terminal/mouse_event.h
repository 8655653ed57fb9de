// A mouse event as the screens that take the mouse receive it: what the
// operator did and on which cell. The key decoder makes them from the
// terminal's reports; the keyboard keeps them apart from the keys.
#pragma once
#include <cstdint>

// A left click, a second left click on the same cell soon after the first,
// or a step of the wheel. Releases, the other buttons and motion mean
// nothing to the program and never become events.
enum class MouseKind : uint8_t { Click, DoubleClick, WheelUp, WheelDown };

struct MouseEvent {
  MouseKind kind = MouseKind::Click;
  uint8_t x = 1, y = 1;  // the cell, 1-based, on the 80 x 25 screen
};

// Two left presses at most this far apart on one cell are a double-click.
constexpr int DoubleClickMs = 400;
