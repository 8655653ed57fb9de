// A list under the mouse: which clicks fall on an entry, and the cursor keys
// that take the cursor there.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "screen/list_mouse.h"

namespace {

// Runs one table of mouse events through ListKeys, against a plain list and a menu that share the
// same geometry, and compares the keys that come back. Cursor keys are a NUL and a second byte,
// hence the explicit length of 2.
const std::string Up("\0H", 2), Down("\0P", 2);

std::string Times(int n, const std::string& s) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST(ListMouse, KeysForEachEvent) {
  // Rows 12-21, columns 2-39, seven entries, the cursor on line 2.
  MouseList list;
  list.x1 = 2;
  list.x2 = 39;
  list.y1 = 12;
  list.lines = 10;
  // Row y stands for entry y - 12: a click on row 17 is entry 5, three Downs from cursor 2. Seven
  // entries end on row 18, so rows 19-21 are inside the list but empty.
  list.entries = 7;
  list.cursor = 2;
  // Copied once the geometry is complete, so the menu differs in the two flags alone.
  MouseList menu = list;
  menu.clickOnCursorEnters = true;
  menu.wheel = false;
  struct Case {
    const char* what;
    const MouseList& on;
    MouseEvent event;
    // An empty string is a hit that needs no key; nullopt means the list has no use for the event.
    std::optional<std::string> keys;
  } cases[] = {
      {"a line below", list, {MouseKind::Click, 10, 17}, Times(3, Down)},
      {"the first line", list, {MouseKind::Click, 2, 12}, Times(2, Up)},
      {"the cursor's line", list, {MouseKind::Click, 39, 14}, ""},
      {"the last entry", list, {MouseKind::Click, 10, 18}, Times(4, Down)},
      {"past the last entry", list, {MouseKind::Click, 10, 19}, std::nullopt},
      {"left of the list", list, {MouseKind::Click, 1, 14}, std::nullopt},
      {"right of the list", list, {MouseKind::Click, 40, 14}, std::nullopt},
      {"above the list", list, {MouseKind::Click, 10, 11}, std::nullopt},
      {"a double-click", list, {MouseKind::DoubleClick, 10, 13}, Up + "\r"},
      {"a double-click past the end", list, {MouseKind::DoubleClick, 10, 20}, std::nullopt},
      {"the wheel down", list, {MouseKind::WheelDown, 10, 21}, Times(3, Down)},
      {"the wheel up, past the end", list, {MouseKind::WheelUp, 10, 20}, Times(3, Up)},
      {"the wheel below the list", list, {MouseKind::WheelUp, 10, 22}, std::nullopt},
      {"a menu's highlighted item", menu, {MouseKind::Click, 10, 14}, "\r"},
      {"another item of a menu", menu, {MouseKind::Click, 10, 15}, Down},
      {"a menu without the wheel", menu, {MouseKind::WheelDown, 10, 15}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ListKeys(c.on, c.event), c.keys) << c.what;
}

}  // namespace
