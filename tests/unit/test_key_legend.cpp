// The key legend: the runs spell the legend row, and a click on a name is
// that key, at the names' very edges; the keys that write take a double-click.
#include <gtest/gtest.h>

#include <string>

#include "screen/key_legend.h"

namespace {

// Checks that the legend runs join into one row and that each column answers the right mouse event
// with the right key. Function keys are two bytes, a NUL and a second byte, so the length is
// given: without it the string would end at the NUL and be empty.
const std::string F1("\0;", 2), F5("\0?", 2), F10("\0D", 2), Home("\0G", 2), End("\0O", 2);

TEST(KeyLegend, SpellsTheLegendRow) {
  std::string row;
  for (const LegendRun& run : KeyLegend()) row += run.text;
  // The literal is split after \xB3 because the E that follows is a hex digit and would join the
  // escape.
  EXPECT_EQ(row,
            "F1 HELP F5 COPY F6 MOVE F8 DEL F10 QUIT\xB3"
            "E EDiT\xB3USE CURSOR/TAB/POS/END/SPACE/PAGE");
}

TEST(KeyLegend, AClickOnANameIsItsKey) {
  struct Case {
    int x;
    MouseKind kind;
    std::string keys;
  } cases[] = {
      {1, MouseKind::Click, F1},         {7, MouseKind::Click, F1},
      {8, MouseKind::Click, ""},         {9, MouseKind::Click, ""},
      {9, MouseKind::DoubleClick, F5},   {15, MouseKind::DoubleClick, F5},
      {16, MouseKind::DoubleClick, ""},  {30, MouseKind::DoubleClick, std::string("\0B", 2)},
      {32, MouseKind::Click, F10},       {39, MouseKind::Click, F10},
      {39, MouseKind::DoubleClick, ""},  {40, MouseKind::Click, ""},
      {40, MouseKind::DoubleClick, ""},  {41, MouseKind::Click, ""},
      {41, MouseKind::DoubleClick, "E"}, {46, MouseKind::DoubleClick, "E"},
      {47, MouseKind::DoubleClick, ""},  {52, MouseKind::Click, ""},
      {59, MouseKind::Click, "\t"},      {64, MouseKind::Click, Home},
      {69, MouseKind::Click, End},       {71, MouseKind::Click, " "},
      {77, MouseKind::Click, ""},        {80, MouseKind::Click, ""},
      {4, MouseKind::WheelDown, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LegendKeys({c.kind, uint8_t(c.x), LegendRow}), c.keys) << "column " << c.x << " kind " << int(c.kind);
  // Column 4 lies inside F1 HELP, columns 1 to 7, so only the row can make this empty.
  EXPECT_EQ(LegendKeys({MouseKind::Click, 4, 24}), "");
}

}  // namespace
