// Find and duplicates, tools #07 and #09 and `vardo find`, `vardo
// duplicates`, on a small file base made for them: names with and without
// wildcards in either letter case, words in descriptions and uploaders,
// deleted entries, a name twice in one area and in two areas, equal contents
// under other names, equal sizes with other contents, empty files, a hard
// link and a symbolic link; nothing written by either tool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bbsdata/records.h"
#include "file_base_snapshot.h"
#include "panes/pane.h"
#include "terminal/key_script.h"
#include "terminal/terminal.h"
#include "terminal/video.h"
#include "sample_writer.h"
#include "dos/text_helpers.h"
#include "startup/duplicates_command.h"
#include "startup/find_command.h"
#include "startup/global_state.h"
#include "startup/startup.h"
#include "test_support.h"

namespace {

const std::string Down("\0P", 2), F10("\0D", 2), Enter = "\r", Esc = "\x1B";

std::string Times(int n, const std::string& key) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}
std::string ToTool(int n) { return Times(3, Down) + Enter + Times(n - 1, Down) + Enter; }

// One file list entry of the fixture, and the file on disk it may have.
struct Entry {
  const char* name;
  const char* description = "";
  const char* uploader = "Sysop";
  bool deleted = false;
  const char* onDisk = nullptr;  // content of the file in the path's directory
  int32_t listed = -1;           // the listed size; -1: the size on disk (1,234,567 without a file)
};

// Three areas, each with its own path directory D1 to D3.
const std::vector<Entry> AreaEntries[3] = {
    {
        // Listed with another size than its file's: by content the size on disk is shown.
        {"PKZ204G.EXE", "PKZIP archiver for DOS\rFast and small", "Phil Katz", false, "content X..", 21495},
        {"pkz110.exe", "The old version", "Sysop", false, "content Y.."},
        {"README.TXT", "Deleted read-me", "Sysop", true},
        {"README.TXT", "Read me first", "Sysop", false, "read me...."},
        {"readme.txt", "The same name again", "Tom"},
    },
    {
        {"ARJ241.EXE", "ARJ archiver", "Robert Jung", false, "content Z.."},
        {"README.TXT", "And once more", "Tom", false, "read me...."},  // same name, same bytes
        {"COPYX.EXE", "A copy under another name", "Tom", false, "content X.."},
        {"SAMESZ.EXE", "Another file of that size", "Tom", false, "content W.."},
    },
    {
        {"PKZ204G.EXE", "Deleted again", "Sysop", true},
        {"UNIQUE.ZIP", "pkzip compatible", "Sysop", false, "unique....."},
        {"EMPTY1.ZIP", "", "Sysop", false, ""},
        {"EMPTY2.ZIP", "", "Sysop", false, ""},
        {"LINKED.EXE", "A hard link of PKZ204G.EXE"},
        {"SYMLNK.EXE", "A symbolic link to COPYX.EXE"},
    },
};

class FindDuplicatesTest : public ::testing::Test {
 protected:
  std::string dir;

  void SetUp() override {
    unsetenv("TASK");
    dir = MakeTempDir();
    SampleOptions o;
    o.fileAreas = 3;
    o.filesPerArea = 2;
    o.users = 3;
    o.messageAreas = 2;
    WriteSampleInstallation(dir, o);
    WriteFileBase();
  }
  void TearDown() override {
    ResetGlobalState();
    unsetenv("EZY");
    RemoveTree(dir);
  }

  std::string Host(const std::string& rel) const { return dir + "/" + rel; }

  void WriteFileBase() {
    std::string areas = ReadHostFile(Host("FILES.EZY")), paths;
    const char* const names[3] = {"Archivers", "Utilities \"Tab\t\"", "Games"};
    for (int a = 0; a < 3; ++a) {
      FileAreaRecord area;
      std::memcpy(area.data(), areas.data() + size_t(a) * 128, 128);
      area.setAreaName(names[a]);
      area.setPathNumber(uint16_t(a + 1));
      areas.replace(size_t(a) * 128, 128, reinterpret_cast<const char*>(area.data()), 128);
      FilePathRecord path;
      path.setPathText(SampleDosDirectory(dir) + "D" + std::to_string(a + 1) + "\\");
      paths.append(reinterpret_cast<const char*>(path.data()), 256);
      MakeHostDirs(Host("D" + std::to_string(a + 1)));
      std::string headers, texts;
      for (const Entry& e : AreaEntries[a]) {
        FileHeaderRecord h;
        h.setFileName(e.name);
        h.setUploader(e.uploader);
        h.setEntryFlags(e.deleted ? FileHeaderRecord::DeletedBit | 1 : 1);
        h.setPathNumber(uint16_t(a + 1));
        h.setTextOffset(int32_t(texts.size()));
        h.setTextLength(uint16_t(std::string(e.description).size()));
        h.setFileSize(e.listed >= 0 ? e.listed : e.onDisk ? int32_t(std::string(e.onDisk).size()) : 1234567);
        h.setFileDate(uint16_t((15 << 9) | (2 << 5) | 6));  // 7 March 1995
        texts += e.description;
        headers.append(reinterpret_cast<const char*>(h.data()), 128);
        if (e.onDisk) WriteHostFile(Host("D" + std::to_string(a + 1) + "/" + e.name), e.onDisk);
      }
      WriteHostFile(Host(HeaderFileOf(a + 1)), headers);
      WriteHostFile(Host(TextFileOf(a + 1)), texts);
    }
    WriteHostFile(Host("FILES.EZY"), areas);
    WriteHostFile(Host("FILEPATH.EZY"), paths);
    ASSERT_EQ(link(Host("D1/PKZ204G.EXE").c_str(), Host("D3/LINKED.EXE").c_str()), 0);
    ASSERT_EQ(symlink(Host("D2/COPYX.EXE").c_str(), Host("D3/SYMLNK.EXE").c_str()), 0);
  }

  using Outcome = CommandOutcome;
  Outcome Command(CommandEntry run, const std::vector<std::string>& args) { return RunCommandOn(dir, run, args); }
  Outcome Find(const std::vector<std::string>& args) { return Command(RunFindCommand, args); }
  Outcome Duplicates(const std::vector<std::string>& args) { return Command(RunDuplicatesCommand, args); }

  // The whole program on scripted keys; -1 when it still waited for a key.
  int Run(const std::string& keys, std::vector<std::function<std::string()>> steps = {}) {
    return RunProgramOn(dir, keys, std::move(steps));
  }
};

// "area:file" of each line of a command's tab-separated output, and the group when there is one.
std::vector<std::string> Found(const std::string& out) {
  std::vector<std::string> found;
  for (const std::string& line : Lines(out)) {
    const std::vector<std::string> f = Fields(line);
    std::string item = f[0] + ":" + f[2];
    if (f.size() > 6) item += " g" + f[6];
    found.push_back(item);
  }
  return found;
}

TEST_F(FindDuplicatesTest, FindByNameAndWords) {
  using V = std::vector<std::string>;
  const struct {
    std::vector<std::string> args;
    V found;
  } cases[] = {
      {{"PKZ*"}, {"1:PKZ204G.EXE", "1:pkz110.exe"}},  // not the deleted one of area 3
      {{"pkz*"}, {"1:PKZ204G.EXE", "1:pkz110.exe"}},
      {{"pkz"}, {"1:PKZ204G.EXE", "1:pkz110.exe"}},  // no wildcard: contained
      {{"Z2"}, {"1:PKZ204G.EXE"}},
      {{"*.exe"},
       {"1:PKZ204G.EXE", "1:pkz110.exe", "2:ARJ241.EXE", "2:COPYX.EXE", "2:SAMESZ.EXE", "3:LINKED.EXE",
        "3:SYMLNK.EXE"}},
      {{"README.TXT"}, {"1:README.TXT", "1:readme.txt", "2:README.TXT"}},  // the deleted one left out
      {{"?EADME.*"}, {"1:README.TXT", "1:readme.txt", "2:README.TXT"}},
      {{"*.T?"}, {}},
      {{"", "--text", "archiver"}, {"1:PKZ204G.EXE", "2:ARJ241.EXE"}},
      {{"", "--text", "ARCHIVER fast"}, {"1:PKZ204G.EXE"}},  // words on two lines of the text
      {{"", "--text", "robert JUNG"}, {"2:ARJ241.EXE"}},     // in the uploader
      {{"", "--text", "pkzip dos"}, {"1:PKZ204G.EXE"}},      // UNIQUE.ZIP has pkzip, not dos
      {{"*.ZIP", "--text=pkzip"}, {"3:UNIQUE.ZIP"}},
      {{"--text", "tom", "*.EXE"}, {"2:COPYX.EXE", "2:SAMESZ.EXE"}},
      {{"", "--text", "deleted"}, {}},  // deleted entries' texts neither
  };
  for (const auto& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += "[" + a + "]";
    SCOPED_TRACE(name);
    const Outcome o = Find(c.args);
    EXPECT_EQ(o.status, c.found.empty() ? 1 : 0) << o.err;
    EXPECT_EQ(Found(o.out), c.found);
  }
}

TEST_F(FindDuplicatesTest, DuplicatesByNameAndByContent) {
  Outcome o = Duplicates({});
  EXPECT_EQ(o.status, 0) << o.err;
  // README.TXT twice in area 1 and once in area 2; PKZ204G.EXE of area 3 is deleted.
  EXPECT_EQ(Found(o.out), (std::vector<std::string>{"1:README.TXT g1", "1:readme.txt g1", "2:README.TXT g1"}));
  o = Duplicates({"--content"});
  EXPECT_EQ(o.status, 0) << o.err;
  // COPYX.EXE is PKZ204G.EXE under another name; SAMESZ.EXE only has its size;
  // the README.TXT files share their name; LINKED.EXE is PKZ204G.EXE itself,
  // SYMLNK.EXE a link not followed; the empty files are left out.
  EXPECT_EQ(Found(o.out), (std::vector<std::string>{"1:PKZ204G.EXE g1", "2:COPYX.EXE g1"}));
  // The size each line gives is that of the bytes compared, not PKZ204G.EXE's listed 21,495.
  for (const std::string& line : Lines(o.out)) EXPECT_EQ(Fields(line)[4], "11") << line;
  o = Duplicates({"--content", "--json"});
  EXPECT_NE(o.out.find("\"file\":\"PKZ204G.EXE\",\"path\":"), std::string::npos);
  EXPECT_EQ(o.out.find("21495"), std::string::npos) << o.out;
}

TEST_F(FindDuplicatesTest, OutputFormsExitStatusAndNothingWritten) {
  const FileSnapshot before = TakeSnapshot(dir);
  Outcome o = Find({"COPYX*", "--json"});
  EXPECT_EQ(o.status, 0);
  const std::string path = SampleDosDirectory(dir) + "D2\\";
  std::string jsonPath;
  for (char c : path) jsonPath += c == '\\' ? "\\\\" : std::string(1, c);
  EXPECT_EQ(o.out, "{\"area\":2,\"areaName\":\"Utilities \\\"Tab\xE2\x97\x8B\\\"\",\"file\":\"COPYX.EXE\",\"path\":\"" +
                       jsonPath + "\",\"size\":11,\"date\":\"1995-03-07\"}\n");
  o = Find({"COPYX*"});
  EXPECT_EQ(o.out, "2\tUtilities \"Tab\xE2\x97\x8B\"\tCOPYX.EXE\t" + path + "\t11\t1995-03-07\n");
  o = Duplicates({"--json"});
  EXPECT_NE(o.out.find("\"file\":\"readme.txt\""), std::string::npos);
  for (const std::string& line : Lines(o.out)) EXPECT_TRUE(line.ends_with(",\"group\":1}")) << line;

  const struct {
    int (*run)(const std::vector<std::string>&, std::FILE*, std::FILE*);
    std::vector<std::string> args;
    int status;
  } forms[] = {
      {RunFindCommand, {"NOSUCH*"}, 1},       {RunFindCommand, {}, 2},            // no pattern
      {RunFindCommand, {"A*", "B*"}, 2},                                          // two
      {RunFindCommand, {"A*", "--text"}, 2},                                      // no words
      {RunFindCommand, {"A*", "--bogus"}, 2}, {RunFindCommand, {"--", "-X"}, 1},  // a pattern that begins with "-"
      {RunFindCommand, {"--help"}, 0},        {RunDuplicatesCommand, {"--bogus"}, 2},
      {RunDuplicatesCommand, {"--help"}, 0},  {RunDuplicatesCommand, {"--read-only", "--json"}, 0},
  };
  for (const auto& f : forms) {
    const Outcome r = Command(f.run, f.args);
    EXPECT_EQ(r.status, f.status) << (f.args.empty() ? "" : f.args[0]) << r.err;
    if (f.status == 2) {
      EXPECT_NE(r.err.find("vardo "), std::string::npos);
    }
  }
  // No installation: an error, not "nothing found".
  const std::string empty = MakeTempDir();
  EXPECT_EQ(RunCommandOn(empty, RunFindCommand, {"*"}).status, 2);
  EXPECT_EQ(RunCommandOn(empty, RunDuplicatesCommand, {}).status, 2);
  RemoveTree(empty);
  EXPECT_EQ(SnapshotDifference(before, TakeSnapshot(dir)), "");
}

// ---------------------------------------------------------------- the tools

TEST_F(FindDuplicatesTest, FindToolPromptsListsAndShowsTheEntry) {
  const FileSnapshot before = TakeSnapshot(dir);
  std::string prompts, title, lines[3], status;
  bool inManager = false, backInList = false;
  const int code = Run(ToTool(7) + "pkz*",
                       {
                           [&] {
                             prompts = Text(20, 5, 15);
                             return Enter;
                           },
                           [&] {
                             prompts += "|" + Text(20, 6, 11);
                             return Enter;
                           },
                           [&] {
                             title = TrimRight(Text(2, 11, 78));
                             for (int i = 0; i < 3; ++i) lines[i] = TrimRight(Text(2, 12 + i, 78));
                             return Down + Enter;
                           },
                           [&] {
                             // In the FILE-MANAGER: the left pane on area 1's list, the cursor on pkz110.exe.
                             const Pane& left = Panes[0];
                             inManager = left.kind == FileList && left.savedTopIndex + left.savedCursorLine == 0 &&
                                         left.topIndex + left.cursorLine == 1 && Panes[1].kind == FileAreas;
                             return F10;
                           },
                           [&] {
                             backInList = Attr(2, 13) == 0x70 && Text(2, 13, 6) == "#00001";
                             return Esc;
                           },
                           [&] {
                             EXPECT_EQ(Text(2, 18, 14), "#07 FIND FILES") << "back in the tools menu";
                             return Esc + Esc;
                           },
                       });
  EXPECT_EQ(code, 0);
  // The prompts in the status area, the fields from column 30.
  EXPECT_EQ(prompts, "    FIND: pkz*\xB0|    TEXT: \xB0");
  EXPECT_EQ(title.find(" FIND pkz*: 2 FILES IN 1 AREA "), 0u) << title;
  EXPECT_EQ(lines[0], "#00001 PKZ204G.EXE         21.495 7.3.1995   Archivers") << "the find shows the listed size";
  EXPECT_EQ(lines[1], "#00001 pkz110.exe              11 7.3.1995   Archivers");
  EXPECT_EQ(lines[2], "");
  EXPECT_TRUE(inManager);
  EXPECT_TRUE(backInList);
  EXPECT_EQ(SnapshotDifference(before, TakeSnapshot(dir)), "");
}

// Esc while the search runs stops it; the list says so and holds what was found.
TEST_F(FindDuplicatesTest, EscStopsTheSearch) {
  std::string title, status;
  Run(ToTool(7) + "*" + Enter + Enter + Esc, {[&] {
        title = TrimRight(Text(2, 11, 78));
        status = TrimRight(Text(20, 4, 57));
        return Esc + Esc + Esc;
      }});
  EXPECT_EQ(title.find(" FIND *: 0 FILES IN 0 AREAS (STOPPED) "), 0u) << title;
  EXPECT_EQ(status, "STOPPED: 0 OF 3 AREAS SEARCHED");
}

TEST_F(FindDuplicatesTest, DuplicatesToolMarksGroupsAndSwitchesToContents) {
  const FileSnapshot before = TakeSnapshot(dir);
  std::string names[4], contents[3], namesTitle, contentsTitle;
  const int code = Run(ToTool(9), {
                                      [&] {
                                        namesTitle = TrimRight(Text(2, 11, 78));
                                        for (int i = 0; i < 4; ++i) names[i] = TrimRight(Text(2, 12 + i, 78));
                                        return std::string("c");
                                      },
                                      [&] {
                                        contentsTitle = TrimRight(Text(2, 11, 78));
                                        for (int i = 0; i < 3; ++i) contents[i] = TrimRight(Text(2, 12 + i, 78));
                                        return Esc + Esc + Esc;
                                      },
                                  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(namesTitle.find(" DUPLICATE NAMES: 3 FILES IN 1 GROUP "), 0u) << namesTitle;
  EXPECT_EQ(names[0], "3x   #00001 README.TXT              11 7.3.1995   Archivers");
  EXPECT_EQ(names[1], "     #00001 readme.txt       1.234.567 7.3.1995   Archivers");
  EXPECT_EQ(names[2], "     #00002 README.TXT              11 7.3.1995   Utilities \"Tab\t\"");
  EXPECT_EQ(names[3], "");
  EXPECT_EQ(contentsTitle.find(" DUPLICATE CONTENTS: 2 FILES IN 1 GROUP "), 0u) << contentsTitle;
  EXPECT_EQ(contents[0], "2x   #00001 PKZ204G.EXE             11 7.3.1995   Archivers") << "the size on disk";
  EXPECT_EQ(contents[1].substr(0, 23), "     #00002 COPYX.EXE  ");
  EXPECT_EQ(contents[2], "");
  EXPECT_EQ(SnapshotDifference(before, TakeSnapshot(dir)), "");
}

// The list keeps its first 10,000 results and says how many there were.
TEST_F(FindDuplicatesTest, TheListKeepsTheFirstTenThousand) {
  RemoveTree(dir);
  dir = MakeTempDir();
  SampleOptions o;
  o.fileAreas = 30;
  o.filesPerArea = 500;
  o.users = 3;
  o.messageAreas = 2;
  WriteSampleInstallation(dir, o);
  const Outcome all = Find({"*"});
  const size_t count = Lines(all.out).size();
  ASSERT_GT(count, 10000u);
  std::set<std::string> areas;
  for (const std::string& line : Lines(all.out)) areas.insert(Fields(line)[0]);
  std::string title, last;
  Run(ToTool(7) + "*" + Enter + Enter, {[&] {
                                          title = TrimRight(Text(2, 11, 78));
                                          return std::string("\0O", 2);  // End
                                        },
                                        [&] {
                                          last = Text(2, 21, 6);
                                          return Esc + Esc + Esc;
                                        }});
  EXPECT_EQ(title.find(" FIND *: FIRST 10000 OF " + std::to_string(count) + " FILES IN " +
                       std::to_string(areas.size()) + " AREAS "),
            0u)
      << title;
  EXPECT_EQ(last, "#" + ZeroFillExact(int32_t(std::stoi(Fields(Lines(all.out)[9999])[0])), 5)) << "the 10,000th";
}

}  // namespace
