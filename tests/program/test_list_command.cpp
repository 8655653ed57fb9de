// `vardo list` on a file base made for it: headings with the areas' numbers
// and names, deleted entries and free areas left out, descriptions over
// their lines without colour codes, the offline mark, a missing list as its
// heading alone, an unreadable one named with exit status 2; the HTML page
// read back by Python's HTML parser, with markup and control bytes from
// names and descriptions arriving as text; --area and its wrong numbers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bbsdata/records.h"
#include "file_base_snapshot.h"
#include "sample_writer.h"
#include "startup/list_command.h"
#include "test_support.h"

namespace {

struct Entry {
  std::string name;
  std::string description;
  int32_t size;
  uint8_t flags = 0;
};

constexpr uint8_t Deleted = FileHeaderRecord::DeletedBit, Offline = 0x04;
constexpr uint16_t March7th1995 = (15 << 9) | (2 << 5) | 6;
const std::string HostileName = "<a&\"'>\x1B.\x81Z";
const std::string HostileText = "</td></tr><script>alert(1)</script>|0A&amp; \"q\" 'a'\r\n\x07 \xB3 \x1B[2J";

class ListCommandTest : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    dir = MakeTempDir();
    SampleOptions o;
    o.fileAreas = 4;
    o.filesPerArea = 2;
    WriteSampleInstallation(dir, o);
    // Area 1 with the entries below, 2 free, 3 without a list, 4 as it is.
    std::string areas(4 * FileAreaRecord::size, '\0');
    const char* names[] = {"Tools & <Utilities>", "", "Empty shelf", "Games"};
    for (int a = 0; a < 4; ++a) {
      FileAreaRecord r;
      r.setAreaName(names[a]);
      areas.replace(size_t(a) * FileAreaRecord::size, FileAreaRecord::size, reinterpret_cast<const char*>(r.data()),
                    FileAreaRecord::size);
    }
    WriteHostFile(dir + "/FILES.EZY", areas);
    const std::vector<Entry> entries = {
        {"PKZ204G.EXE", "PKZIP archiver\r\nFast and |0Esmall\r\n", 202574},
        {"GONE.ZIP", "Deleted", 10, Deleted},
        {"ARJ241.EXE", "ARJ archiver", 1234, Offline},
        {HostileName, HostileText, 5},
        {"NODESC.TXT", "", 1234567890},
    };
    std::string headers, texts;
    for (const Entry& e : entries) {
      FileHeaderRecord h;
      h.setFileName(e.name);
      h.setEntryFlags(e.flags);
      h.setTextOffset(int32_t(texts.size()));
      h.setTextLength(uint16_t(e.description.size()));
      h.setFileSize(e.size);
      h.setFileDate(March7th1995);
      h.setPathNumber(1);
      texts += e.description;
      headers.append(reinterpret_cast<const char*>(h.data()), FileHeaderRecord::size);
    }
    WriteHostFile(dir + "/" + HeaderFileOf(1), headers);
    WriteHostFile(dir + "/" + TextFileOf(1), texts);
    RemoveTree(dir + "/" + HeaderFileOf(3));
    RemoveTree(dir + "/" + TextFileOf(3));
  }
  void TearDown() override { RemoveTree(dir); }
};

TEST_F(ListCommandTest, EveryAreaUnderItsHeadingWithItsEntriesDescriptionsAndOfflineMarks) {
  const CommandOutcome list = RunCommandOn(dir, RunListCommand, {});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.err, "");
  const std::string games = list.out.substr(list.out.find("Area 4: Games\n"));
  EXPECT_EQ(list.out.substr(0, list.out.size() - games.size()),
            "Area 1: Tools & <Utilities>\n"
            "PKZ204G.EXE       202.574 7.3.1995   PKZIP archiver\n"
            "                                     Fast and small\n"
            "ARJ241.EXE          1.234 7.3.1995   (offline) ARJ archiver\n"
            "<a&\"'>←.üZ              5 7.3.1995   </td></tr><script>alert(1)</script>&amp; \"q\" 'a'\n"
            "                                     • │ ←[2J\n"
            "NODESC.TXT   1.234.567.890 7.3.1995\n"
            "\n"
            "Area 3: Empty shelf\n"
            "\n");
  // The sample's own area, with its entries as they are.
  EXPECT_GT(games.size(), std::string("Area 4: Games\n").size());

  const CommandOutcome one = RunCommandOn(dir, RunListCommand, {"--area", "3"});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.out, "Area 3: Empty shelf\n");
  for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
           {"--area", "5"}, {"--area", "0"}, {"--area", "x"}, {"--area", "2x"}, {"--area"}, {"--areas"}}) {
    const CommandOutcome refused = RunCommandOn(dir, RunListCommand, wrong);
    EXPECT_EQ(refused.status, 2) << wrong.back();
    EXPECT_EQ(refused.out, "") << wrong.back();
    EXPECT_NE(refused.err, "") << wrong.back();
  }
}

TEST_F(ListCommandTest, AListThatCannotBeReadIsNamedAndTheOthersAreListed) {
  // A directory where the header file should be: opening it fails at once.
  RemoveTree(dir + "/" + HeaderFileOf(1));
  MakeHostDirs(dir + "/" + HeaderFileOf(1));
  const CommandOutcome list = RunCommandOn(dir, RunListCommand, {});
  EXPECT_EQ(list.status, 2);
  EXPECT_NE(list.err.find("vardo list: area 1: "), std::string::npos) << list.err;
  EXPECT_EQ(list.out.rfind("Area 1: Tools & <Utilities>\n\nArea 3: Empty shelf\n\nArea 4: Games\n", 0), 0) << list.out;
}

TEST_F(ListCommandTest, TheHtmlPageReadsBackAsTheListWithEveryTextEscaped) {
  if (std::system("python3 -c '' 2>/dev/null") != 0) GTEST_SKIP() << "python3 is not installed";
  const CommandOutcome page = RunCommandOn(dir, RunListCommand, {"--html", "--area", "1"});
  ASSERT_EQ(page.status, 0);
  EXPECT_EQ(page.out.find("<script"), std::string::npos);
  WriteHostFile(dir + "/page.html", page.out);
  const std::string read = "python3 '" + BuildDir() + "/html_table_text.py' <'" + dir + "/page.html' >'" + dir +
                           "/page.txt' 2>'" + dir + "/fault.txt'";
  EXPECT_EQ(std::system(read.c_str()), 0) << ReadHostFile(dir + "/fault.txt");
  EXPECT_EQ(ReadHostFile(dir + "/page.txt"),
            "h1: Files\n"
            "h2: Area 1: Tools & <Utilities>\n"
            "File\tSize\tDate\tDescription\n"
            "PKZ204G.EXE\t202.574\t7.3.1995\tPKZIP archiver / Fast and small\n"
            "ARJ241.EXE\t1.234\t7.3.1995\t(offline) ARJ archiver\n"
            "<a&\"'>←.üZ\t5\t7.3.1995\t</td></tr><script>alert(1)</script>&amp; \"q\" 'a' / • │ ←[2J\n"
            "NODESC.TXT\t1.234.567.890\t7.3.1995\t\n");
  const CommandOutcome all = RunCommandOn(dir, RunListCommand, {"--html"});
  ASSERT_EQ(all.status, 0);
  WriteHostFile(dir + "/page.html", all.out);
  EXPECT_EQ(std::system(read.c_str()), 0) << ReadHostFile(dir + "/fault.txt");
  const std::string text = ReadHostFile(dir + "/page.txt");
  // The area without a list is its heading alone, the free one is not there.
  EXPECT_NE(text.find("h2: Area 3: Empty shelf\nh2: Area 4: Games\nFile\tSize"), std::string::npos) << text;
  EXPECT_EQ(text.find("Area 2"), std::string::npos);
}

}  // namespace
