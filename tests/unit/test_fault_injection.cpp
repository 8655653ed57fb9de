// The test-only failure point of the file layer: each operation kind fails on
// its Nth call with the chosen error, counts are kept, a crash ends the process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/drives.h"
#include "dos/fault_injection.h"
#include "test_support.h"

namespace {

// Arms one fault at a time and drives real file operations on drive C:, whose files the tests also
// reach from the host side under root. Expected results come from the returned or thrown error,
// from the operation counts and from the bytes left in A.DAT. The armed fault and the counts live
// outside the fixture object, so they carry over between calls, and arming again starts them
// afresh.
class FaultInjectionTest : public DriveCTest {
 protected:
  void SetUp() override {
    DriveCTest::SetUp();
    // Forty bytes make ten 4-byte records, which the sizes expected below rely on.
    WriteHostFile(root + "/A.DAT", std::string(40, 'a'));
  }
  // A fault left armed would otherwise strike in whichever test runs next in this process.
  void TearDown() override {
    ResetFaultInjection();
    DriveCTest::TearDown();
  }
};

// The error an operation reports: its return value, or the run-time error it throws.
int Outcome(const std::function<int()>& op) {
  // Operations that return a code and those that throw both become one int, so a single table can
  // check them. Any other exception passes through and fails the test.
  try {
    return op();
  } catch (const RunTimeError& e) {
    return e.code;
  }
}

TEST_F(FaultInjectionTest, TheNthOperationOfEachKindFailsWithTheChosenError) {
  DosFile f;
  struct Case {
    FileOp op;
    std::function<int()> run;
  } cases[] = {
      {FileOp::Open, [&] { return OpenFile(f, "C:\\A.DAT", OpenMode::ReadWriteDenyNone, 4); }},
      {FileOp::Create, [&] { return CreateFile(f, "C:\\B.DAT", 4); }},
      {FileOp::Read,
       [&] {
         // The open counts as Open, not Read, so each run adds exactly one Read.
         OpenFileOrDie(f, "C:\\A.DAT", OpenMode::ReadWriteDenyNone, 4);
         char buf[4];
         ReadRecord(f, buf);
         return 0;
       }},
      {FileOp::Write,
       [&] {
         OpenFileOrDie(f, "C:\\A.DAT", OpenMode::ReadWriteDenyNone, 4);
         WriteRecord(f, "wxyz");
         return 0;
       }},
      {FileOp::Truncate,
       [&] {
         OpenFileOrDie(f, "C:\\A.DAT", OpenMode::ReadWriteDenyNone, 4);
         // Record 9 starts at byte 36 (9 * 4), so the cut leaves 36 of 40 bytes. Running it again
         // finds the same position at the end of the file.
         SeekRecord(f, 9);
         TruncateAtPosition(f);
         return 0;
       }},
      {FileOp::Delete,
       [&] {
         // Written afresh for each run, because a successful deletion takes the file away.
         WriteHostFile(root + "/C.DAT", "c");
         return DeleteDosFile("C:\\C.DAT");
       }},
      {FileOp::Search,
       [&] {
         SearchRec rec;
         return FindFirst("C:\\*.DAT", FileAttr::Archive, rec);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.op));
    ArmFileFault({c.op, 2, 5, false});
    EXPECT_EQ(Outcome(c.run), 0);
    EXPECT_EQ(Outcome(c.run), 5);  // the second one fails
    EXPECT_EQ(Outcome(c.run), 0);  // and only that one
    EXPECT_EQ(FileOpCount(c.op), 3u);
    CloseFile(f);
  }
  EXPECT_EQ(ReadHostFile(root + "/A.DAT").size(), 36u);  // the third truncation went through
}

TEST_F(FaultInjectionTest, TheFaultRemembersTheFileItStruck) {
  ArmFileFault({FileOp::Search, 2, 5, false});
  SearchRec rec;
  EXPECT_EQ(FindFirst("C:\\*.DAT", FileAttr::Archive, rec), 0);
  EXPECT_FALSE(FileFaultStruck());
  EXPECT_EQ(FindFirst("C:\\A.*", FileAttr::Archive, rec), 5);
  EXPECT_TRUE(FileFaultStruck());
  // For a search, the name kept is the pattern as it was passed.
  EXPECT_EQ(FileFaultName(), "C:\\A.*");
  ArmFileFault({FileOp::Open, 1, 2, false});
  EXPECT_FALSE(FileFaultStruck());
  EXPECT_EQ(FileFaultName(), "");
}

TEST_F(FaultInjectionTest, ShortCountsTransferNothingAndReportNoError) {
  DosFile f;
  OpenFileOrDie(f, "C:\\A.DAT", OpenMode::ReadWriteDenyNone, 4);
  char buf[8];
  // Error 0 with the last field set makes the call come back with a count of 0 instead of failing.
  ArmFileFault({FileOp::Read, 1, 0, true});
  EXPECT_EQ(BlockRead(f, buf, 2), 0u);
  ArmFileFault({FileOp::Write, 1, 0, true});
  EXPECT_EQ(BlockWrite(f, "zzzzzzzz", 2), 0u);
  EXPECT_EQ(ReadHostFile(root + "/A.DAT"), std::string(40, 'a'));
  // Call 1 can strike a second time only because arming restarts the count.
  ArmFileFault({FileOp::Write, 1, 0, true});
  // WriteRecord has no count to hand back, so the same short write surfaces as a thrown
  // WriteFault.
  EXPECT_EQ(Outcome([&] {
              WriteRecord(f, "zzzz");
              return 0;
            }),
            DosErr::WriteFault);
  CloseFile(f);
}

TEST_F(FaultInjectionTest, CountingAloneFailsNothingAndResetTurnsItOff) {
  CountFileOps();
  DosFile f;
  OpenFileOrDie(f, "C:\\A.DAT", OpenMode::ReadWriteDenyNone, 4);
  WriteRecord(f, "1234");
  WriteRecord(f, "5678");
  EXPECT_EQ(FileOpCount(FileOp::Open), 1u);
  EXPECT_EQ(FileOpCount(FileOp::Write), 2u);
  EXPECT_EQ(FileOpCount(FileOp::Read), 0u);
  ResetFaultInjection();
  WriteRecord(f, "9abc");
  EXPECT_EQ(FileOpCount(FileOp::Write), 0u);
  CloseFile(f);
}

TEST_F(FaultInjectionTest, ACrashEndsTheProcessInsteadOfTheNthWrite) {
  // The crash ends a whole process, so it is left to a child and the test runner survives to look
  // at the result.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DosFile f;
    OpenFileOrDie(f, "C:\\A.DAT", OpenMode::ReadWriteDenyNone, 4);
    ArmCrashAtWrite(2, 77);
    WriteRecord(f, "1111");
    WriteRecord(f, "2222");
    // Reached only if the crash did not happen; status 0 then fails the check for 77. _exit keeps
    // the child from running the parent's exit handlers.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 77);
  EXPECT_EQ(ReadHostFile(root + "/A.DAT"), "1111" + std::string(36, 'a'));
}

}  // namespace
