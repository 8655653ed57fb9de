// The key legend on row 25 of the main screen: its runs as drawn, and the key
// each name stands for when the mouse clicks it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "terminal/mouse_event.h"

constexpr uint8_t LegendRow = 25;

// One run of the legend, from column 1 on: its text and colour, the DOS
// bytes of the key it names ("" for none), and whether that key writes into
// the BBS, so that a stray click never does.
struct LegendRun {
  std::string_view text;
  uint8_t attr;
  std::string_view keys;
  bool writes;
};

std::span<const LegendRun> KeyLegend();

// The DOS bytes of the key whose name the event falls on: a click for the
// keys that look or leave, a double-click for those that write; "" for
// anything else (a click on a writing key, the words between the names).
std::string LegendKeys(const MouseEvent& event);
