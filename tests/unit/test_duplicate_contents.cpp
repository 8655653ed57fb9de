// Duplicates by content on real files: equal bytes under other names, equal
// sizes with other bytes in the first, a middle or the last block, hard links
// and symbolic links, empty and missing files, files that change while they
// are compared, more files of one size than are opened at once, and the
// caller's stop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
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
  lateDiff[90 * 1024] ^= 1;  // past the first 64 KB: only the whole-file hash tells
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
  ContentGroups g = EqualContents(
      4, name, [&](const ContentProgress& p) { return p.step == ContentProgress::Looking || p.done < 3; });
  EXPECT_TRUE(g.stopped);
  EXPECT_EQ(g.groups.size(), 1u);
  // Stopped while the names are looked at: nothing.
  g = EqualContents(4, name, [&](const ContentProgress& p) { return p.done < 2; });
  EXPECT_TRUE(g.stopped);
  EXPECT_TRUE(g.groups.empty());
}

// A file that can no longer be opened when it is compared is left out; the
// others are still held against each other, and one left alone is no group.
TEST_F(DuplicateContents, AFileGoneBeforeTheComparisonIsLeftOut) {
  const std::string same = Bytes(500, 6);
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) WriteHostFile(Host(name), same);
  auto name = [](uint32_t i) { return std::string("C:\\") + char('A' + i) + ".ZIP"; };
  const struct {
    uint32_t files;
    std::vector<std::vector<uint32_t>> groups;
  } cases[] = {{3, {{1, 2}}}, {2, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files);
    // The first open is A's, as the files are opened to be read side by side.
    ArmFileFault({FileOp::Open, 1, 5, false});
    const ContentGroups g = EqualContents(c.files, name, [](const ContentProgress&) { return true; });
    ResetFaultInjection();
    EXPECT_EQ(g.groups, c.groups);
  }
}

// Names C:\F0.BIN, C:\F1.BIN, ... for n files of the given contents.
class Numbered {
 public:
  Numbered(const std::string& root, const std::vector<std::string>& contents) : root_(root) {
    for (size_t i = 0; i < contents.size(); ++i) WriteHostFile(Host(uint32_t(i)), contents[i]);
  }
  std::string Host(uint32_t i) const { return root_ + "/F" + std::to_string(i) + ".BIN"; }
  static std::string Dos(uint32_t i) { return "C:\\F" + std::to_string(i) + ".BIN"; }

 private:
  std::string root_;
};

std::string Flipped(std::string s, size_t at) {
  s[at] ^= 1;
  return s;
}

TEST_F(DuplicateContents, ClassesPartAtTheFirstAMiddleOrTheLastBlock) {
  const std::string base = Bytes(3 * 256 * 1024 + 100, 7);
  const std::string first = Flipped(base, 0), middle = Flipped(base, 400 * 1024), last = Flipped(base, base.size() - 1);
  const Numbered files(root, {base, first, middle, last, base, middle, last, base, Bytes(10, 8), Bytes(10, 8)});
  const ContentGroups g = EqualContents(10, Numbered::Dos, [](const ContentProgress&) { return true; });
  EXPECT_EQ(g.groups, (std::vector<std::vector<uint32_t>>{{0, 4, 7}, {2, 5}, {3, 6}, {8, 9}}));
}

// Files that shrink, grow, vanish or are replaced after they were looked at,
// or while they are read, are left out; the rest still pair up.
TEST_F(DuplicateContents, FilesThatChangeAreLeftOut) {
  const std::string big = Bytes(2 * 1024 * 1024, 9);
  const struct {
    const char* what;
    bool whileReading;  // else between the look at the names and the reading
    std::function<void(const Numbered&)> change;
  } cases[] = {
      {"one shrinks while read", true, [](const Numbered& n) { truncate(n.Host(1).c_str(), 1000); }},
      {"one grows while read", true, [&](const Numbered& n) { WriteHostFile(n.Host(1), big + "more"); }},
      {"one vanishes before it is read", false, [](const Numbered& n) { unlink(n.Host(1).c_str()); }},
      // Made beside it and renamed over it: the new file cannot take the old
      // one's inode number, as a file system may give a freed one again at once.
      {"one is another file when read", false,
       [&](const Numbered& n) {
         WriteHostFile(n.Host(1) + ".new", big);
         rename((n.Host(1) + ".new").c_str(), n.Host(1).c_str());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Numbered files(root, {big, big, big});
    bool changed = false;
    const ContentGroups g = EqualContents(3, Numbered::Dos, [&](const ContentProgress& p) {
      const bool now = c.whileReading ? p.step == ContentProgress::Reading && p.done == 3
                                      : p.step == ContentProgress::Looking && p.done == 2;
      if (now && !changed) c.change(files);
      changed = changed || now;
      return true;
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(g.groups, (std::vector<std::vector<uint32_t>>{{0, 2}}));
  }
}

// More files of one size than are opened at once: parted by their first
// block, then by the whole, and still only equal bytes grouped.
TEST_F(DuplicateContents, MoreFilesOfOneSizeThanAreOpenAtOnce) {
  const std::string a = Bytes(100 * 1024, 10), b = Bytes(100 * 1024, 11);
  std::vector<std::string> contents;
  for (int i = 0; i < 70; ++i) contents.push_back(a);                          // 0-69: one class too large to open
  contents.push_back(Flipped(a, a.size() - 1));                                // 70: differs at the end only
  for (int i = 0; i < 40; ++i) contents.push_back(i % 2 ? b : Flipped(b, 0));  // 71-110: two classes of 20
  const Numbered files(root, contents);
  const ContentGroups g =
      EqualContents(uint32_t(contents.size()), Numbered::Dos, [](const ContentProgress&) { return true; });
  std::vector<uint32_t> as(70), odd, even;
  std::iota(as.begin(), as.end(), 0u);
  for (uint32_t i = 71; i <= 110; ++i) ((i - 71) % 2 ? odd : even).push_back(i);
  EXPECT_EQ(g.groups, (std::vector<std::vector<uint32_t>>{as, even, odd}));
}

}  // namespace
