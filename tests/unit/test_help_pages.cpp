// Which help page F1 shows for a pane, its box, and the restore on Esc.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "panes/pane.h"
#include "terminal/key_script.h"
#include "terminal/keyboard.h"
#include "terminal/video.h"
#include "screen/help_pages.h"
#include "screen/screen_ops.h"
#include "startup/global_state.h"
#include "test_support.h"

namespace {

// A screen where every cell differs from its neighbours, characters and attributes.
void PatternScreen() {
  // A cell is two bytes, the character at the even offset and its attribute at the odd one. The
  // characters repeat after 26 cells and the attributes after 128, so a pair of both comes back
  // only after 1664 cells. A box restored a column or a row off therefore shows up in a byte
  // comparison.
  for (int i = 0; i < VideoBytes / 2; ++i) {
    VideoMemory[2 * i] = uint8_t('A' + i % 26);
    VideoMemory[2 * i + 1] = uint8_t(i % 128);
  }
}

// Used both to fill a pane's first line and to recognise the tools menu in PageOf, so the two
// sides cannot drift apart.
const char* const ToolsFirstLine = "#01 CONFIG.EZY or CONFIG.<NODE> editing";

// The tools menu names its own page; every list pane's page follows its kind.
HelpPageId PageOf(const Pane& pane) {
  // The first line is asked before the kind: a ConfigEdit pane that starts with this text gets the
  // Tools page, and KindHelpPage is not consulted.
  return pane.lines[0] == ToolsFirstLine ? HelpPageId::Tools : KindHelpPage(pane.kind);
}

// Screen, keys and text attribute are global, so the state is reset on both sides of a test.
class HelpPageTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobalState(); }
  void TearDown() override { ResetGlobalState(); }
};

TEST_F(HelpPageTest, PageByKindTable) {
  struct Case {
    uint8_t kind;
    const char* firstLine;
    bool hasPage;
  } cases[] = {
      {FileGroups, "", true},
      {Users, "", true},
      {Protocols, "", true},
      {AddOnAppl, "", true},
      {FileAreas, "", true},
      {FilePaths, "", true},
      {FileList, "", true},
      {None, ToolsFirstLine, true},
      {ConfigEdit, ToolsFirstLine, true},
      {MessageGroups, "", false},
      {MessageAreas, "", false},
      {MessageList, "", false},
      {AddOnKick, "", false},
      {AddOnOne, "", false},
      {Limits, "", false},
      {Callers, "", false},
      {None, "", false},
  };
  for (const Case& c : cases) {
    ResetGlobalState();
    PatternScreen();
    // Taken after the pattern is drawn and before the page opens. The same image serves both
    // outcomes: a page must put it back, and a kind without a page must not touch it.
    ScreenImage before = SaveScreenImage();
    Pane pane;
    pane.kind = c.kind;
    pane.lines[0] = c.firstLine;
    // Esc closes the page; without a page the keys stay unread.
    PushKeys(std::string("\r") + '\0' + ";x" + "\x1B");
    // A page that ignores Esc reads past the end of the script and throws. Catching that here
    // names the kind and lets the remaining cases run.
    try {
      ShowHelpPage(PageOf(pane));
    } catch (const KeyScriptExhausted&) {
      ADD_FAILURE() << "help page did not close on Esc, kind " << int(c.kind);
    }
    EXPECT_EQ(std::memcmp(before.data(), VideoMemory, VideoBytes), 0) << int(c.kind);
    // An open page eats the whole script up to its final Esc, so no key is left. Without a page
    // the script is still waiting.
    EXPECT_EQ(KeyPressed(), !c.hasPage) << int(c.kind);
  }
}

TEST_F(HelpPageTest, BoxAndLinesWhileOpen) {
  struct Case {
    uint8_t kind;
    int x2, y2;
    const char* row6;
    int lastRow;
    const char* lastLine;
    const char* firstLine = "";
  } cases[] = {
      {FileGroups, 75, 13, "      F5 - COPY FILE TO POSITION IN OTHER WINDOW", 12,
       "     ESC - IF BOTH WINDOWS VIEW \"GROUPS\" THEN BACK TO MAIN"},
      {Users, 70, 12, "SPACE,F2 - CHOOSE PROTOCOL/USERS(/APPL/BOARD/ONE PLOVER ONLY!!)", 11, " ENTER,E - EDIT ENTRY"},
      {FileAreas, 75, 20, "*     F5 - COPY  AREA or PATH TO POSITION IN OTHER WINDOW", 19,
       "  although an path is assigned to more than one area!"},
      {FileList, 60, 12, "      F5 - COPY FILE TO POSITION IN OTHER WINDOW", 11, "     ESC - BACK TO AREAS/PATHS"},
      {None, 75, 16, " #01 edit CONFIG.EZY or CONFIG.<NODE>", 15, " #10 list saved batch (dnbatch.bbs)",
       ToolsFirstLine},
  };
  for (const Case& c : cases) {
    ResetGlobalState();
    PatternScreen();
    Pane pane;
    pane.kind = c.kind;
    pane.lines[0] = c.firstLine;
    PushKeys("x");
    // The lone x does not close the page, so the next read finds the script empty and throws. That
    // leaves the box on the screen for the checks below.
    EXPECT_THROW(ShowHelpPage(PageOf(pane)), KeyScriptExhausted);
    // The four corners are the CP437 single-line ones. The text starts one cell inside the border,
    // at column 6 and row 6, and its last row is y2 - 1.
    EXPECT_EQ(Text(5, 5, 1), "\xDA") << int(c.kind);
    EXPECT_EQ(Text(c.x2, 5, 1), "\xBF") << int(c.kind);
    EXPECT_EQ(Text(5, c.y2, 1), "\xC0") << int(c.kind);
    EXPECT_EQ(Text(c.x2, c.y2, 1), "\xD9") << int(c.kind);
    std::string first = c.row6, last = c.lastLine;
    EXPECT_EQ(Text(6, 6, int(first.size())), first) << int(c.kind);
    EXPECT_EQ(Text(6, c.lastRow, int(last.size())), last) << int(c.kind);
    // The low four bits are the foreground colour; the background bits are left unchecked.
    EXPECT_EQ(Crt.textAttr & 0x0F, 11) << int(c.kind);
  }
}

}  // namespace
