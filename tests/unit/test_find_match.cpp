// The find tool's rules: the name pattern with and without wildcards, in
// either letter case, and the words in a description or an uploader.
#include <gtest/gtest.h>

#include <string>

#include "bbsdata/records.h"
#include "tools/find_match.h"
#include "tools/name_pattern.h"

namespace {

TEST(NamePattern, Table) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"PKZ*", "PKZ204G.EXE", true},
      {"pkz*", "PKZ204G.EXE", true},
      {"PKZ*", "pkz204g.exe", true},
      {"PKZ*", "XPKZ204G.EXE", false},  // a wildcard pattern covers the whole name
      {"PKZ", "XPKZ204G.EXE", true},    // a plain one is found anywhere
      {"204g.e", "PKZ204G.EXE", true},
      {"204h", "PKZ204G.EXE", false},
      {"", "ANY.ZIP", true},
      {"*.EXE", "PKZ204G.EXE", true},
      {"*.EXE", "PKZ204G.EXE2", false},
      {"*.*", "README", false},  // the dot is an ordinary character
      {"*.*", "READ.ME", true},
      {"*", "", true},
      {"?", "", false},
      {"PKZ???G.EXE", "PKZ204G.EXE", true},
      {"PKZ??G.EXE", "PKZ204G.EXE", false},
      {"*2*4*", "PKZ204G.EXE", true},
      {"*4*2*", "PKZ204G.EXE", false},
      {"P*Z*E", "PKZ204G.EXE", true},
      {"a**b", "AXXB", true},
      {"*EXE*", "EXE", true},
      {"\x81", "\x9A", false},  // only ASCII letters fold, as DOS upper-cases
      {"ZIP", "zi", false},
      {"VERYLONGPATTERNBEYONDTWELVE*", "VERYLONGPATTERNBEYONDTWELVE.ZIP", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
    EXPECT_EQ(NamePattern(c.pattern).Matches(c.name), c.matches);
  }
}

TEST(NamePattern, ManyStarsStayQuick) {
  // A pattern that makes a naive backtracking matcher exponential.
  const std::string name(200, 'A');
  EXPECT_FALSE(NamePattern("*A*A*A*A*A*A*A*A*A*A*A*A*B").Matches(name));
}

FileHeaderRecord Header(const std::string& name, const std::string& uploader, int32_t textOffset, uint16_t textLength,
                        bool deleted = false) {
  FileHeaderRecord h;
  h.setFileName(name);
  h.setUploader(uploader);
  h.setTextOffset(textOffset);
  h.setTextLength(textLength);
  h.setEntryFlags(deleted ? FileHeaderRecord::DeletedBit | 1 : 1);
  return h;
}

TEST(FindQuery, NamesOfEntries) {
  EXPECT_TRUE(FindQuery("pkz*", "").NameMatches(Header("PKZ204G.EXE", "", 0, 0)));
  EXPECT_FALSE(FindQuery("pkz*", "").NameMatches(Header("PKZ204G.EXE", "", 0, 0, true)))
      << "deleted entries are never found";
  EXPECT_FALSE(FindQuery("", "").NameMatches(Header("PKZ204G.EXE", "", 0, 0, true)));
  // A length byte beyond the field's capacity is held to 12 characters.
  FileHeaderRecord h = Header("ABCDEFGHIJKL", "", 0, 0);
  h.SetByte(7, 200);
  EXPECT_EQ(StoredFileName(h), "ABCDEFGHIJKL");
  EXPECT_FALSE(FindQuery("*M*", "").NameMatches(h)) << "the name ends at its field";
}

TEST(FindQuery, WordsInDescriptionOrUploader) {
  // Two descriptions in one text file; the second has a 0 byte that ends it early.
  using namespace std::string_literals;
  const std::string text = "Archiver for DOS\rby PKWARE"s + "Game of life\0hidden words"s + "tail"s;
  const int32_t second = 26;
  const struct {
    const char* words;
    int32_t offset;
    uint16_t length;
    const char* uploader;
    bool matches;
  } cases[] = {
      {"archiver", 0, 26, "Sysop", true},
      {"ARCHIVER pkware", 0, 26, "Sysop", true},  // words on two lines
      {"archiver sysop", 0, 26, "Sysop", true},   // one in the text, one in the uploader
      {"archiver game", 0, 26, "Sysop", false},   // every word must appear
      {"  dos   for  ", 0, 26, "", true},         // blanks only separate
      {"pkware", 0, 20, "", false},               // the text ends at its length
      {"hidden", second, 25, "", false},          // and at a 0 byte
      {"life", second, 25, "", true},
      {"tail", second, 300, "", false},              // past the 0 byte
      {"tail", second + 13, 60000, "", true},        // a length past the file's end stops there
      {"archiver", 5000, 10, "Archiver Bob", true},  // an offset outside: the uploader still counts
      {"archiver", -1, 10, "", false},
      {"", 0, 0, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    FindQuery q("", c.words);
    EXPECT_EQ(q.NeedsText(), std::string(c.words).find_first_not_of(' ') != std::string::npos);
    EXPECT_EQ(q.TextMatches(Header("A.ZIP", c.uploader, c.offset, c.length), text), c.matches);
  }
}

}  // namespace
