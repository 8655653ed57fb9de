// A list on the screen as the mouse finds it (the panes, the menus, the
// record editor's fields, the kind chooser): which of its lines a click
// falls on, and the keys that take the cursor there.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "terminal/mouse_event.h"

struct MouseList {
  uint8_t x1 = 1, x2 = 1;            // its columns
  uint8_t y1 = 1;                    // the row of its first line
  int lines = 0;                     // rows it takes; the wheel turns over all of them
  int entries = 0;                   // lines that hold an entry, from the first
  int cursor = 0;                    // the line the cursor is on
  bool clickOnCursorEnters = false;  // a click on the highlighted line is Enter (the main menu)
  bool wheel = true;
};

// Lines the wheel moves the cursor per step.
constexpr int WheelLines = 3;

// The keys an event on the list stands for: a click on an entry moves the
// cursor there (Up or Down as often as it takes; none when it is there
// already), a double-click moves there and presses Enter, a step of the
// wheel is Up or Down three times. No value when the event is not on the
// list or falls on a line without an entry.
std::optional<std::string> ListKeys(const MouseList& list, const MouseEvent& event);

// Up or Down as often as it takes to go from line `from` to line `to`.
std::string LineSteps(int from, int to);
