// Revisions of a window of a file, made in its mapped pages: each only while
// its bytes hold what was read, only the bytes that differ, and a file cut
// under the mapping survived (the rest go the other way, nothing past the
// new end is written, the program does not die of it).
#include <gtest/gtest.h>
#include <unistd.h>
#include <fcntl.h>

#include <string>
#include <vector>

#include "dos/host_io.h"
#include "test_support.h"

namespace {

class ReviseWindowTest : public ::testing::Test {
 protected:
  std::string dir, path;
  int fd = -1;
  void SetUp() override {
    dir = MakeTempDir();
    path = dir + "/LIST.BBS";
  }
  void TearDown() override {
    if (fd >= 0) close(fd);
    RemoveTree(dir);
  }
  void Write(const std::string& bytes) {
    WriteHostFile(path, bytes);
    if (fd >= 0) close(fd);
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
  }
};

std::string Records(size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s += std::string(128, char('a' + i % 26));
  return s;
}

TEST_F(ReviseWindowTest, EachRevisionOnlyWhileItsBytesHoldWhatWasRead) {
  // Records spread over several pages; one of them since changed by a node,
  // one holding the new bytes already.
  std::string bytes = Records(100);
  bytes.replace(40 * 128 + 20, 2, "NN");
  bytes.replace(70 * 128 + 20, 2, "XY");
  Write(bytes);
  struct Case {
    size_t record;
    std::string old, now;
    Revision made;
  } cases[] = {
      {3, "dd", "XY", Revision::Written},       {40, "oo", "XY", Revision::Changed},
      {41, "pp", "pQ", Revision::Written},      {70, "ss", "XY", Revision::AlreadyThere},
      {99, "vv", "vv", Revision::AlreadyThere},
  };
  std::vector<WindowRevision> revisions;
  for (const Case& c : cases)
    revisions.push_back({c.record * 128 + 20, c.old.data(), c.now.data(), 2, Revision::Failed});
  ASSERT_TRUE(ReviseWindow(fd, revisions.front().offset, revisions.back().offset + 2, revisions.data(),
                           revisions.size(), nullptr));
  std::string expected = bytes;
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(revisions[i].made, cases[i].made) << cases[i].record;
    if (cases[i].made == Revision::Written) expected.replace(cases[i].record * 128 + 20, 2, cases[i].now);
  }
  EXPECT_EQ(ReadHostFile(path), expected);
}

// The hook before each revision cuts the file under the mapping: the
// revisions past the new end are found changed, the others are made.
std::string cutPath;
int calls = 0;
void CutAtTheFifth() {
  if (++calls == 5) truncate(cutPath.c_str(), 128 * 60);
}

TEST_F(ReviseWindowTest, AFileCutUnderTheMappingIsSurvived) {
  Write(Records(200));  // 25,600 bytes: several pages
  cutPath = path;
  calls = 0;
  std::vector<std::string> olds;
  const std::string now = "ZZ";
  std::vector<WindowRevision> revisions;
  for (size_t r = 0; r < 200; r += 10) olds.push_back(std::string(2, char('a' + r % 26)));
  for (size_t k = 0; k < olds.size(); ++k)
    revisions.push_back({k * 10 * 128, olds[k].data(), now.data(), 2, Revision::Failed});
  ASSERT_TRUE(ReviseWindow(fd, 0, revisions.back().offset + 2, revisions.data(), revisions.size(), CutAtTheFifth));
  const std::string bytes = ReadHostFile(path);
  ASSERT_EQ(bytes.size(), 128u * 60);
  for (size_t k = 0; k < revisions.size(); ++k) {
    const bool inside = revisions[k].offset < 128 * 60;
    EXPECT_EQ(revisions[k].made, inside ? Revision::Written : Revision::Changed) << k;
    if (inside) {
      EXPECT_EQ(bytes.substr(size_t(revisions[k].offset), 2), "ZZ") << k;
    }
  }
}

}  // namespace
