// Pane kinds, the one-step cursor moves and the managers' page movements.
#include <gtest/gtest.h>

#include <vector>

#include "panes/pane.h"
#include "panes/pane_movement.h"
#include "startup/global_state.h"
#include "bbsdata/installation.h"

namespace {

struct Position {
  uint8_t cursorLine;
  uint16_t topIndex;
  uint16_t lastIndex;
};

Pane PaneAt(const Position& p) {
  Pane pane;
  pane.cursorLine = p.cursorLine;
  pane.topIndex = p.topIndex;
  pane.lastIndex = p.lastIndex;
  return pane;
}

struct StepCase {
  const char* what;
  Position before;
  uint8_t cursorLine;
  uint16_t topIndex;
};

class PaneTest : public ::testing::Test {
 protected:
  // Reset before as well as after, so that a global left set by whatever ran earlier cannot decide
  // a test; the first title check below, for one, counts on PloverPresent being false.
  void SetUp() override { ResetGlobalState(); }
  void TearDown() override { ResetGlobalState(); }
};

TEST_F(PaneTest, CursorDownTable) {
  const StepCase cases[] = {
      {"single entry", {0, 0, 0}, 0, 0},
      {"within the page", {3, 0, 20}, 4, 0},
      {"on the last entry, line below 9", {4, 0, 4}, 4, 0},
      {"line 9 with more below scrolls", {9, 0, 20}, 9, 1},
      {"line 9 on the last page", {9, 11, 20}, 9, 11},
      {"cursor below the data of a short page", {5, 0, 59}, 6, 0},
      {"near the top of the 16-bit range", {9, 65526, 65535}, 9, 65526},
  };
  for (const StepCase& c : cases) {
    Pane pane = PaneAt(c.before);
    CursorDown(pane);
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's name in
    // the message tells which one failed.
    EXPECT_EQ(pane.cursorLine, c.cursorLine) << c.what;
    EXPECT_EQ(pane.topIndex, c.topIndex) << c.what;
  }
}

TEST_F(PaneTest, CursorUpTable) {
  const StepCase cases[] = {
      {"single entry", {0, 0, 0}, 0, 0},
      {"first entry", {0, 0, 30}, 0, 0},
      {"line 0 scrolls up", {0, 5, 30}, 0, 4},
      {"within the page", {4, 5, 30}, 3, 5},
  };
  for (const StepCase& c : cases) {
    Pane pane = PaneAt(c.before);
    CursorUp(pane);
    EXPECT_EQ(pane.cursorLine, c.cursorLine) << c.what;
    EXPECT_EQ(pane.topIndex, c.topIndex) << c.what;
  }
}

TEST_F(PaneTest, OtherPane) {
  EXPECT_EQ(OtherPane(0), 1);
  EXPECT_EQ(OtherPane(1), 0);
}

// Codes without a row of their own (a damaged or future kind byte) must be
// inert: no file of theirs is opened or written, no editor, no help.
TEST_F(PaneTest, KindCodesWithoutARowDoNothing) {
  // The codes run up to 255, the highest a kind byte can hold, so the lookup has to cope with
  // every value past its rows. KindFactsOf returns a reference and therefore needs real facts to
  // refer to even here; their record size is 1, which leaves a division by it defined.
  for (uint8_t kind : {uint8_t(8), uint8_t(9), uint8_t(20), uint8_t(200), uint8_t(255)}) {
    const KindFacts& k = KindFactsOf(kind);
    EXPECT_EQ(KindTitle(kind), "None") << int(kind);
    EXPECT_EQ(k.recordSize, 1u) << int(kind);
    EXPECT_STREQ(k.descriptionFile, "") << int(kind);
    EXPECT_EQ(k.help, HelpPageId::None) << int(kind);
    EXPECT_EQ(k.copy, CopyRule::NotCopied) << int(kind);
    EXPECT_EQ(k.move, MoveRule::NotMoved) << int(kind);
    EXPECT_EQ(k.erase, EraseRule::NotErased) << int(kind);
  }
}

TEST_F(PaneTest, CallersTitleFollowsTheAddOn) {
  EXPECT_EQ(KindTitle(Callers), "[EZY]:today.bbs");
  PloverPresent = true;
  EXPECT_EQ(KindTitle(Callers), "[PV]:lastcall.pv");
}

TEST_F(PaneTest, DescriptionFiles) {
  EXPECT_STREQ(KindDescriptionFile(FileList), "EZFLH---.DAT");
  EXPECT_STREQ(KindDescriptionFile(Callers), "ezlast--.DAT");
  EXPECT_STREQ(KindDescriptionFile(AddOnKick), "pvboard-.DAT");
  EXPECT_STREQ(KindDescriptionFile(ModemEdit), "ezmodem-.DAT");
  // An empty name, not a null pointer, stands for "no description file"; EXPECT_STREQ compares the
  // characters. Codes 8 and 200 have no row and give the same answer as None.
  for (uint8_t kind : {uint8_t(None), uint8_t(MessageAreas), uint8_t(MessageList), uint8_t(8), uint8_t(200)})
    EXPECT_STREQ(KindDescriptionFile(kind), "") << int(kind);
}

struct KindStepCase {
  uint8_t kind;
  uint8_t showsAreas;
  bool plover;
  uint8_t descend;
  uint8_t ascend;
};

TEST_F(PaneTest, DescendAndAscendTable) {
  // FileList is entered from FileAreas and from FilePaths, so the way back depends on the pane's
  // showsAreas, which is why AscendKind takes the pane and DescendKind only the kind. Without the
  // add-on, Users and Protocols lead to each other; with it, descending runs Users, AddOnAppl,
  // AddOnKick, AddOnOne, Protocols and back to Users, and ascending runs the same ring backwards.
  const KindStepCase cases[] = {
      {FileGroups, 1, false, FileAreas, None},
      {FileAreas, 1, false, FileList, FileGroups},
      {FilePaths, 0, false, FileList, FileGroups},
      {FileList, 1, false, None, FileAreas},
      {FileList, 0, false, None, FilePaths},
      {MessageGroups, 1, false, MessageAreas, None},
      {MessageAreas, 1, false, MessageList, MessageGroups},
      {MessageList, 1, false, None, MessageAreas},
      {Users, 1, false, Protocols, Protocols},
      {Users, 1, true, AddOnAppl, Protocols},
      {Protocols, 1, false, Users, Users},
      {Protocols, 1, true, Users, AddOnOne},
      {AddOnAppl, 1, true, AddOnKick, Users},
      {AddOnKick, 1, true, AddOnOne, AddOnAppl},
      {AddOnOne, 1, true, Protocols, AddOnKick},
      {None, 1, false, None, None},
      {Limits, 1, true, None, None},
      {Callers, 1, true, None, None},
      {ConfigEdit, 1, false, None, None},
  };
  for (const KindStepCase& c : cases) {
    // Set anew for every row, because rows with and without the add-on are mixed.
    PloverPresent = c.plover;
    Pane pane;
    pane.kind = c.kind;
    pane.showsAreas = c.showsAreas;
    EXPECT_EQ(DescendKind(c.kind), c.descend) << int(c.kind) << " plover " << c.plover;
    EXPECT_EQ(AscendKind(pane), c.ascend) << int(c.kind) << " plover " << c.plover;
  }
}

TEST_F(PaneTest, ResetPanesZeroFillsBoth) {
  // Both panes are dirtied, in plain numbers as well as in a line and a buffer that own memory, so
  // a reset that misses one pane or leaves the containers filled shows up.
  Panes[0].kind = FileList;
  Panes[1].cursorLine = 7;
  Panes[1].lines[3].assign(3, 'x');
  Panes[0].areaBuffer.assign(1280, 1);
  ActivePane = 1;
  ResetPanes();
  EXPECT_EQ(Panes[0].kind, None);
  EXPECT_EQ(Panes[1].cursorLine, 0);
  EXPECT_TRUE(Panes[1].lines[3].empty());
  EXPECT_TRUE(Panes[0].areaBuffer.empty());
  EXPECT_EQ(ActivePane, 0);
}

enum MoveKey { Up, Down, PgUp, PgDn, End, Home };

bool Apply(MoveKey key, Pane& pane) {
  switch (key) {
    case Up: return MoveLineUp(pane);
    case Down: return MoveLineDown(pane);
    case PgUp: return MovePageUp(pane);
    case PgDn: return MovePageDown(pane);
    case End: return MoveToEnd(pane);
    case Home: return MoveToHome(pane);
  }
  return false;
}

struct MoveCase {
  const char* what;
  Position before;
  std::vector<MoveKey> keys;
  uint8_t cursorLine;
  uint16_t topIndex;
  bool relistedByLastKey;
};

TEST_F(PaneTest, PageMovementsTable) {
  // Six entries: lastIndex 5. Twenty-five entries: lastIndex 24.
  const MoveCase cases[] = {
      {"6: PgDn changes nothing", {2, 0, 5}, {PgDn}, 2, 0, false},
      {"6: End changes nothing", {0, 0, 5}, {End}, 0, 0, false},
      {"6: Down stops at the last entry", {4, 0, 5}, {Down, Down}, 5, 0, false},
      {"6: Up at the first entry", {0, 0, 5}, {Up}, 0, 0, false},
      {"25: PgDn from line 0", {0, 0, 24}, {PgDn}, 0, 10, true},
      {"25: second PgDn stops at the last page", {0, 0, 24}, {PgDn, PgDn}, 0, 15, true},
      {"25: third PgDn jumps to the last entry", {0, 0, 24}, {PgDn, PgDn, PgDn}, 9, 15, true},
      {"25: End", {0, 0, 24}, {End}, 9, 15, true},
      {"25: Down on line 9 scrolls", {9, 0, 24}, {Down}, 9, 1, true},
      {"25: Down within the page", {3, 0, 24}, {Down}, 4, 0, false},
      {"25: Up on line 0 scrolls", {0, 3, 24}, {Up}, 0, 2, true},
      {"25: PgUp from the last page keeps the line", {6, 15, 24}, {PgUp}, 6, 5, true},
      {"PgUp with topIndex 5 goes to the first page", {4, 5, 24}, {PgUp}, 0, 0, true},
      {"Home", {7, 12, 24}, {Home}, 0, 0, true},
      {"65536 entries: End", {0, 0, 65535}, {End}, 9, 65526, true},
      {"65536 entries: PgDn on the last page", {0, 65526, 65535}, {PgDn}, 9, 65526, true},
      {"65536 entries: Down at the end", {9, 65526, 65535}, {Down}, 9, 65526, false},
  };
  for (const MoveCase& c : cases) {
    Pane pane = PaneAt(c.before);
    bool relisted = false;
    // Each key overwrites the result, so only the last one's is compared.
    for (MoveKey k : c.keys) relisted = Apply(k, pane);
    EXPECT_EQ(pane.cursorLine, c.cursorLine) << c.what;
    EXPECT_EQ(pane.topIndex, c.topIndex) << c.what;
    EXPECT_EQ(relisted, c.relistedByLastKey) << c.what;
    EXPECT_EQ(pane.lastIndex, c.before.lastIndex) << c.what;
  }
}

}  // namespace
