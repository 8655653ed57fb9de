// The F1 help window: the key list for the kind of list under the cursor.
#include "screen/help_pages.h"

#include <cstdint>

#include "terminal/keyboard.h"
#include "screen/screen_ops.h"

namespace {

// Shows one page of key help over the current screen, holds it until Esc and then puts the old
// picture back. ShowHelpPage asks PageFor for the page, draws the box to that page's corner and
// writes the slice of this table that the page names. The pages address the table by index, so a
// line added or removed here shifts the ranges of its own page and of the pages after it.
const ShortString HelpText[43] = {
    "SPACE,F2 - CHOOSE PROTOCOL/USERS(/APPL/BOARD/ONE PLOVER ONLY!!)",
    "      F5 - COPY ENTRY TO POSITION IN OTHER WINDOW",
    "      F6 - MOVE ENTRY TO POSITION IN OTHER WINDOW",
    "      F8 - ERASE ENTRY AT ACTUAL POSITION",
    " ESC,F10 - BACK 2 MAIN",
    " ENTER,E - EDIT ENTRY",
    "      F5 - COPY FILE TO POSITION IN OTHER WINDOW",
    "      F6 - MOVE FILE TO POSITION IN OTHER WINDOW",
    "      F8 - ERASE FILE AT ACTUAL POSITION",
    "     F10 - BACK 2 MAIN",
    "       E - EDIT FILEDATA",
    "     ESC - BACK TO AREAS/PATHS",
    "*     F5 - COPY  AREA or PATH TO POSITION IN OTHER WINDOW",
    "*     F6 - MOVE  AREA or PATH TO POSITION IN OTHER WINDOW",
    "*STRG-F5 - COPY  AREA & PATH 1:1 TO POSITION IN OTHER WINDOW",
    "*STRG-F6 - MOVE  AREA & PATH 1:1 TO POSITION IN OTHER WINDOW",
    "*SHIF-F6 - MOVE  AREA & PATH 1:1 (+ search others paths)",
    "      F8 - CLEAR AREA or PATH AT ACTUAL POSITION",
    "       E - EDIT AREA/PATH",
    "   SPACE - TOGGLE AREA/PATH",
    "   ENTER - CHOOSE FILE EDITING WINDOW",
    " F10,ESC - BACK TO GROUPS (ESC:only v1.48",
    "",
    "* The Copy Commands are usefull for creating a base to edit",
    "  The Move Commands move all recommanded things ; you can move Paths",
    "  although an path is assigned to more than one area!",
    "      F5 - COPY FILE TO POSITION IN OTHER WINDOW",
    "      F6 - MOVE FILE TO POSITION IN OTHER WINDOW",
    "      F8 - ERASE FILE AT ACTUAL POSITION",
    "     F10 - BACK 2 MAIN",
    "   ENTER - ENTER AREA/PATH EDITING WINDOWS",
    "       E - EDIT GROUPRECORD",
    "     ESC - IF BOTH WINDOWS VIEW \"GROUPS\" THEN BACK TO MAIN",
    " #01 edit CONFIG.EZY or CONFIG.<NODE>",
    " #02 edit CONSTANT.EZY",
    " #03 edit MODEM.EZY or MODEM.<NODE>",
    " #04 change a SOURCE-uploadername to an NEW-uploadername",
    " #05 create files.bbs entries (path+files.bbs, except cdrompaths)",
    " #06 search & replace parts of FILEPATH-strings in filepath.ezy",
    " #07 find files by name (* and ?) and words of the texts (ENTER show)",
    " #08 check file lists against the disk (O/B/S/A/R fix, ENTER show)",
    " #09 list the files that are there twice: by name, C by content",
    " #10 list saved batch (dnbatch.bbs)",
};

// The range first to last is inclusive. Text starts at (6, 6), just inside the frame, so y2 has to
// be last - first + 7: FileHelp has 11 - 6 + 7 = 12, which leaves rows 6 to 11 for its six lines.
// Lines are not cut to the box, so x2 must lie right of the longest one.
struct HelpPage {
  uint8_t first, last;
  uint8_t x2, y2;  // the box always starts at (5, 5)
};

constexpr HelpPage ListHelp{0, 5, 70, 12};
constexpr HelpPage FileHelp{6, 11, 60, 12};
constexpr HelpPage AreaHelp{12, 25, 75, 20};
constexpr HelpPage GroupHelp{26, 32, 75, 13};
constexpr HelpPage ToolsHelp{33, 42, 75, 16};

const HelpPage* PageFor(HelpPageId id) {
  switch (id) {
    case HelpPageId::Groups: return &GroupHelp;
    case HelpPageId::Lists: return &ListHelp;
    case HelpPageId::AreasAndPaths: return &AreaHelp;
    case HelpPageId::FileList: return &FileHelp;
    case HelpPageId::Tools: return &ToolsHelp;
    case HelpPageId::None: break;
  }
  return nullptr;
}

}  // namespace

void ShowHelpPage(HelpPageId id) {
  // Must come before DrawPopupBox, which recolours the whole screen and not just the area of the
  // box.
  ScreenImage saved = SaveScreenImage();
  const HelpPage* page = PageFor(id);
  if (page) {
    DrawPopupBox(5, 5, page->x2, page->y2);
    // Passes the index of the last line, not a count: GroupHelp gives 32 - 26 = 6 and seven lines
    // are written.
    WriteHelpLines(6, 6, uint8_t(page->last - page->first), &HelpText[page->first]);
    // Every other key byte is read and dropped, so nothing typed here reaches the list underneath.
    while (ReadKey() != 27) {
    }
  }
  ShowScreenImage(saved);
}
