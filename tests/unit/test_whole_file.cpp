// Whole-file copy and delete of per-area files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "bbsdata/whole_file.h"
#include "dos/dos_error.h"
#include "dos/drives.h"
#include "test_support.h"

namespace {

class WholeFileTest : public DriveCTest {
 protected:
  void SetUp() override {
    DriveCTest::SetUp();
    MakeHostDirs(Host("AREA1"));
  }
  bool HostExists(const std::string& rel) const { return std::filesystem::exists(Host(rel)); }
};

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + i / 2048) & 0xFF);
  return s;
}

// The run-time error number a call ends the program with, 0 when none.
int RunTimeCode(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunTimeError& e) {
    return e.code;
  }
  return 0;
}

TEST_F(WholeFileTest, CopyGivesTheSourceBytes) {
  struct Case {
    const char* what;
    bool sourceExists;
    size_t size;
  } cases[] = {
      {"missing source", false, 0},
      {"empty source", true, 0},
      {"one short block", true, 904},
      {"exactly one block", true, 2048},
      {"two blocks and a short one", true, 2 * 2048 + 904},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveTree(Host("AREA1/FLH00007.BBS"));
    if (c.sourceExists) WriteHostFile(Host("AREA1/FLH00007.BBS"), Pattern(c.size));
    WriteHostFile(Host("AREA1/FLH00009.BBS"), "old content of the target");
    EXPECT_EQ(RunTimeCode([] { CopyWholeFile("C:\\AREA1\\FLH00007.BBS", "C:\\AREA1\\FLH00009.BBS"); }), 0);
    EXPECT_EQ(ReadHostFile(Host("AREA1/FLH00009.BBS")), Pattern(c.size));
  }
}

TEST_F(WholeFileTest, CopyCreatesAMissingTarget) {
  WriteHostFile(Host("AREA1/FLT00007.BBS"), Pattern(5000));
  CopyWholeFile("C:\\AREA1\\FLT00007.BBS", "C:\\AREA1\\FLT00008.BBS");
  EXPECT_EQ(ReadHostFile(Host("AREA1/FLT00008.BBS")), Pattern(5000));
  EXPECT_EQ(ReadHostFile(Host("AREA1/FLT00007.BBS")), Pattern(5000));
}

// A shortened existence test would miss a long name, give an empty target,
// and the area move would then delete the only copy.
TEST_F(WholeFileTest, CopyFindsASourceWithALongName) {
  const std::string dir(70, 'D');
  MakeHostDirs(Host(dir));
  WriteHostFile(Host(dir + "/FLH00101.BBS"), Pattern(3000));
  const std::string source = "C:\\" + dir + "\\FLH00101.BBS";
  ASSERT_GT(source.size(), 79u);
  CopyWholeFile(source, "C:\\AREA1\\FLH00102.BBS");
  EXPECT_EQ(ReadHostFile(Host("AREA1/FLH00102.BBS")), Pattern(3000));
}

// Copying a file onto itself must not empty it.
TEST_F(WholeFileTest, CopyOntoItselfKeepsTheFile) {
  WriteHostFile(Host("AREA1/FLH00007.BBS"), Pattern(3000));
  CopyWholeFile("C:\\AREA1\\FLH00007.BBS", "c:\\area1\\flh00007.bbs");
  EXPECT_EQ(ReadHostFile(Host("AREA1/FLH00007.BBS")), Pattern(3000));
}

TEST_F(WholeFileTest, CopyOfAnUnreadableSourceIsARunTimeError) {
  MakeHostDirs(Host("AREA1/FLH00007.BBS"));  // a directory where the file should be
  EXPECT_EQ(RunTimeCode([] { CopyWholeFile("C:\\AREA1\\FLH00007.BBS", "C:\\AREA1\\FLH00008.BBS"); }),
            DosErr::AccessDenied);
}

TEST_F(WholeFileTest, CopyIntoAMissingDirectoryIsARunTimeError) {
  WriteHostFile(Host("AREA1/FLH00007.BBS"), "x");
  EXPECT_EQ(RunTimeCode([] { CopyWholeFile("C:\\AREA1\\FLH00007.BBS", "C:\\AREA9\\FLH00807.BBS"); }),
            DosErr::PathNotFound);
}

// A full disk is run-time error 101, so a move never deletes the source of a
// cut copy. The file size limit stands in for the full disk, in a child so
// nothing else feels it.
TEST_F(WholeFileTest, CopyOnAFullDiskIsWriteError101) {
  WriteHostFile(Host("AREA1/FLT00007.BBS"), Pattern(5000));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 3000;
    setrlimit(RLIMIT_FSIZE, &limit);
    const int code = RunTimeCode([] { CopyWholeFile("C:\\AREA1\\FLT00007.BBS", "C:\\AREA1\\FLT00008.BBS"); });
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), DosErr::WriteFault);
  EXPECT_EQ(ReadHostFile(Host("AREA1/FLT00008.BBS")), Pattern(5000).substr(0, 3000));
}

TEST_F(WholeFileTest, DeleteWithoutMatchDoesNothing) {
  WriteHostFile(Host("AREA1/FLT00007.BBS"), "text");
  EXPECT_EQ(RunTimeCode([] { DeleteMatchingFiles("C:\\AREA1\\FLH00007.BBS"); }), 0);
  EXPECT_EQ(RunTimeCode([] { DeleteMatchingFiles("C:\\AREA4\\FLH00307.BBS"); }), 0);
  EXPECT_TRUE(HostExists("AREA1/FLT00007.BBS"));
}

TEST_F(WholeFileTest, DeleteRemovesOnlyMatchingOrdinaryFiles) {
  WriteHostFile(Host("AREA1/FLH00007.BBS"), "h");
  WriteHostFile(Host("AREA1/FLT00007.BBS"), "t");
  WriteHostFile(Host("AREA1/FLH00008.BBS"), "h");
  MakeHostDirs(Host("AREA1/FLH00009.BBS"));
  DeleteMatchingFiles("c:\\area1\\flh00007.bbs");
  EXPECT_FALSE(HostExists("AREA1/FLH00007.BBS"));
  EXPECT_TRUE(HostExists("AREA1/FLT00007.BBS"));
  EXPECT_TRUE(HostExists("AREA1/FLH00008.BBS"));

  DeleteMatchingFiles("C:\\AREA1\\FLH*.BBS");
  EXPECT_FALSE(HostExists("AREA1/FLH00008.BBS"));
  EXPECT_TRUE(HostExists("AREA1/FLH00009.BBS"));  // directories are never deleted
  EXPECT_TRUE(HostExists("AREA1/FLT00007.BBS"));
}

// Read-only means the owner's write bit is clear, also for root.
TEST_F(WholeFileTest, DeleteOfAReadOnlyFileIsRunTimeError5) {
  WriteHostFile(Host("AREA1/FLH00007.BBS"), "h");
  ASSERT_EQ(chmod(Host("AREA1/FLH00007.BBS").c_str(), 0444), 0);
  EXPECT_EQ(RunTimeCode([] { DeleteMatchingFiles("C:\\AREA1\\FLH00007.BBS"); }), DosErr::AccessDenied);
  EXPECT_TRUE(HostExists("AREA1/FLH00007.BBS"));
  chmod(Host("AREA1/FLH00007.BBS").c_str(), 0644);
}

}  // namespace
