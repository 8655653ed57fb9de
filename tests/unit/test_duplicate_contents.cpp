// Duplicates by content on real files: equal bytes under other names, equal
// sizes with other bytes before and after the first 64 KB, hard links and
// symbolic links, empty and missing files, and the caller's stop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dos/drives.h"
#include "dos/fault_injection.h"
#include "test_support.h"
#include "tools/duplicate_contents.h"

namespace {

class DuplicateContents : public DriveCTest {};

std::string Bytes(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s[i] = char(seed >> 24);
  }
  return s;
}

TEST_F(DuplicateContents, EqualBytesOnlyAndEachFileOnce) {
  const std::string big = Bytes(100 * 1024, 1), small = Bytes(300, 2);
  std::string lateDiff = big, earlyDiff = big;
  lateDiff[90 * 1024] ^= 1;   // past the first 64 KB: only the whole-file hash tells
  earlyDiff[10] ^= 1;
  WriteHostFile(Host("A.ZIP"), big);
  WriteHostFile(Host("B.ZIP"), big);
  WriteHostFile(Host("C.ZIP"), lateDiff);
  WriteHostFile(Host("D.ZIP"), earlyDiff);
  ASSERT_EQ(link(Host("A.ZIP").c_str(), Host("E.ZIP").c_str()), 0);
  ASSERT_EQ(symlink(Host("B.ZIP").c_str(), Host("F.ZIP").c_str()), 0);
  WriteHostFile(Host("G.ZIP"), "");
  WriteHostFile(Host("H.ZIP"), "");
  WriteHostFile(Host("I.ZIP"), small);
  WriteHostFile(Host("J.ZIP"), small);
  WriteHostFile(Host("K.ZIP"), Bytes(300, 3));  // the size of I and J, other bytes
  MakeHostDirs(Host("SUB"));
  // E (a hard link of A) comes before A; B is listed twice (two path records, one directory).
  const std::vector<std::string> c = {"E.ZIP", "A.ZIP", "B.ZIP",       "C.ZIP", "D.ZIP", "F.ZIP", "G.ZIP",
                                      "H.ZIP", "I.ZIP", "MISSING.ZIP", "SUB",   "j.zip", "K.ZIP", "b.zip"};
  auto name = [&](uint32_t i) { return "C:\\" + c[i]; };
  ContentProgress last;
  int calls = 0;
  ContentGroups g = EqualContents(uint32_t(c.size()), name, [&](const ContentProgress& p) {
    last = p;
    ++calls;
    return true;
  });
  EXPECT_FALSE(g.stopped);
  const std::vector<std::vector<uint32_t>> expected = {{0, 2}, {8, 11}};  // E (for A) with B; I with J
  EXPECT_EQ(g.groups, expected);
  EXPECT_GT(calls, 14);
  EXPECT_EQ(last.step, ContentProgress::Reading);
  EXPECT_EQ(last.total, 7u) << "A, B, C, D of one size and I, J, K of another";
  EXPECT_EQ(last.done, 7u);
}

TEST_F(DuplicateContents, StopKeepsWhatWasConfirmed) {
  const std::string one = Bytes(1000, 4), two = Bytes(2000, 5);
  for (const char* name : {"A.ZIP", "B.ZIP"}) WriteHostFile(Host(name), one);
  for (const char* name : {"C.ZIP", "D.ZIP"}) WriteHostFile(Host(name), two);
  auto name = [](uint32_t i) { return std::string("C:\\") + char('A' + i) + ".ZIP"; };
  // Stopped while the second pair is read: the first pair stands.
  ContentGroups g =
      EqualContents(4, name, [&](const ContentProgress& p) { return p.step == ContentProgress::Looking || p.done < 3; });
  EXPECT_TRUE(g.stopped);
  EXPECT_EQ(g.groups.size(), 1u);
  // Stopped while the names are looked at: nothing.
  g = EqualContents(4, name, [&](const ContentProgress& p) { return p.done < 2; });
  EXPECT_TRUE(g.stopped);
  EXPECT_TRUE(g.groups.empty());
}

// A file that can no longer be opened when it is compared is left out; the
// others are still held against each other.
TEST_F(DuplicateContents, AFileGoneBeforeTheComparisonIsLeftOut) {
  const std::string same = Bytes(500, 6);
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) WriteHostFile(Host(name), same);
  auto name = [](uint32_t i) { return std::string("C:\\") + char('A' + i) + ".ZIP"; };
  // Three opens hash the three files; the fourth opens A for its first comparison.
  ArmFileFault({FileOp::Open, 4, 5, false});
  const ContentGroups g = EqualContents(3, name, [](const ContentProgress&) { return true; });
  ResetFaultInjection();
  EXPECT_EQ(g.groups, (std::vector<std::vector<uint32_t>>{{1, 2}}));
}

}  // namespace
