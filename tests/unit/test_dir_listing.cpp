// Whole-directory listings: kinds without a stat each, the DOS lookup that
// ignores letter case, sizes of files and followed links, and the errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dos/dir_listing.h"
#include "dos/dos_error.h"
#include "dos/drives.h"
#include "dos/fault_injection.h"
#include "test_support.h"

namespace {

class DirListingTest : public DriveCTest {
 protected:
  void SetUp() override {
    DriveCTest::SetUp();
    MakeHostDirs(root + "/FILES/SUB");
    WriteHostFile(root + "/FILES/Alpha.zip", "a");
    WriteHostFile(root + "/FILES/ALPHA.ZIP", "aa");
    WriteHostFile(root + "/FILES/beta.TXT", "12345");
    ASSERT_EQ(symlink("beta.TXT", (root + "/FILES/LINK.TXT").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (root + "/FILES/DANGLING").c_str()), 0);
    ASSERT_EQ(mkfifo((root + "/FILES/PIPE").c_str(), 0644), 0);
  }
  void TearDown() override {
    ResetFaultInjection();
    DriveCTest::TearDown();
  }
};

TEST_F(DirListingTest, FindsNamesAsDosDidAndTellsKindsAndSizes) {
  DirectoryListing listing;
  ASSERT_EQ(listing.Read("c:\\files\\"), 0);
  EXPECT_EQ(listing.Count(), 7u);
  struct Case {
    const char* asked;
    const char* found;  // nullptr: none
    ListedKind kind;
    bool regular;
    uint64_t size;
  } cases[] = {
      {"Alpha.zip", "Alpha.zip", ListedKind::File, true, 1},  // the exact spelling first
      {"ALPHA.ZIP", "ALPHA.ZIP", ListedKind::File, true, 2},
      {"alpha.ZIP", "ALPHA.ZIP", ListedKind::File, true, 2},  // else the byte-wise smallest
      {"BETA.txt", "beta.TXT", ListedKind::File, true, 5},
      {"link.txt", "LINK.TXT", ListedKind::Link, true, 5},  // a link is followed for its size
      {"DANGLING", "DANGLING", ListedKind::Link, false, 0},
      {"sub", "SUB", ListedKind::Directory, false, 0},
      {"PIPE", "PIPE", ListedKind::Other, false, 0},
      {"GAMMA.ZIP", nullptr, ListedKind::File, false, 0},
      {"ALPHA.ZI", nullptr, ListedKind::File, false, 0},
  };
  for (const Case& c : cases) {
    const int64_t i = listing.Find(c.asked);
    if (!c.found) {
      EXPECT_EQ(i, -1) << c.asked;
      continue;
    }
    ASSERT_GE(i, 0) << c.asked;
    EXPECT_EQ(listing.Name(size_t(i)), c.found);
    EXPECT_EQ(listing.Kind(size_t(i)), c.kind) << c.asked;
    uint64_t size = 99;
    EXPECT_EQ(listing.RegularFileSize(size_t(i), size), c.regular) << c.asked;
    if (c.regular) {
      EXPECT_EQ(size, c.size) << c.asked;
    }
  }
  // Without its handle the listing finds the directory again for a size.
  listing.ReleaseHandle();
  uint64_t size = 0;
  EXPECT_TRUE(listing.RegularFileSize(size_t(listing.Find("BETA.TXT")), size));
  EXPECT_EQ(size, 5u);
}

TEST_F(DirListingTest, DirectoriesThatCannotBeReadGiveDosErrors) {
  struct Case {
    const char* path;
    int error;
  } cases[] = {
      {"C:\\FILES\\", 0},           {"C:\\files", 0},   {"C:\\NOWHERE\\", 3},
      {"C:\\FILES\\BETA.TXT\\", 3}, {"Q:\\FILES\\", 3}, {"C:\\..\\FILES\\", 3},
  };
  for (const Case& c : cases) {
    DirectoryListing listing;
    EXPECT_EQ(listing.Read(c.path), c.error) << c.path;
    if (c.error) {
      EXPECT_EQ(listing.Count(), 0u) << c.path;
    }
  }
  // A directory the system will not let be read (a test cannot make one as root).
  ArmFileFault({FileOp::Search, 1, DosErr::AccessDenied});
  DirectoryListing listing;
  EXPECT_EQ(listing.Read("C:\\FILES\\"), DosErr::AccessDenied);
  DirectoryIdentity a, b;
  EXPECT_EQ(IdentifyDirectory("C:\\FILES\\", a), 0);
  EXPECT_EQ(IdentifyDirectory("c:\\Files\\SUB\\..", b), 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(IdentifyDirectory("C:\\FILES\\BETA.TXT", b), 3);
}

}  // namespace
