// The key legend as data: what is drawn on row 25 and what a click on it means.
#include "screen/key_legend.h"

#include <iterator>

namespace {

constexpr uint8_t Key = 0x70, Word = 0x78;
constexpr std::string_view F1("\0;", 2), F5("\0?", 2), F6("\0@", 2), F8("\0B", 2), F10("\0D", 2), Home("\0G", 2),
    End("\0O", 2);

// A name and its word are one target ("F10 QUIT"); the blanks and bars
// between them are none. Copy, move, erase and edit write.
constexpr LegendRun Runs[] = {
    {"F1 ", Key, F1, false},   {"HELP", Word, F1, false},  {" ", Word, "", false},    {"F5 ", Key, F5, true},
    {"COPY", Word, F5, true},  {" ", Word, "", false},     {"F6 ", Key, F6, true},    {"MOVE", Word, F6, true},
    {" ", Word, "", false},    {"F8 ", Key, F8, true},     {"DEL", Word, F8, true},   {" ", Word, "", false},
    {"F10 ", Key, F10, false}, {"QUIT", Word, F10, false}, {"\xB3", Key, "", false},  {"E ", Key, "E", true},
    {"EDiT", Word, "E", true}, {"\xB3", Key, "", false},   {"USE ", Word, "", false}, {"CURSOR", Key, "", false},
    {"/", Word, "", false},    {"TAB", Key, "\t", false},  {"/", Word, "", false},    {"POS", Key, Home, false},
    {"/", Word, "", false},    {"END", Key, End, false},   {"/", Word, "", false},    {"SPACE", Key, " ", false},
    {"/", Word, "", false},    {"PAGE", Key, "", false},
};

}  // namespace

std::span<const LegendRun> KeyLegend() { return Runs; }

std::string LegendKeys(const MouseEvent& event) {
  if (event.y != LegendRow) return "";
  if (event.kind != MouseKind::Click && event.kind != MouseKind::DoubleClick) return "";
  size_t column = 1;
  for (const LegendRun& run : Runs) {
    if (event.x < column + run.text.size()) {
      // The first press of a double-click already acted on a key that needs only one.
      const bool wanted = run.writes ? event.kind == MouseKind::DoubleClick : event.kind == MouseKind::Click;
      return wanted ? std::string(run.keys) : std::string();
    }
    column += run.text.size();
  }
  return "";
}
