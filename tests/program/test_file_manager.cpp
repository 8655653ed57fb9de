// The file manager run on a sample installation with scripted keys, checked
// on the 4000 bytes of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bbsdata/records.h"
#include "managers/managers.h"
#include "panes/pane.h"
#include "terminal/key_script.h"
#include "terminal/keyboard.h"
#include "terminal/video.h"
#include "sample_writer.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "startup/discovery.h"
#include "startup/global_state.h"
#include "bbsdata/installation.h"
#include "startup/startup.h"
#include "manager_run.h"
#include "test_support.h"

namespace {

using namespace manager_run;

class FileManagerTest : public ManagerRun {
 protected:
  void SetUp() override {
    options.messageAreas = 5;
    ManagerRun::SetUp();
  }

  // Start-up as the program does it, up to the moment the menu calls the
  // manager; no field-description files beside the program.
  void StartProgram() { ManagerRun::StartProgram(false, dir); }

  // Runs the manager on the keys; true when it returned, false when it was
  // still waiting for a key after the last one.
  bool Run(const std::string& keys) { return ManagerRun::Run(FileManager, keys); }

  bool StartAndRun(const std::string& keys) {
    StartProgram();
    return Run(keys);
  }

  std::string AreaLine(int area) {
    FileAreaRecord r = ReadRecordOf<FileAreaRecord>("FILES.EZY", size_t(area - 1));
    return " #" + ZeroFillExact(area, 5) + "-" + r.areaName();
  }
  std::string PathLine(int path) {
    FilePathRecord r = ReadRecordOf<FilePathRecord>("FILEPATH.EZY", size_t(path - 1));
    return Capped(" #" + ZeroFillExact(path, 5) + "-" + r.pathText(), 40);
  }
  FileHeaderRecord FileHeader(int j) {
    return ReadRecordOf<FileHeaderRecord>(std::string(SampleFileBaseDir) + "/AREA1/FLH00001.BBS", size_t(j));
  }
};

TEST_F(FileManagerTest, StartShowsTheFileGroupsInBothPanes) {
  EXPECT_FALSE(StartAndRun(""));
  EXPECT_EQ(Text(2, 11, 19), " [EZY]:filegrp.ezy ");
  EXPECT_TRUE(RunHasAttr(2, 11, 19, 0x0C));
  EXPECT_EQ(Text(21, 11, 5), "\xC4\xC4\xC4\xC4\xC4");
  EXPECT_EQ(Text(42, 11, 19), " [EZY]:filegrp.ezy ");
  EXPECT_EQ(Text(2, 12, 38), Line(" #000-[GLOBAL]"));
  EXPECT_EQ(Text(2, 13, 38), Line(" #001-Utilities"));
  EXPECT_EQ(Text(2, 17, 38), Line(" #005-[UnUsed]"));
  EXPECT_EQ(Text(2, 20, 38), Line(" #008-Adults Only"));
  EXPECT_EQ(Text(2, 21, 38), Line(""));
  EXPECT_EQ(Text(42, 12, 38), Line(" #000-[GLOBAL]"));
  // The bar on the left pane's first line, the right pane's cursor line in white.
  EXPECT_TRUE(RunHasAttr(2, 12, 38, 0x70));
  EXPECT_TRUE(RunHasAttr(2, 13, 38, 0x07));
  EXPECT_TRUE(RunHasAttr(42, 12, 38, 0x0F));
  EXPECT_TRUE(RunHasAttr(42, 13, 38, 0x07));
}

TEST_F(FileManagerTest, TabMarksTheLeftPaneAndMovesTheBar) {
  EXPECT_FALSE(StartAndRun(Down + Down + Tab + Down));
  EXPECT_TRUE(RunHasAttr(2, 14, 38, 0x0F));  // left cursor line, marked
  EXPECT_TRUE(RunHasAttr(2, 12, 38, 0x07));
  EXPECT_TRUE(RunHasAttr(42, 13, 38, 0x70));  // the bar in the right pane
  EXPECT_TRUE(RunHasAttr(42, 12, 38, 0x07));
  EXPECT_EQ(ActivePane, 1);
  EXPECT_EQ(Panes[0].cursorLine, 2);
  EXPECT_EQ(Panes[1].cursorLine, 1);
}

TEST_F(FileManagerTest, LowerCaseLettersAreNoKeysHere) {
  EXPECT_FALSE(StartAndRun("hpqo"));
  EXPECT_EQ(Panes[0].cursorLine, 0);
  EXPECT_EQ(Panes[0].topIndex, 0);
  EXPECT_FALSE(StartAndRun("PP"));  // the scan code's character acts like the key
  EXPECT_EQ(Panes[0].cursorLine, 2);
}

TEST_F(FileManagerTest, EnterOpensTheAreasAndShowsTheAreaName) {
  EXPECT_FALSE(StartAndRun(Down + Enter));
  EXPECT_EQ(Panes[0].kind, FileAreas);
  EXPECT_EQ(Text(2, 11, 17), " [EZY]:files.ezy ");
  EXPECT_EQ(Text(19, 11, 3), "\xC4\xC4\xC4");
  EXPECT_EQ(Text(20, 4, 8), "AREANAME");
  EXPECT_TRUE(RunHasAttr(20, 4, 8, 0x0B));
  EXPECT_EQ(Text(2, 12, 38), Line(AreaLine(1)));
  EXPECT_EQ(Text(2, 13, 38), Line(AreaLine(2)));
  FileAreaRecord first = ReadRecordOf<FileAreaRecord>("FILES.EZY", 0);
  EXPECT_EQ(Text(30, 4, 35), PadRight(first.areaName(), 35));
  EXPECT_TRUE(RunHasAttr(2, 12, 38, 0x70));

  // Esc on the groups pane while the other shows areas does nothing.
  EXPECT_FALSE(StartAndRun(Down + Enter + Tab + Esc));
  EXPECT_EQ(Panes[1].kind, FileGroups);
  EXPECT_EQ(Panes[0].kind, FileAreas);
}

TEST_F(FileManagerTest, EnterOnUnUsedDoesNothing) {
  EXPECT_FALSE(StartAndRun(Down + Down + Down + Down + Down + Enter));
  EXPECT_EQ(Panes[0].kind, FileGroups);
  EXPECT_EQ(Panes[0].cursorLine, 5);
}

TEST_F(FileManagerTest, SpaceTogglesAreaAndPathView) {
  // Down to area 12 (an area with a path), then the path view and back.
  std::string toArea12 = Enter;
  for (int i = 0; i < 11; ++i) toArea12 += Down;
  EXPECT_FALSE(StartAndRun(toArea12 + " "));
  EXPECT_EQ(Panes[0].kind, FilePaths);
  EXPECT_EQ(Panes[0].showsAreas, 0);
  EXPECT_EQ(Text(2, 11, 35), " [EZY]:filepath.ezy " + std::string(15, '\xC4'));
  EXPECT_EQ(Text(2, 21, 38), Line(PathLine(12)));
  EXPECT_EQ(unsigned(Panes[0].topIndex) + Panes[0].cursorLine, 11u);

  EXPECT_FALSE(StartAndRun(toArea12 + " " + " "));
  EXPECT_EQ(Panes[0].kind, FileAreas);
  EXPECT_EQ(Text(2, 11, 35), " [EZY]:files.ezy " + std::string(18, '\xC4'));
  EXPECT_EQ(Text(2, 21, 38), Line(AreaLine(12)));
  EXPECT_EQ(unsigned(Panes[0].topIndex) + Panes[0].cursorLine, 11u);
}

TEST_F(FileManagerTest, FileListShowsLabelsDetailsAndReturns) {
  EXPECT_FALSE(StartAndRun(Enter + Enter));
  ASSERT_EQ(Panes[0].kind, FileList);
  EXPECT_EQ(Text(2, 11, 33), " [EZY]:flhXXXXX.ezy/fltXXXXX.ezy ");
  std::string areaLine = AreaLine(1);
  EXPECT_EQ(Text(20, 3, int(areaLine.size())), areaLine);
  EXPECT_EQ(Attr(20, 3), 0x08);
  EXPECT_EQ(Text(20, 4, 8), "FILENAME");
  EXPECT_EQ(Text(20, 5, 8), "FILESiZE");
  EXPECT_EQ(Text(44, 4, 8), "UPLOADER");
  FileHeaderRecord h = FileHeader(0);
  EXPECT_EQ(Text(2, 12, 38), Line(std::string(1, ' ') + h.fileName()));
  EXPECT_EQ(Text(30, 4, 12), PadRight(h.fileName(), 12));
  EXPECT_EQ(Text(53, 4, 20), PadRight(h.uploader(), 20));
  EXPECT_EQ(Text(30, 5, 12), PadLeft(GroupedNumber(h.fileSize()), 12));
  FileHeaderRecord deleted = FileHeader(3);
  ASSERT_TRUE(deleted.deleted());
  EXPECT_EQ(Text(2, 15, 38), Line(" [UnUsed]"));
  // The description's first line, its colour codes removed.
  EXPECT_NE(Text(20, 6, 50), std::string(50, ' '));
  EXPECT_EQ(Text(20, 6, 50).find('|'), std::string::npos);

  // End on twelve files: the cursor on the last one, line 9.
  EXPECT_FALSE(StartAndRun(Enter + Enter + End));
  EXPECT_EQ(Panes[0].topIndex, 2);
  EXPECT_EQ(Panes[0].cursorLine, 9);

  // Esc goes back to the area list at the area entered, and mends the frame.
  EXPECT_FALSE(StartAndRun(Enter + Enter + Esc));
  EXPECT_EQ(Panes[0].kind, FileAreas);
  EXPECT_EQ(Text(20, 3, int(std::max<size_t>(27, areaLine.size()))),
            std::string(std::max<size_t>(27, areaLine.size()), '\xC4'));
  EXPECT_EQ(Attr(20, 3), 0x08);
  EXPECT_EQ(Text(20, 4, 8), "AREANAME");
  EXPECT_EQ(Text(20, 5, 8), std::string(8, ' '));
}

// The status area's labels follow the active pane: a file list on the left,
// the areas on the right, and Tab between them.
TEST_F(FileManagerTest, TheLabelsFollowTheActivePane) {
  const std::string areaLine = AreaLine(1);
  const std::string frame(std::max<size_t>(27, areaLine.size()), '\xC4');
  const std::string setUp = Enter + Tab + Enter + Tab + Enter;  // right: areas; left: file list of area 1
  EXPECT_FALSE(StartAndRun(setUp + Tab));
  ASSERT_EQ(Panes[0].kind, FileList);
  ASSERT_EQ(Panes[1].kind, FileAreas);
  EXPECT_EQ(Text(20, 3, int(frame.size())), frame);
  EXPECT_EQ(Attr(20, 3), 0x08);
  EXPECT_EQ(Text(20, 4, 8), "AREANAME");
  EXPECT_EQ(Text(30, 4, 35), PadRight(ReadRecordOf<FileAreaRecord>("FILES.EZY", 0).areaName(), 35));
  EXPECT_EQ(Text(20, 5, 57), std::string(57, ' '));
  EXPECT_EQ(Text(66, 4, 11), std::string(11, ' '));

  // And back: the file list's labels, its area line and its file's details.
  EXPECT_FALSE(StartAndRun(setUp + Tab + Tab));
  FileHeaderRecord h = FileHeader(0);
  EXPECT_EQ(Text(20, 3, int(areaLine.size())), areaLine);
  EXPECT_EQ(Text(20, 4, 8), "FILENAME");
  EXPECT_EQ(Text(20, 5, 8), "FILESiZE");
  EXPECT_EQ(Text(44, 4, 8), "UPLOADER");
  EXPECT_EQ(Text(30, 4, 12), PadRight(h.fileName(), 12));
  EXPECT_EQ(Attr(30, 4), 0x0F);  // in the white the pane mark leaves
}

// After a failed ascent the file list is back with its area's line over the
// status frame, not the line of the file under the cursor.
TEST_F(FileManagerTest, AFailedAscentKeepsTheAreaLine) {
  const std::string areaLine = AreaLine(1);
  StartProgram();
  PushKeys(Enter + Enter + Down);
  OnKeyScriptDry([&] {
    RemoveTree(Host("FILES.EZY"));
    PushKeys(Esc + "x");
  });
  EXPECT_FALSE(Run(""));
  ASSERT_EQ(Panes[0].kind, FileList);
  EXPECT_EQ(Text(20, 3, int(areaLine.size())), areaLine);
  EXPECT_EQ(Text(20, 4, 8), "FILENAME");
}

TEST_F(FileManagerTest, LeavingTheFileListOfThePathViewReturnsToThePathView) {
  std::string keys = Enter;
  for (int i = 0; i < 11; ++i) keys += Down;
  EXPECT_FALSE(StartAndRun(keys + " " + Enter + Esc));
  EXPECT_EQ(Panes[0].kind, FilePaths);
  EXPECT_EQ(unsigned(Panes[0].topIndex) + Panes[0].cursorLine, 11u);
}

TEST_F(FileManagerTest, AreaPositionSurvivesTheNextRun) {
  std::string keys = Enter + Down + Down + Down + Esc + F10;
  EXPECT_TRUE(StartAndRun(keys));
  EXPECT_FALSE(Run(Enter));
  EXPECT_EQ(Panes[0].kind, FileAreas);
  EXPECT_EQ(Panes[0].cursorLine, 3);
}

TEST_F(FileManagerTest, HelpPageIsModalAndRestoresTheScreen) {
  EXPECT_FALSE(StartAndRun(Down));
  ScreenImage before = SaveScreenImage();

  EXPECT_FALSE(StartAndRun(Down + F1 + Enter + "x" + F10));
  EXPECT_EQ(Text(5, 5, 1), "\xDA");
  EXPECT_EQ(Text(75, 13, 1), "\xD9");
  const std::string first = "      F5 - COPY FILE TO POSITION IN OTHER WINDOW";
  const std::string last = "     ESC - IF BOTH WINDOWS VIEW \"GROUPS\" THEN BACK TO MAIN";
  EXPECT_EQ(Text(6, 6, int(first.size())), first);
  EXPECT_EQ(Text(6, 12, int(last.size())), last);
  EXPECT_TRUE(RunHasAttr(6, 6, int(first.size()), 0x0B));
  EXPECT_EQ(Text(6, 13, 1), "\xC4");
  EXPECT_EQ(Attr(1, 25), 0x08);  // the key legend greyed out

  EXPECT_FALSE(StartAndRun(Down + F1 + Enter + "x" + F10 + Esc));
  EXPECT_EQ(std::memcmp(before.data(), VideoMemory, VideoBytes), 0);
}

TEST_F(FileManagerTest, HelpPageForAreasIsFourteenRowsHigh) {
  EXPECT_FALSE(StartAndRun(Down + Enter + F1));
  EXPECT_EQ(Text(5, 20, 1), "\xC0");
  EXPECT_EQ(Text(6, 6, 3), "*  ");
  EXPECT_EQ(Text(6, 16, 70), std::string(69, ' ') + "\xB3");  // the empty line
  EXPECT_EQ(Text(6, 19, 9), "  althoug");
}

TEST_F(FileManagerTest, LeavingWithF10AndEsc) {
  EXPECT_TRUE(StartAndRun(Down + Enter + F10));
  EXPECT_FALSE(Panes[0].mainFile.IsOpen());
  EXPECT_FALSE(Panes[0].sideFile.IsOpen());
  EXPECT_EQ(Panes[0].kind, FileAreas);  // kept for the next run
  EXPECT_TRUE(StartAndRun(Esc));
  EXPECT_TRUE(StartAndRun(Down + Enter + Esc + Esc));
}

TEST_F(FileManagerTest, MissingFileShowsTheMessageAndReturns) {
  RemoveTree(Host("FILES.EZY"));
  EXPECT_FALSE(StartAndRun(Down + Enter));
  EXPECT_TRUE(MessageShown(FileNotFound));
  EXPECT_EQ(Text(10, 10, 1), "\xDA");
  EXPECT_EQ(Text(70, 12, 1), "\xD9");
  EXPECT_EQ(Attr(11, 11), 0x0F);

  // The key at the message is consumed; the pane is back on the groups.
  EXPECT_FALSE(StartAndRun(Down + Enter + "x"));
  EXPECT_EQ(Panes[0].kind, FileGroups);
  EXPECT_EQ(Text(2, 11, 19), " [EZY]:filegrp.ezy ");
  EXPECT_EQ(Text(2, 12, 38), Line(" #000-[GLOBAL]"));
  EXPECT_FALSE(Text(11, 11, 10) == std::string(FileNotFound).substr(0, 10));
}

TEST_F(FileManagerTest, ExtendedKeyAtTheMessageLeavesItsScanCode) {
  RemoveTree(Host("FILES.EZY"));
  // The 0 byte closes the message; the scan code of Down then moves the cursor.
  EXPECT_FALSE(StartAndRun(Down + Enter + Down));
  EXPECT_EQ(Panes[0].kind, FileGroups);
  EXPECT_EQ(Panes[0].cursorLine, 1);  // reopened on line 0, then the left-over Down
}

TEST_F(FileManagerTest, EmptyFileShowsItsMessage) {
  WriteHostFile(Host("FILES.EZY"), "");
  EXPECT_FALSE(StartAndRun(Down + Enter));
  EXPECT_TRUE(MessageShown(FileEmpty));
  EXPECT_FALSE(StartAndRun(Down + Enter + "x"));
  EXPECT_EQ(Panes[0].kind, FileGroups);
}

TEST_F(FileManagerTest, EmptyHeaderFileReturnsToTheAreas) {
  WriteHostFile(Host(std::string(SampleFileBaseDir) + "/AREA1/FLH00001.BBS"), "");
  EXPECT_FALSE(StartAndRun(Enter + Enter));
  EXPECT_TRUE(MessageShown(FileEmpty));
  EXPECT_FALSE(StartAndRun(Enter + Enter + "x"));
  EXPECT_EQ(Panes[0].kind, FileAreas);
  const int frame = int(std::max<size_t>(27, AreaLine(1).size()));
  EXPECT_EQ(Text(20, 3, frame), std::string(size_t(frame), '\xC4'));
  EXPECT_EQ(Text(20, 5, 8), std::string(8, ' '));
}

TEST_F(FileManagerTest, MissingHeaderFileFallsBackToTheAreasWithoutMessage) {
  RemoveTree(Host(std::string(SampleFileBaseDir) + "/AREA1/FLH00001.BBS"));
  EXPECT_FALSE(StartAndRun(Enter + " " + Enter));
  EXPECT_EQ(Panes[0].kind, FileAreas);
  EXPECT_EQ(Panes[0].showsAreas, 0);  // the view flag is kept
  EXPECT_EQ(Text(2, 11, 17), " [EZY]:files.ezy ");
  EXPECT_EQ(Text(2, 12, 38), Line(AreaLine(1)));
  EXPECT_FALSE(MessageShown(FileNotFound));
}

TEST_F(FileManagerTest, MissingTextFileShowsTheMessageAndReturnsToTheAreas) {
  RemoveTree(Host(std::string(SampleFileBaseDir) + "/AREA1/FLT00001.BBS"));
  EXPECT_FALSE(StartAndRun(Enter + Down + Up + Enter));
  EXPECT_TRUE(MessageShown(FileNotFound));
  EXPECT_FALSE(StartAndRun(Enter + Enter + "x"));
  EXPECT_EQ(Panes[0].kind, FileAreas);
  EXPECT_EQ(Panes[0].cursorLine, 0);
  EXPECT_TRUE(RunHasAttr(2, 12, 38, 0x70));
  EXPECT_FALSE(Panes[0].headerBuffer.size() > 0);
}

TEST_F(FileManagerTest, WithoutFileGroupsBothPanesShowTheAreasAndOnlyF10Leaves) {
  RemoveTree(Host("FILEGRP.EZY"));
  EXPECT_FALSE(StartAndRun(Down + Down + Esc));
  EXPECT_EQ(Text(2, 11, 17), " [EZY]:files.ezy ");
  EXPECT_EQ(Text(42, 11, 17), " [EZY]:files.ezy ");
  EXPECT_EQ(Panes[0].kind, FileAreas);
  EXPECT_EQ(Panes[0].cursorLine, 2);  // Esc reopened the same list at the same place
  EXPECT_TRUE(StartAndRun(Esc + Esc + F10));
}

TEST_F(FileManagerTest, GroupFileVanishedAfterStartFallsBackToTheAreas) {
  StartProgram();
  ASSERT_TRUE(EzyGammaPresent);
  RemoveTree(Host("FILEGRP.EZY"));
  EXPECT_FALSE(Run(""));
  EXPECT_TRUE(MessageShown(FileNotFound));
  // One key per pane's message; then both panes show the areas.
  StartProgram();
  RemoveTree(Host("FILEGRP.EZY"));
  EXPECT_FALSE(Run("xy"));
  EXPECT_EQ(Panes[0].kind, FileAreas);
  EXPECT_EQ(Panes[1].kind, FileAreas);
  EXPECT_EQ(Text(42, 11, 17), " [EZY]:files.ezy ");
}

TEST_F(FileManagerTest, NothingToReturnToEndsOnAnEmptyPaneThatStillLeaves) {
  RemoveTree(Host("FILEGRP.EZY"));
  RemoveTree(Host("FILES.EZY"));
  // As if the group file had vanished after start-up: for each pane the groups
  // fail, then the areas; two messages each, then an empty pane.
  auto start = [&] {
    StartProgram();
    EzyGammaPresent = true;
  };
  start();
  EXPECT_FALSE(Run("xyx"));
  EXPECT_TRUE(MessageShown(FileNotFound));
  start();
  EXPECT_FALSE(Run("xyxy"));
  EXPECT_EQ(Panes[0].kind, None);
  EXPECT_EQ(Panes[1].kind, None);
  EXPECT_EQ(Text(2, 11, 6), " None ");
  EXPECT_EQ(Text(42, 11, 6), " None ");
  EXPECT_EQ(Text(2, 12, 38), Line(""));
  EXPECT_TRUE(RunHasAttr(2, 12, 38, 0x70));
  // Esc and Enter on the empty pane try the groups (and then the areas) again.
  for (const std::string& key : {Esc, Enter}) {
    start();
    EXPECT_FALSE(Run("xyxy" + key));
    EXPECT_TRUE(MessageShown(FileNotFound)) << int(key[0]);
    start();
    EXPECT_FALSE(Run("xyxy" + key + "ab"));
    EXPECT_EQ(Panes[0].kind, None);
    EXPECT_FALSE(MessageShown(FileNotFound));
  }
  start();
  EXPECT_TRUE(Run("xyxy" + Esc + "ab" + " " + Down + End + F10));
}

}  // namespace
