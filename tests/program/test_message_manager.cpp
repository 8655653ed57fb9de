// The message manager run on a sample installation with scripted keys.
#include <cstring>

#include "bbsdata/records.h"
#include "manager_run.h"
#include "panes/pane.h"

namespace {

using namespace manager_run;

// Each scripted run restarts the program and replays its whole key string from the message groups,
// so a test goes further by lengthening the string, not by continuing the previous run. What is
// checked afterwards is the screen and the Panes that run left behind.
class MessageManagerTest : public ManagerRun {
 protected:
  static std::string Keys(const std::string& key, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += key;
    return s;
  }

  // False means the keys ran out with the manager still open, so the screen can be examined at
  // that point; true means the manager returned by itself, as after F10. Tests that need a step
  // between start and run call the two separately.
  bool StartAndRun(const std::string& keys) {
    StartProgram();
    return Run(MessageManager, keys);
  }

  // Area numbers count from 1 but records from 0: area 9 is record 8. The expected text comes from
  // the installed file, so it follows the sample data; an empty name stands for a free area.
  std::string AreaLine(int area) const {
    MessageAreaRecord r = ReadRecordOf<MessageAreaRecord>("MESSAGES.EZY", size_t(area - 1));
    return " #" + ZeroFillExact(area, 5) + "-" + (r.areaName().empty() ? ShortString("[UnUsed]") : r.areaName());
  }
  // Here `j` counts from 0, unlike `area`: HeaderLine(3, 2) reads the third record of MH00003.BBS.
  // The directory is fixed to AREA1, so only areas whose files lie there can be asked for.
  std::string HeaderLine(int area, int j) const {
    std::string name = std::string(SampleMessageBaseDir) + "/AREA1/MH" + ZeroFillExact(area, 5) + ".BBS";
    MessageHeaderRecord h = ReadRecordOf<MessageHeaderRecord>(name, size_t(j));
    return Capped(" " + (h.deleted() ? ShortString("[UnUsed]") : h.subject()), 40);
  }
};

TEST_F(MessageManagerTest, StartShowsTheMessageGroupsInBothPanes) {
  EXPECT_FALSE(StartAndRun(""));
  // The panes are the same picture 40 columns apart. Entries start on row 12, so the entry on
  // cursor line n is on row 12 + n.
  for (int column : {2, 42}) {
    EXPECT_EQ(Text(column, 11, 18), " [EZY]:msggrp.ezy ");
    EXPECT_TRUE(RunHasAttr(column, 11, 18, 0x0C));
    EXPECT_EQ(Text(column, 12, 38), Line(" #000-[GLOBAL]"));
    EXPECT_EQ(Text(column, 13, 38), Line(" #001-TaraNet Echoes"));
    EXPECT_EQ(Text(column, 15, 38), Line(" #003-[UnUsed]"));
    EXPECT_EQ(Text(column, 16, 38), Line(" #004-Sysops Only"));
    EXPECT_EQ(Text(column, 17, 38), Line(""));
  }
  // Both panes stand on their first entry; the attribute tells them apart, 0x70 for the cursor of
  // the active pane and 0x0F for that of the other.
  EXPECT_TRUE(RunHasAttr(2, 12, 38, 0x70));
  EXPECT_TRUE(RunHasAttr(42, 12, 38, 0x0F));
  EXPECT_EQ(Panes[0].kind, MessageGroups);
  EXPECT_EQ(Panes[0].lastIndex, 4);
  EXPECT_EQ(ActivePane, 0);
}

TEST_F(MessageManagerTest, WalkGroupsAreasHeadersAndBack) {
  // Enter on a group opens the message areas, at the first area the first time.
  EXPECT_FALSE(StartAndRun(Down + Enter));
  EXPECT_EQ(Panes[0].kind, MessageAreas);
  EXPECT_EQ(Text(2, 11, 20), " [EZY]:messages.ezy ");
  EXPECT_EQ(Text(20, 4, 8), "AREANAME");
  EXPECT_TRUE(RunHasAttr(20, 4, 8, 0x0B));
  EXPECT_EQ(Text(2, 12, 38), Line(AreaLine(1)));
  EXPECT_EQ(Text(2, 20, 38), Line(AreaLine(9)));  // a free area
  // The index counts from 0, so twelve areas end at 11.
  EXPECT_EQ(Panes[0].lastIndex, 11);
  EXPECT_EQ(Panes[1].kind, MessageGroups);

  // Enter on area 3 opens its headers; deleted ones show as [UnUsed].
  const std::string toHeaders = Down + Enter + Down + Down + Enter;
  EXPECT_FALSE(StartAndRun(toHeaders));
  ASSERT_EQ(Panes[0].kind, MessageList);
  EXPECT_EQ(Text(2, 11, 31), " [EZY]:mhXXXXX.ezy/mtXXXXX.ezy ");
  EXPECT_EQ(Text(2, 12, 38), Line(HeaderLine(3, 0)));
  // The literal proves that the sample's third header really is a deleted one; the next line alone
  // would also pass with an ordinary subject.
  EXPECT_EQ(Text(2, 14, 38), Line(" [UnUsed]"));
  EXPECT_EQ(Text(2, 14, 38), Line(HeaderLine(3, 2)));
  EXPECT_EQ(Text(20, 4, 8), std::string(8, ' '));  // no labels for headers
  EXPECT_EQ(Panes[0].cursorLine, 0);

  // Esc goes back to the areas with the cursor on the area entered, then to the groups.
  EXPECT_FALSE(StartAndRun(toHeaders + Esc));
  EXPECT_EQ(Panes[0].kind, MessageAreas);
  EXPECT_EQ(Panes[0].cursorLine, 2);
  EXPECT_TRUE(RunHasAttr(2, 14, 38, 0x70));
  EXPECT_FALSE(StartAndRun(toHeaders + Esc + Esc));
  EXPECT_EQ(Panes[0].kind, MessageGroups);
  EXPECT_EQ(Text(2, 11, 18), " [EZY]:msggrp.ezy ");
  EXPECT_EQ(Text(20, 4, 8), std::string(8, ' '));

  // With both panes on the groups, Esc leaves and closes both.
  EXPECT_TRUE(StartAndRun(toHeaders + Esc + Esc + Esc));
  EXPECT_FALSE(Panes[0].mainFile.IsOpen());
  EXPECT_FALSE(Panes[1].mainFile.IsOpen());
}

TEST_F(MessageManagerTest, AreaPositionSurvivesTheNextRun) {
  EXPECT_TRUE(StartAndRun(Enter + Down + Down + Down + Esc + F10));
  EXPECT_FALSE(Run(MessageManager, Enter));
  EXPECT_EQ(Panes[0].kind, MessageAreas);
  EXPECT_EQ(Panes[0].cursorLine, 3);
}

TEST_F(MessageManagerTest, EscOnTheGroupsBesideAnAreaListDoesNothing) {
  EXPECT_FALSE(StartAndRun(Enter + Tab + Esc));
  EXPECT_EQ(Panes[0].kind, MessageAreas);
  EXPECT_EQ(Panes[1].kind, MessageGroups);
  EXPECT_EQ(ActivePane, 1);
  // F10 leaves from anywhere.
  EXPECT_TRUE(StartAndRun(Enter + Enter + F10));
}

TEST_F(MessageManagerTest, KeysWithoutMeaningHereChangeNothing) {
  // Space (and Alt-D, its scan code), Shift-F5, Shift-F6 and their typed
  // characters; F1 (no help for message kinds); lower-case letters.
  struct Case {
    const char* name;
    std::string prefix;
  };
  const Case places[] = {{"groups", Down}, {"areas", Down + Enter + Down}, {"headers", Enter + Enter + Down}};
  const std::string idle[] = {" ", AltD, ShiftF5, ShiftF6, "X", "Y", F1, ";", "h", "p"};
  for (const Case& place : places) {
    // The prefix alone gives the reference; each key is then tried after the same prefix from a
    // fresh start, so one key's effect cannot hide another's.
    EXPECT_FALSE(StartAndRun(place.prefix));
    const ScreenImage before = Screen();
    const Pane reference = Panes[0];
    for (const std::string& key : idle) {
      EXPECT_FALSE(StartAndRun(place.prefix + key)) << place.name;
      EXPECT_EQ(std::memcmp(before.data(), VideoMemory, VideoBytes), 0)
          << place.name << " key " << int(uint8_t(key.back()));
      // The pane's state is compared as well as the picture, since a change not yet drawn would
      // leave video memory equal.
      EXPECT_EQ(Panes[0].kind, reference.kind);
      EXPECT_EQ(Panes[0].cursorLine, reference.cursorLine);
      EXPECT_EQ(Panes[0].topIndex, reference.topIndex);
    }
  }
  // E on areas and headers: the record editor has nothing for them.
  for (const std::string& prefix : {Down + Enter + Down, Enter + Enter + Down}) {
    EXPECT_FALSE(StartAndRun(prefix));
    const ScreenImage before = Screen();
    EXPECT_FALSE(StartAndRun(prefix + "E"));
    EXPECT_EQ(std::memcmp(before.data(), VideoMemory, VideoBytes), 0);
  }
}

TEST_F(MessageManagerTest, MovementAndPaneSwitchingAreTheFileManagers) {
  // Twelve areas: PgDn from the top shows areas 3 to 12, End the last on line 9.
  EXPECT_FALSE(StartAndRun(Enter + PgDn));
  // A pane shows ten lines, so the last full page of twelve areas starts at index 12 - 10 = 2.
  EXPECT_EQ(Panes[0].topIndex, 2);
  EXPECT_EQ(Panes[0].cursorLine, 0);
  EXPECT_EQ(Text(2, 12, 38), Line(AreaLine(3)));
  EXPECT_FALSE(StartAndRun(Enter + End + Up + "P"));
  EXPECT_EQ(Panes[0].topIndex, 2);
  EXPECT_EQ(Panes[0].cursorLine, 9);
  EXPECT_FALSE(StartAndRun(Enter + End + Home));
  EXPECT_EQ(Panes[0].topIndex, 0);
  EXPECT_EQ(Panes[0].cursorLine, 0);
  // Right and Left switch panes, leaving the old cursor line marked in white.
  EXPECT_FALSE(StartAndRun(Down + std::string("\0M", 2) + Down + Down));
  EXPECT_EQ(ActivePane, 1);
  EXPECT_TRUE(RunHasAttr(2, 13, 38, 0x0F));
  EXPECT_TRUE(RunHasAttr(42, 14, 38, 0x70));
  EXPECT_FALSE(StartAndRun(Down + std::string("\0M", 2) + std::string("\0K", 2)));
  EXPECT_EQ(ActivePane, 0);
  EXPECT_TRUE(RunHasAttr(2, 13, 38, 0x70));
}

TEST_F(MessageManagerTest, WithoutFileGroupsTheEntryReturnsAtOnce) {
  RemoveTree(Host("FILEGRP.EZY"));
  StartProgram();
  // Taken between start and run, so that the comparison shows the manager drew nothing at all.
  const ScreenImage before = Screen();
  EXPECT_TRUE(Run(MessageManager, Down + Enter));
  EXPECT_EQ(std::memcmp(before.data(), VideoMemory, VideoBytes), 0);
  EXPECT_EQ(Panes[0].kind, None);
  EXPECT_EQ(Panes[1].kind, None);
  // The keys were left for the main menu.
  EXPECT_TRUE(KeyPressed());
}

TEST_F(MessageManagerTest, MissingAreaFileShowsTheMessageAndReturnsToTheGroups) {
  RemoveTree(Host("MESSAGES.EZY"));
  EXPECT_FALSE(StartAndRun(Down + Enter));
  EXPECT_TRUE(MessageShown(FileNotFound));
  // The message waits for a key; the x only dismisses it.
  EXPECT_FALSE(StartAndRun(Down + Enter + "x"));
  EXPECT_EQ(Panes[0].kind, MessageGroups);
  EXPECT_EQ(Text(2, 11, 18), " [EZY]:msggrp.ezy ");
}

TEST_F(MessageManagerTest, EmptyHeaderFileReturnsToTheAreas) {
  WriteHostFile(Host(std::string(SampleMessageBaseDir) + "/AREA1/MH00002.BBS"), "");
  EXPECT_FALSE(StartAndRun(Enter + Down + Enter));
  EXPECT_TRUE(MessageShown(FileEmpty));
  EXPECT_FALSE(StartAndRun(Enter + Down + Enter + "x"));
  EXPECT_EQ(Panes[0].kind, MessageAreas);
  EXPECT_EQ(Panes[0].cursorLine, 1);
}

TEST_F(MessageManagerTest, MissingGroupFileLeavesEmptyPanesThatStayUsable) {
  RemoveTree(Host("MSGGRP.EZY"));
  // One message per pane.
  EXPECT_FALSE(StartAndRun(""));
  EXPECT_TRUE(MessageShown(FileNotFound));
  // The x answers the first pane's message, and the second pane's takes its place; only y clears
  // that one too.
  EXPECT_FALSE(StartAndRun("x"));
  EXPECT_TRUE(MessageShown(FileNotFound));
  EXPECT_FALSE(StartAndRun("xy"));
  EXPECT_EQ(Panes[0].kind, None);
  EXPECT_EQ(Panes[1].kind, None);
  EXPECT_EQ(Text(2, 11, 6), " None ");
  EXPECT_FALSE(MessageShown(FileNotFound));

  // Esc and Enter on an empty pane try the groups again; F10 leaves.
  for (const std::string& key : {Esc, Enter}) {
    EXPECT_FALSE(StartAndRun("xy" + key));
    EXPECT_TRUE(MessageShown(FileNotFound)) << int(key[0]);
    EXPECT_FALSE(StartAndRun("xy" + key + "z"));
    EXPECT_EQ(Panes[0].kind, None);
    EXPECT_FALSE(MessageShown(FileNotFound));
  }
  EXPECT_TRUE(StartAndRun("xy" + Esc + "z" + F10));
}

TEST_F(MessageManagerTest, EmptyPaneOpensTheGroupsOnceTheFileIsBack) {
  const std::string groups = ReadHostFile(Host("MSGGRP.EZY"));
  RemoveTree(Host("MSGGRP.EZY"));
  StartProgram();
  // The callback runs when x and y are used up, so both panes have already failed to open the
  // groups before the file comes back. Esc then fills the left pane, Tab changes over and Enter
  // fills the right one.
  OnKeyScriptDry([&] {
    WriteHostFile(Host("MSGGRP.EZY"), groups);
    PushKeys(Esc + Tab + Enter);
  });
  EXPECT_FALSE(Run(MessageManager, "xy"));
  EXPECT_EQ(Panes[0].kind, MessageGroups);
  EXPECT_EQ(Panes[1].kind, MessageGroups);
  EXPECT_EQ(Text(2, 12, 38), Line(" #000-[GLOBAL]"));
  EXPECT_EQ(Text(42, 11, 18), " [EZY]:msggrp.ezy ");
  EXPECT_TRUE(RunHasAttr(42, 12, 38, 0x70));
  // Both on the groups: Esc leaves again.
  RemoveTree(Host("MSGGRP.EZY"));
  StartProgram();
  OnKeyScriptDry([&] {
    WriteHostFile(Host("MSGGRP.EZY"), groups);
    PushKeys(Esc + Tab + Enter + Esc);
  });
  EXPECT_TRUE(Run(MessageManager, "xy"));
}

TEST_F(MessageManagerTest, EOnAGroupOpensTheRecordEditor) {
  const std::string before = ReadHostFile(Host("MSGGRP.EZY"));
  for (const std::string& edit : {std::string("E"), std::string("e"), std::string("\0e", 2)}) {
    std::string label, value;
    StartProgram();
    // The editor's fields are read while it is still open, because after the Esc the panes cover
    // them again.
    OnKeyScriptDry([&] {
      label = Text(3, 3, 4);
      value = Text(19, 3, 14);
      PushKeys(Esc);
    });
    EXPECT_FALSE(Run(MessageManager, Down + edit)) << int(uint8_t(edit.back()));
    EXPECT_EQ(label, "Name");
    EXPECT_EQ(value, "TaraNet Echoes");
    EXPECT_EQ(ReadHostFile(Host("MSGGRP.EZY")), before);
    EXPECT_EQ(Text(2, 13, 38), Line(" #001-TaraNet Echoes"));
  }
}

TEST_F(MessageManagerTest, GroupMovedWithF6AndCtrlF6) {
  const std::string before = ReadHostFile(Host("MSGGRP.EZY"));
  // Five records of 48 bytes, group n at offset n * 48; the offsets below rest on this size.
  ASSERT_EQ(before.size(), 5u * 48);
  // Group 2 (left cursor) to the free group 3 under the right cursor; on the
  // message kinds Ctrl-F6 moves as F6 does.
  for (const std::string& move : {F6, std::string("@"), CtrlF6, std::string("c")}) {
    // Every pass starts from the original file, since the pass before has already emptied group 2.
    WriteHostFile(Host("MSGGRP.EZY"), before);
    EXPECT_FALSE(StartAndRun(Tab + Keys(Down, 3) + Tab + Down + Down + move)) << int(uint8_t(move.back()));
    const std::string after = ReadHostFile(Host("MSGGRP.EZY"));
    // Stops here on a changed size, as substr throws when its start lies past the end.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(3 * 48, 48), before.substr(2 * 48, 48)) << int(uint8_t(move.back()));
    // A move leaves the source record zeroed, while the groups before and after the pair keep
    // their bytes.
    EXPECT_EQ(after.substr(2 * 48, 48), std::string(48, '\0'));
    EXPECT_EQ(after.substr(0, 2 * 48), before.substr(0, 2 * 48));
    EXPECT_EQ(after.substr(4 * 48), before.substr(4 * 48));
    // Both panes show the same file, so both must be redrawn, not just the one the move started
    // from.
    for (int column : {2, 42}) {
      EXPECT_EQ(Text(column, 14, 38), Line(" #002-[UnUsed]"));
      EXPECT_EQ(Text(column, 15, 38), Line(" #003-Netmail"));
    }
  }
}

}  // namespace
