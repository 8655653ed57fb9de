// Drive mapping, path expansion, the current directory and case-insensitive lookup.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "dos/drives.h"
#include "terminal/key_script.h"
#include "terminal/keyboard.h"
#include "test_support.h"
#include "startup/global_state.h"

namespace {

// Unsets both spellings of each letter's variable, because a lower-case name such as VARDO_DRIVE_d
// counts too; a mapping inherited from the calling shell would change the roots the tests expect.
void ClearDriveVariables() {
  for (char c = 'A'; c <= 'Z'; ++c) {
    unsetenv((std::string("VARDO_DRIVE_") + c).c_str());
    unsetenv((std::string("VARDO_DRIVE_") + char(c - 'A' + 'a')).c_str());
  }
}

// The working directory and the environment belong to the whole process, so the fixture returns to
// the saved directory and clears the drive variables after each test; otherwise one test would
// decide what the next one sees.
class DrivesTest : public DriveCTest {
 protected:
  void SetUp() override {
    char buf[PATH_MAX];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    savedCwd = buf;
    // Cleared before the base SetUp, so that nothing the base sets for drive C is wiped again.
    ClearDriveVariables();
    DriveCTest::SetUp();
  }
  void TearDown() override {
    // Done before the base cleans up, as a test may still stand in a directory below root. EXPECT
    // rather than ASSERT lets the rest of the cleanup run if this fails.
    EXPECT_EQ(chdir(savedCwd.c_str()), 0);
    ClearDriveVariables();
    DriveCTest::TearDown();
  }
  std::string savedCwd;
};

TEST_F(DrivesTest, ExpandsAgainstTheCurrentDirectory) {
  MakeHostDirs(root + "/BBS/SUB");
  // Two levels deep, so that ..\DATA has a level to drop, while ..\..\..\..\DATA drops SUB and
  // BBS, then stays at the root and gives C:\DATA.
  ASSERT_EQ(chdir((root + "/BBS/SUB").c_str()), 0);
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\EZY\\FILES", "C:\\EZY\\FILES"},
      {"c:/ezy/files/", "C:\\ezy\\files\\"},
      {"C:\\EZY\\..\\..\\..\\X", "C:\\X"},
      {"C:\\..", "C:\\"},
      {"C:\\..\\", "C:\\"},
      {"C:\\A\\.\\B\\\\C", "C:\\A\\B\\C"},
      {"C:\\BBS\\", "C:\\BBS\\"},
      {"DATA", "C:\\BBS\\SUB\\DATA"},
      {"..\\DATA", "C:\\BBS\\DATA"},
      {"..\\..\\..\\..\\DATA", "C:\\DATA"},
      {"\\DATA", "C:\\DATA"},
      {"/DATA/", "C:\\DATA\\"},
      {"C:DATA", "C:\\BBS\\SUB\\DATA"},
      {"z:DATA", "Z:\\DATA"},  // not the current drive: its root
      {"", "C:\\BBS\\SUB"},
      {".", "C:\\BBS\\SUB"},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int err = -1;
    EXPECT_EQ(ExpandDosPath(c.in, &err), c.out) << c.in;
    EXPECT_EQ(err, 0) << c.in;
  }
}

TEST_F(DrivesTest, ExpandedPathIsCutLikeAShortString) {
  // 3 + 300 = 303 characters go in; 255 is the most that the single length byte of a short string
  // can count.
  std::string longPath = "C:\\" + std::string(300, 'A');
  EXPECT_EQ(ExpandDosPath(longPath).size(), 255u);
}

TEST_F(DrivesTest, DriveMappingsComeFromTheEnvironment) {
  EXPECT_EQ(DriveRoot('C'), root);
  EXPECT_EQ(DriveRoot('c'), root);
  EXPECT_EQ(DriveRoot('Z'), "/");
  EXPECT_EQ(DriveRoot('Q'), "");

  // The lower-case variable name serves drive D, and the root is reported without its trailing
  // slash. The directory is not created here: a mapping is reported all the same.
  setenv("VARDO_DRIVE_d", (root + "/dee/").c_str(), 1);
  setenv("VARDO_DRIVE_Z", root.c_str(), 1);
  ResetDriveMappings();
  EXPECT_EQ(DriveRoot('D'), root + "/dee");
  EXPECT_EQ(DriveRoot('Z'), root);
}

TEST_F(DrivesTest, UnmappedDriveIsPathNotFound) {
  int err = 0;
  ExpandDosPath("Q:\\EZY\\", &err);
  EXPECT_EQ(err, 3);
  // Reset, so that the second 3 cannot be left over from the first call.
  err = 0;
  HostPath("Q:\\EZY\\CONFIG.EZY", &err);
  EXPECT_EQ(err, 3);
}

TEST_F(DrivesTest, CurrentDirectoryIsOnTheDriveWithTheLongestRoot) {
  MakeHostDirs(root + "/BBS/SUB");
  ASSERT_EQ(chdir(root.c_str()), 0);
  EXPECT_EQ(CurrentDosDirectory(), "C:\\");
  ASSERT_EQ(chdir((root + "/BBS").c_str()), 0);
  EXPECT_EQ(CurrentDosDirectory(), "C:\\BBS");

  // The roots now nest: the directory entered below lies under Z (/), C (root) and D (root/BBS). D
  // has the longest root, so the answer is D:\SUB and not C:\BBS\SUB.
  setenv("VARDO_DRIVE_D", (root + "/BBS").c_str(), 1);
  ResetDriveMappings();
  ASSERT_EQ(chdir((root + "/BBS/SUB").c_str()), 0);
  EXPECT_EQ(CurrentDosDirectory(), "D:\\SUB");

  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(CurrentDosDirectory(), "Z:\\");
}

TEST_F(DrivesTest, ADriveRootBehindASymlinkStillHoldsTheCurrentDirectory) {
  MakeHostDirs(root + "/real/SUB");
  ASSERT_EQ(symlink((root + "/real").c_str(), (root + "/link").c_str()), 0);
  setenv("VARDO_DRIVE_D", (root + "/link").c_str(), 1);
  ResetDriveMappings();
  // getcwd reports the resolved path, root/real/SUB, which does not begin with the root as it was
  // mapped, root/link. The match works only if the link in the drive's root is resolved too.
  ASSERT_EQ(chdir((root + "/link/SUB").c_str()), 0);
  EXPECT_EQ(CurrentDosDirectory(), "D:\\SUB");
}

TEST_F(DrivesTest, HostPathsGetADosForm) {
  // Unlike ExpandDosPath, which keeps a trailing separator, this direction drops it.
  EXPECT_EQ(DosPathFromHost(root + "/EZY/"), "C:\\EZY");
  EXPECT_EQ(DosPathFromHost(root + "/EZY/../FILES"), "C:\\FILES");
  EXPECT_EQ(DosPathFromHost(root), "C:\\");
  EXPECT_EQ(DosPathFromHost("/usr/share"), "Z:\\usr\\share");
  // A sibling whose name merely starts like the root is not on the drive.
  std::string sibling = "Z:" + root + "x\\EZY";
  for (char& ch : sibling)
    if (ch == '/') ch = '\\';
  EXPECT_EQ(DosPathFromHost(root + "x/EZY"), sibling);
}

// A host path outside every drive gets a spelling that reaches nothing.
TEST_F(DrivesTest, AHostPathOnNoDriveReachesNothing) {
  MakeHostDirs(root + "/z");
  // Z normally maps to / and so holds every host path; moving it below root is what leaves paths
  // outside all drives.
  setenv("VARDO_DRIVE_Z", (root + "/z").c_str(), 1);
  // With A taken, B is the first free letter, which the spelling expected below borrows.
  setenv("VARDO_DRIVE_A", (root + "/a").c_str(), 1);
  ResetDriveMappings();
  EXPECT_EQ(DosPathFromHost(savedCwd), "");
  std::string dos = DosPathOnNoDrive("/tmp//x/../bbs/");
  EXPECT_EQ(dos, "B:\\tmp\\bbs");
  int err = 0;
  HostPath(dos + "\\CONFIG.EZY", &err);
  EXPECT_EQ(err, 3);
  // All 26 letters are mapped now, so there is no free one to borrow. The test does not fix the
  // spelling used instead; a failure prints it.
  for (char c = 'A'; c <= 'Z'; ++c) setenv((std::string("VARDO_DRIVE_") + c).c_str(), (root + "/z").c_str(), 1);
  ResetDriveMappings();
  EXPECT_EQ(DosPathFromHost("/tmp/bbs"), "");
  dos = DosPathOnNoDrive("/tmp/bbs");
  HostPath(dos + "\\CONFIG.EZY", &err);
  EXPECT_EQ(err, 3) << dos;
}

TEST_F(DrivesTest, ComponentsAreFoundRegardlessOfCase) {
  MakeHostDirs(root + "/Ezy/Files");
  WriteHostFile(root + "/Ezy/Files/FLH00001.BBS", "x");
  // Three files whose names differ only in case, so the host file system must be case-sensitive.
  // For dAtA.bbs none matches exactly, and DATA.BBS wins because upper-case letters have smaller
  // byte values than lower-case ones.
  WriteHostFile(root + "/Ezy/DATA.BBS", "1");
  WriteHostFile(root + "/Ezy/data.bbs", "2");
  WriteHostFile(root + "/Ezy/Data.bbs", "3");
  struct Case {
    const char* dos;
    std::string host;
  } cases[] = {
      {"C:\\EZY\\FILES\\flh00001.bbs", "/Ezy/Files/FLH00001.BBS"},
      {"c:/ezy/files/", "/Ezy/Files/"},
      {"C:\\EZY\\data.bbs", "/Ezy/data.bbs"},  // the exact spelling wins
      {"C:\\EZY\\Data.bbs", "/Ezy/Data.bbs"},
      {"C:\\EZY\\dAtA.bbs", "/Ezy/DATA.BBS"},  // else the byte-wise smallest
      {"C:\\EZY\\NEW\\FLH00008.BBS", "/Ezy/NEW/FLH00008.BBS"},
      {"C:\\ezy\\NewFile.Bbs", "/Ezy/NewFile.Bbs"},
      {"C:\\", "/"},
  };
  // The same answers afresh and from the directories a stretch of work keeps
  // (the second round of it finds them kept).
  for (const bool cached : {false, true}) {
    if (cached) BeginHostDirectoryCache();
    for (int round = 0; round < (cached ? 2 : 1); ++round)
      for (const Case& c : cases) {
        int err = -1;
        std::string expected = c.host == "/" ? root : root + c.host;
        EXPECT_EQ(HostPath(c.dos, &err), expected) << c.dos << (cached ? " (cached)" : "");
        EXPECT_EQ(err, 0) << c.dos;
      }
    if (cached) EndHostDirectoryCache();
  }
}

// A stretch of work keeps the directories it looked up, not the files in
// them; the next stretch, and the next key, look the directories up afresh.
TEST_F(DrivesTest, DirectoriesAreKeptOnlyForAStretchOfWork) {
  MakeHostDirs(root + "/Ezy/Files");
  const std::string dos = "C:\\EZY\\FILES\\FLH00001.BBS";
  BeginHostDirectoryCache();
  // The file does not exist yet: the directories get their real case, and the last name stays as
  // it was asked for.
  EXPECT_EQ(HostPath(dos), root + "/Ezy/Files/FLH00001.BBS");
  WriteHostFile(root + "/Ezy/Files/flh00001.bbs", "x");
  // Found within the same stretch under its lower-case name, which shows that a kept directory
  // does not freeze the answer for the files in it.
  EXPECT_EQ(HostPath(dos), root + "/Ezy/Files/flh00001.bbs");
  EndHostDirectoryCache();

  // Renamed between two stretches: seen at once.
  ASSERT_EQ(rename((root + "/Ezy").c_str(), (root + "/EZY").c_str()), 0);
  BeginHostDirectoryCache();
  EXPECT_EQ(HostPath(dos), root + "/EZY/Files/flh00001.bbs");
  // Renamed while the operator is asked something: seen after the key, through
  // the hook start-up sets.
  InstallKeyReadHook();
  ASSERT_EQ(rename((root + "/EZY").c_str(), (root + "/ezy").c_str()), 0);
  // Queued beforehand so that ReadKey has a key to return instead of waiting for one; which key it
  // is does not matter, only that the read runs the hook.
  PushKeys("y");
  ReadKey();
  EXPECT_EQ(HostPath(dos), root + "/ezy/Files/flh00001.bbs");
  EndHostDirectoryCache();
  // Outside a stretch nothing is kept.
  ASSERT_EQ(rename((root + "/ezy").c_str(), (root + "/eZy").c_str()), 0);
  EXPECT_EQ(HostPath(dos), root + "/eZy/Files/flh00001.bbs");
}

TEST_F(DrivesTest, LookupSeesFilesCreatedMeanwhile) {
  MakeHostDirs(root + "/EZY");
  // No file matches yet, so the name comes back as asked; a caller can create the file under that
  // path.
  EXPECT_EQ(HostPath("C:\\EZY\\NEW.BBS"), root + "/EZY/NEW.BBS");
  WriteHostFile(root + "/EZY/new.bbs", "");
  EXPECT_EQ(HostPath("C:\\EZY\\NEW.BBS"), root + "/EZY/new.bbs");
}

TEST_F(DrivesTest, ClimbingAboveTheRootCannotReachAFile) {
  int err = 0;
  HostPath("C:\\..\\ETC\\PASSWD", &err);
  EXPECT_EQ(err, 3);
  // HostPath refuses the climb with error 3, but expansion is only text work: it stops at the
  // root, drops the extra .. and reports success.
  err = -1;
  EXPECT_EQ(ExpandDosPath("C:\\..\\ETC\\PASSWD", &err), "C:\\ETC\\PASSWD");
  EXPECT_EQ(err, 0);
}

}  // namespace
