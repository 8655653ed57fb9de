// The pop-up list of single-file kinds over one pane, moved with Up and Down.
#include "managers/kind_chooser.h"

#include "panes/pane.h"
#include "terminal/keyboard.h"
#include "terminal/video.h"
#include "screen/list_mouse.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "bbsdata/installation.h"

namespace {

constexpr uint8_t ChooserItems[] = {Protocols, Users, Limits, Callers, AddOnAppl, AddOnKick, AddOnOne};
constexpr size_t BbsItemCount = 4;

void WriteItem(uint8_t column, size_t row, uint8_t kind, uint8_t foreground, uint8_t background) {
  TextColor(foreground);
  TextBackground(background);
  WriteAt(column, uint8_t(12 + row), PadRight(KindTitle(kind), 37));
}

}  // namespace

std::span<const uint8_t> ChooserKinds() {
  return std::span<const uint8_t>(ChooserItems, PloverPresent ? std::size(ChooserItems) : BbsItemCount);
}

uint8_t KindChooser(uint8_t currentKind, uint8_t column) {
  const std::span<const uint8_t> items = ChooserKinds();
  const size_t last = items.size() - 1;
  // A pane returned to a kind the list does not offer starts on the first
  // item, selected as well, so that Enter opens what is highlighted.
  size_t row = 0;
  uint8_t selected = items[0];
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == currentKind) row = i, selected = currentKind;

  ScreenImage saved = SaveScreenImage();
  DrawPopupBox(uint8_t(column - 1), 11, uint8_t(column + 38), 22);
  for (size_t i = 0; i <= last; ++i) WriteItem(column, i, items[i], 7, 0);
  uint8_t result = currentKind;
  for (;;) {
    WriteItem(column, row, selected, 0, 7);
    // The items as the panes take the mouse; the greyed legend takes none.
    WaitForKey([&](const MouseEvent& event) {
      MouseList list;
      list.x1 = column;
      list.x2 = uint8_t(column + 37);
      list.y1 = 12;
      list.lines = int(PaneLineCount);
      list.entries = int(items.size());
      list.cursor = int(row);
      return ListKeys(list, event).value_or("");
    });
    uint8_t key = ReadKey();
    WriteItem(column, row, selected, 7, 0);
    if (key >= 'a' && key <= 'z') key = uint8_t(key - 'a' + 'A');
    if (key == 0x48 && row > 0) --row;
    if (key == 0x50 && row < last) ++row;
    if (key == 0x0D) {
      result = selected;
      break;
    }
    if (key == 0x1B) break;
    selected = items[row];
  }
  ShowScreenImage(saved);
  return result;
}
