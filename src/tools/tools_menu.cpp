// FIXING-TOOLS: ten numbered entries in the left pane's list area. The menu
// borrows the left pane for its texts and lends it to the record editor with
// the kind of configuration record to edit.
#include "editor/record_editor.h"
#include "managers/journaled_operation.h"
#include "panes/pane.h"
#include "terminal/keyboard.h"
#include "terminal/video.h"
#include "screen/key_legend.h"
#include "screen/list_mouse.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "tools/tools.h"
#include "panes/cursor_bar.h"
#include "screen/help_pages.h"

namespace {

constexpr uint8_t EntryCount = 10;
constexpr uint8_t EntryWidth = 37;

struct ToolsEntry {
  const char* text;
  uint8_t editKind;   // a configuration kind for the record editor, or None
  void (*run)();      // the tool, when the entry is one
  const char* title;  // in the undo journal, for the entries that write
};

constexpr ToolsEntry Entries[EntryCount] = {
    {"#01 CONFIG.EZY or CONFIG.<NODE> editing", ConfigEdit, nullptr, "EDIT CONFIG"},
    {"#02 CONSTANT.EZY editing", ConstantEdit, nullptr, "EDIT CONSTANT.EZY"},
    {"#03 MODEM.EZY or MODEM.<NODE> editing", ModemEdit, nullptr, "EDIT MODEM"},
    {"#04 CHANGE UPLOADER NAMES", None, RenameUploader, "CHANGE UPLOADER NAMES"},
    {"#05 CREATE FILESPATH.FILESBBS-ENTRIES", None, SetFilesBbsNames, "CREATE FILESPATH.FILESBBS-ENTRIES"},
    {"#06 REPLACE PARTS IN PATH-ENTRIES", None, ReplaceInPaths, "REPLACE PARTS IN PATH-ENTRIES"},
    {"#07 FIND FILES", None, FindFiles, nullptr},
    {"#08 CHECK FILE BASE AGAINST DISK", None, CheckFileBaseAgainstDisk, nullptr},
    {"#09 DUPLICATE FILES", None, DuplicateFiles, nullptr},
    {"#10 [PV] LIST SAVE-BATCH FiLES", None, SavedBatchList, nullptr},
};

void WriteMenuEntry(uint8_t i) { WriteAt(2, uint8_t(12 + i), PadRight(Panes[0].lines[i], EntryWidth)); }

void RunEntry(uint8_t i) {
  Pane& left = Panes[0];
  const ToolsEntry& e = Entries[i];
  if (e.editKind != None) {
    left.kind = e.editKind;
    RunJournaled(
        e.title, [] { RecordEditor(Panes[0]); }, JournalUse::Look);
    TextColor(7);
    DrawPaneLines(left);
  } else if (e.run && e.title) {
    RunJournaled(e.title, e.run);
  } else if (e.run) {
    e.run();
  }
  ClearStatusArea();
}

// The entries as the panes take the mouse; the legend's names are their keys.
std::string ToolsMenuMouseKeys(const MouseEvent& event) {
  if (event.y == LegendRow) return LegendKeys(event);
  MouseList entries;
  entries.x1 = 2;
  entries.x2 = uint8_t(2 + EntryWidth - 1);
  entries.y1 = 12;
  entries.lines = entries.entries = EntryCount;
  entries.cursor = Panes[0].cursorLine;
  return ListKeys(entries, event).value_or("");
}

}  // namespace

void ToolsMenu() {
  Pane& left = Panes[0];
  left.kind = None;
  for (uint8_t i = 0; i < EntryCount; ++i) {
    left.lines[i] = Entries[i].text;
    Panes[1].lines[i].clear();
  }
  left.cursorLine = 0;
  TextColor(7);
  TextBackground(0);
  for (uint8_t i = 0; i < EntryCount; ++i) WriteMenuEntry(i);
  for (;;) {
    TextColor(0);
    TextBackground(7);
    WriteMenuEntry(left.cursorLine);
    WaitForKey(ToolsMenuMouseKeys);
    uint8_t key = ReadKey();
    TextColor(7);
    TextBackground(0);
    WriteMenuEntry(left.cursorLine);
    if (key >= 'a' && key <= 'z') key = uint8_t(key - 'a' + 'A');
    switch (key) {
      case 72:
        if (left.cursorLine > 0) --left.cursorLine;
        break;
      case 80:
        if (left.cursorLine < EntryCount - 1) ++left.cursorLine;
        break;
      case 59: ShowHelpPage(HelpPageId::Tools); break;
      case 13: RunEntry(left.cursorLine); break;
      case 27:
      case 68: return;
      default: break;
    }
  }
}
