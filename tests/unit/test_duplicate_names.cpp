// Duplicates by name: which entries form groups, in which order they come,
// and that names sharing a hash are told apart by their letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bbsdata/records.h"
#include "tools/duplicate_names.h"

namespace {

struct Entry {
  uint16_t area;
  std::string name;
  bool deleted = false;
};

// One line per entry of a group: "area:index:NAME g<group> <size>x" and "*" on a group's first.
std::vector<std::string> Groups(const std::vector<Entry>& base, NameDuplicates::NameHash hash = nullptr) {
  NameDuplicates d(hash);
  std::map<uint16_t, uint32_t> next;
  for (const Entry& e : base) {
    FileHeaderRecord h;
    h.setFileName(e.name);
    h.setEntryFlags(e.deleted ? FileHeaderRecord::DeletedBit : 0);
    h.setFileSize(int32_t(e.name.size()));
    d.Add(h, e.area, next[e.area]++);
  }
  d.Finish();
  std::vector<std::string> lines;
  size_t groups = 0;
  d.ForEach([&](const FoundFile& f, uint32_t group, uint32_t size, bool first) {
    if (first) ++groups;
    lines.push_back(std::to_string(f.area) + ":" + std::to_string(f.index) + ":" + std::string(f.Name()) + " g" +
                    std::to_string(group) + " " + std::to_string(size) + "x" + (first ? "*" : ""));
  });
  EXPECT_EQ(d.GroupCount(), groups);
  EXPECT_EQ(d.FileCount(), lines.size());
  return lines;
}

TEST(NameDuplicates, GroupsInFileBaseOrder) {
  const std::vector<Entry> base = {
      {1, "PKZ204G.EXE"},
      {1, "README.TXT"},
      {1, "pkz204g.exe"},  // twice in one area
      {2, "ARJ241.EXE"},
      {2, "Readme.Txt"},
      {3, "ARJ241.EXE", true},  // deleted: not a second place
      {3, "UNIQUE.ZIP"},
      {3, "PKZ204G.EXE"},
      {4, ""},
      {4, ""},  // nameless entries are no files
      {4, "README.TX"},
  };
  const std::vector<std::string> expected = {
      "1:0:PKZ204G.EXE g1 3x*", "1:2:pkz204g.exe g1 3x", "3:2:PKZ204G.EXE g1 3x",
      "1:1:README.TXT g2 2x*",  "2:1:Readme.Txt g2 2x",
  };
  EXPECT_EQ(Groups(base), expected);
  // The same when every name has the same hash: the names decide.
  EXPECT_EQ(Groups(base, [](std::string_view) { return 7u; }), expected);
}

// Against the plain way of doing it, on many entries with few distinct names.
TEST(NameDuplicates, AgreesWithAPlainMap) {
  std::mt19937 rng(5);
  std::vector<Entry> base;
  const char letters[] = "aAbB.";
  for (int i = 0; i < 20000; ++i) {
    std::string name;
    const int length = int(rng() % 6);
    for (int k = 0; k < length; ++k) name.push_back(letters[rng() % 5]);
    base.push_back({uint16_t(1 + rng() % 50), name, rng() % 10 == 0});
  }
  std::stable_sort(base.begin(), base.end(), [](const Entry& a, const Entry& b) { return a.area < b.area; });
  // Reference: upper-cased name -> the entries' lines, groups by first appearance.
  std::map<std::string, std::vector<std::string>> byName;
  std::vector<std::string> order;
  std::map<uint16_t, uint32_t> next;
  for (const Entry& e : base) {
    const uint32_t index = next[e.area]++;
    if (e.deleted || e.name.empty()) continue;
    std::string upper = e.name;
    for (char& c : upper) c = char(std::toupper(uint8_t(c)));
    if (byName[upper].empty()) order.push_back(upper);
    byName[upper].push_back(std::to_string(e.area) + ":" + std::to_string(index) + ":" + e.name);
  }
  std::vector<std::string> expected;
  uint32_t group = 0;
  for (const std::string& name : order) {
    const auto& lines = byName[name];
    if (lines.size() < 2) continue;
    ++group;
    for (size_t i = 0; i < lines.size(); ++i)
      expected.push_back(lines[i] + " g" + std::to_string(group) + " " + std::to_string(lines.size()) + "x" +
                         (i == 0 ? "*" : ""));
  }
  ASSERT_GT(group, 10u);
  EXPECT_EQ(Groups(base), expected);
  EXPECT_EQ(Groups(base, [](std::string_view n) { return uint32_t(n.size() % 2); }), expected);
}

TEST(NameDuplicates, KeepsWhatTheListShows) {
  NameDuplicates d;
  FileHeaderRecord h;
  h.setFileName("A.ZIP");
  h.setFileSize(123456);
  h.setFileDate(0x1234);
  h.setPathNumber(17);
  d.Add(h, 12, 40);
  d.Add(h, 2000, 70000);
  d.Finish();
  std::vector<FoundFile> seen;
  d.ForEach([&](const FoundFile& f, uint32_t, uint32_t, bool) { seen.push_back(f); });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].area, 2000);
  EXPECT_EQ(seen[1].index, 70000u);
  EXPECT_EQ(seen[1].size, 123456);
  EXPECT_EQ(seen[1].date, 0x1234);
  EXPECT_EQ(seen[1].pathNumber, 17);
}

}  // namespace
