// The fixing-tools menu and its tools, run as the whole program on a sample
// installation with scripted keys; the data files' bytes checked afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "bbsdata/records.h"
#include "panes/pane.h"
#include "dos/dos_error.h"
#include "terminal/key_script.h"
#include "terminal/keyboard.h"
#include "terminal/terminal.h"
#include "terminal/video.h"
#include "sample_writer.h"
#include "dos/text_helpers.h"
#include "startup/global_state.h"
#include "startup/startup.h"
#include "manager_run.h"
#include "test_support.h"

namespace {

using namespace manager_run;

// Appends whole strings, so a key made of more than one byte stays together. A count of 0 gives an
// empty string, which is why ToEntry(1) presses no Down after Enter.
std::string Times(int n, const std::string& key) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

// From the main menu into FIXING-TOOLS, then down to entry n (1-based).
std::string ToEntry(int n) { return Times(3, Down) + Enter + Times(n - 1, Down); }
// Leaves the tools menu and the program.
const std::string Leave = Esc + Esc;

// Entry i stands on screen row 12 + i. The first text is 39 characters long and the pane has 38
// columns, so the screen checks compare a text brought to 37 or 38 characters by PadRight, while
// Panes[0].lines must hold it whole.
const char* const EntryTexts[10] = {
    "#01 CONFIG.EZY or CONFIG.<NODE> editing",
    "#02 CONSTANT.EZY editing",
    "#03 MODEM.EZY or MODEM.<NODE> editing",
    "#04 CHANGE UPLOADER NAMES",
    "#05 CREATE FILESPATH.FILESBBS-ENTRIES",
    "#06 REPLACE PARTS IN PATH-ENTRIES",
    "#07 FIND FILES",
    "#08 CHECK FILE BASE AGAINST DISK",
    "#09 DUPLICATE FILES",
    "#10 [PV] LIST SAVE-BATCH FiLES",
};

// A path record with every opaque byte set, so that a change outside the
// tool's own field shows.
FilePathRecord PathRecord(const std::string& path, const std::string& filesBbs, uint8_t flags = 0) {
  // The fill has to come before the setters, which then write their own fields over it. It runs
  // from 0xA0 at byte 0 to 0xC4 at byte 36 and starts again at byte 37, so a shifted or cleared
  // stretch does not compare equal by chance.
  FilePathRecord r;
  for (size_t i = 0; i < r.size; ++i) r.bytes[i] = uint8_t(0xA0 + i % 37);
  r.setPathText(path);
  r.setFilesBbsName(filesBbs);
  r.setPathFlags(flags);
  return r;
}

// Runs the program on files below dir and reads them back. Each Run starts from reset globals, but
// the files stay as the run before left them, so a second Run in one test sees the first one's
// changes. Screen and Panes keep their last state after a Run and can be checked then.
class ToolsTest : public ManagerRun {
 protected:
  // TASK is removed first because an inherited value would choose another node, and with it other
  // configuration files. The option is set ahead of the base SetUp so that it is in place before
  // that runs.
  void SetUp() override {
    unsetenv("TASK");
    options.messageAreas = 5;
    ManagerRun::SetUp();
  }
  // The rights come back before the base class tears down, as a test may have left a read-only
  // file behind.
  void TearDown() override {
    MakeRemovable();
    ManagerRun::TearDown();
  }

  // For tests that spoil or change the installation once per case. Options must be set before the
  // call, and paths built from the former dir must be built again after it, because dir is
  // assigned anew.
  void FreshInstallation() {
    MakeRemovable();
    RemoveTree(dir);
    dir = MakeTempDir();
    WriteInstallation();
  }
  // Gives the owner every right again that a test took away, so that the
  // installation can be removed.
  void MakeRemovable() {
    // With an error_code the iterator's constructor and permissions() report failure without
    // throwing. If dir cannot be opened, the iterator starts at its end and the loop does nothing.
    std::error_code ec;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  }
  // Area numbers start at 1 and a directory takes a hundred of them: areas 1 to 100 lie in AREA1,
  // area 101 in AREA2. Area 3 becomes AREA1/FLH00003.BBS.
  std::string HeaderFile(int area) const {
    return Host(std::string(SampleFileBaseDir) + "/AREA" + std::to_string((area - 1) / 100 + 1) + "/FLH" +
                ZeroFillMin(area, 5) + ".BBS");
  }

  // The whole program on the keys: its exit code, or -1 when it still waited
  // for a key after the last one.
  // The program lies in the build directory, beside its description files.
  int Run(const std::string& keys) {
    // Globals are reset on every call, so neither the node nor a menu position carries over.
    // Running out of keys is the usual way to look at a screen: the program is stopped exactly
    // where it waits, and -1 says so. A RunTimeError is not caught here and reaches the test.
    ResetGlobalState();
    UseHeadlessBackend();
    setenv("EZY", dir.c_str(), 1);
    PushKeys(keys);
    try {
      return RunVardo(BuildDir() + "/vardo", {});
    } catch (const KeyScriptExhausted&) {
      return -1;
    }
  }

  // Cuts a file into records of Record::size bytes. The division drops an incomplete record at the
  // end, so comparing record counts does not show stray bytes there.
  template <typename Record>
  std::vector<Record> Records(const std::string& hostFile) {
    std::string bytes = ReadHostFile(hostFile);
    std::vector<Record> out(bytes.size() / Record::size);
    for (size_t i = 0; i < out.size(); ++i) std::memcpy(out[i].data(), bytes.data() + i * Record::size, Record::size);
    return out;
  }
  // Takes Record::size bytes from each record, the counterpart of Records, so that what is written
  // here reads back with the same boundaries.
  template <typename Record>
  void WriteRecords(const std::string& hostFile, const std::vector<Record>& records) {
    std::string bytes;
    for (const Record& r : records) bytes.append(reinterpret_cast<const char*>(r.data()), Record::size);
    WriteHostFile(hostFile, bytes);
  }

  // Sets a file's modification time far into the past; a later write shows
  // as a newer one.
  void AgeFile(const std::string& hostFile) {
    // Sets access and modification time alike. WrittenSinceAged compares with the same number, so
    // the two must change together. A failed ASSERT here leaves only this helper; the test that
    // called it goes on.
    timespec times[2] = {{946684800, 0}, {946684800, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, hostFile.c_str(), times, 0), 0);
  }
  bool WrittenSinceAged(const std::string& hostFile) {
    // True for a write that puts back identical bytes too, which a comparison of contents cannot
    // show. It means something only after AgeFile on the same file. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    struct stat st;
    EXPECT_EQ(stat(hostFile.c_str(), &st), 0);
    return st.st_mtim.tv_sec != 946684800;
  }
};

// ---------------------------------------------------------------- the menu

TEST_F(ToolsTest, MenuListsItsTenEntriesWithTheFirstHighlighted) {
  // The result -1 proves the program is still waiting in the menu, so the screen and the panes
  // show the menu itself and not what comes after leaving it.
  ASSERT_EQ(Run(ToEntry(1)), -1);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Text(2, 12 + i, 37), PadRight(EntryTexts[i], 37)) << i;
    EXPECT_EQ(Panes[0].lines[size_t(i)], EntryTexts[i]);
    EXPECT_TRUE(Panes[1].lines[size_t(i)].empty());
  }
  EXPECT_TRUE(RunHasAttr(2, 12, 37, 0x70));
  EXPECT_TRUE(RunHasAttr(2, 13, 37, 0x07));
  EXPECT_EQ(Panes[0].kind, None);
}

TEST_F(ToolsTest, CursorKeysMoveTheHighlightWithoutWrapping) {
  struct Case {
    std::string keys;
    int line;
  } cases[] = {
      {"", 0},  {Up, 0},   {Down, 1},  {Times(12, Down), 9},   {Times(9, Down) + Up, 8},
      {"P", 1}, {"pp", 2}, {"PPh", 1}, {Down + "x" + "\t", 1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run(ToEntry(1) + c.keys), -1) << c.line;
    EXPECT_EQ(Panes[0].cursorLine, c.line) << "keys of length " << c.keys.size();
    EXPECT_TRUE(RunHasAttr(2, 12 + c.line, 37, 0x70)) << c.line;
    // The highlight covers columns 2 to 38, and column 39 is the pane's last.
    EXPECT_NE(Attr(39, 12 + c.line), 0x70) << "only 37 columns are highlighted";
    for (int i = 0; i < 10; ++i)
      if (i != c.line) {
        EXPECT_TRUE(RunHasAttr(2, 12 + i, 37, 0x07)) << c.line << " line " << i;
      }
  }
}

// Were the key under test ignored, the Esc after it would only leave the tools, the main menu
// would wait for another key, and Run would return -1 instead of 0.
TEST_F(ToolsTest, EscF10AndDLeaveTheMenu) {
  for (const std::string& key : {Esc, F10, std::string("d"), std::string("D")}) {
    // The second key leaves the main menu only when the first left the tools.
    EXPECT_EQ(Run(ToEntry(1) + key + Esc), 0) << int(key.back());
  }
}

TEST_F(ToolsTest, F1ShowsTheToolsHelpPageUntilEsc) {
  ASSERT_EQ(Run(ToEntry(1) + F1), -1);
  EXPECT_EQ(Text(6, 6, 37), " #01 edit CONFIG.EZY or CONFIG.<NODE>");
  // The lines of the whole-base tools in number order, the box one row taller for each.
  const std::string lines[] = {" #07 find files by name (* and ?) and words of the texts (ENTER show)",
                               " #08 check file lists against the disk (O/B/S/A/R fix, ENTER show)",
                               " #09 list the files that are there twice: by name, C by content",
                               " #10 list saved batch (dnbatch.bbs)"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Text(6, 12 + i, int(lines[i].size())), lines[i]);
  // The lower right corner of the box must lie directly below the four tool lines in rows 12 to
  // 15, so a further line moves it down by one.
  EXPECT_EQ(Text(75, 16, 1), "\xD9");

  // The picture of the menu on entry 2 is taken first. Neither x nor Enter may close the help: if
  // x did, Enter would open the editor, which leaves the status area blank, and the pictures would
  // differ. Only Esc closes it, and everything underneath must come back.
  ASSERT_EQ(Run(ToEntry(2)), -1);
  std::vector<uint8_t> before(VideoMemory, VideoMemory + VideoBytes);
  ASSERT_EQ(Run(ToEntry(2) + F1 + "x" + Enter + Esc), -1);
  EXPECT_EQ(std::vector<uint8_t>(VideoMemory, VideoMemory + VideoBytes), before);
}

// Esc at the find's first prompt goes back to the menu without a search, and
// so do two empty answers, which ask for nothing.
TEST_F(ToolsTest, NoSearchLeavesOnlyTheStatusAreaBlank) {
  // The picture before the search still has the status lines in rows 4 to 7, columns 20 to 76.
  // This rectangle is expected blank afterwards and is left out of the cell by cell comparison.
  ASSERT_EQ(Run(ToEntry(7)), -1);
  const std::vector<uint8_t> before(VideoMemory, VideoMemory + VideoBytes);
  for (const std::string& answers : {"PKZ" + Esc, Enter + Enter}) {
    ASSERT_EQ(Run(ToEntry(7) + Enter + answers), -1);
    for (int y = 4; y <= 7; ++y) EXPECT_EQ(Text(20, y, 57), std::string(57, ' '));
    for (int y = 1; y <= 25; ++y)
      for (int x = 1; x <= 80; ++x) {
        if (y >= 4 && y <= 7 && x >= 20 && x <= 76) continue;
        // A cell takes two bytes, the character and then its attribute, and x and y count from 1.
        // Cell 20,4 is thus at (3 * 80 + 19) * 2 = 518.
        const size_t at = size_t(((y - 1) * 80 + x - 1) * 2);
        ASSERT_EQ(VideoMemory[at], before[at]) << " at " << x << "," << y;
        ASSERT_EQ(VideoMemory[at + 1], before[at + 1]) << " at " << x << "," << y;
      }
  }
}

// ---------------------------------------------------------------- #01 to #03 configuration

const std::string Backspace = "\b";

// The node's own file is edited if it exists, otherwise the .EZY file; CONSTANT has no node file.
// Each case also states which files must stay as they are, so an edit that lands in the wrong one
// is noticed.
TEST_F(ToolsTest, ConfigurationEntriesEditTheNodeFileOrTheEzyFile) {
  // The first field of CONFIG and CONSTANT is the version text; the fourth of MODEM a yes/no field.
  const std::string newVersion = Enter + Times(8, Backspace) + "V9" + Enter;
  // Three Downs reach the fourth field, and Enter alone switches a yes/no field, with no text to
  // type or confirm.
  const std::string toggleFourth = Times(3, Down) + Enter;
  struct Case {
    const char* what;
    int entry;
    uint8_t node;        // the sample's node files, and TASK
    bool nodeFileToo;    // keep the sample's CONFIG.<node> / MODEM.<node>
    const char* edited;  // the file that must change
    std::vector<const char*> untouched;
    std::string keys;
  } cases[] = {
      {"CONFIG.2 beside CONFIG.EZY", 1, 2, true, "CONFIG.2", {"CONFIG.EZY"}, newVersion},
      {"no CONFIG.2", 1, 2, false, "CONFIG.EZY", {}, newVersion},
      {"node 1", 1, 1, false, "CONFIG.EZY", {}, newVersion},
      {"CONSTANT", 2, 2, true, "CONSTANT.EZY", {"CONFIG.2", "CONFIG.EZY"}, newVersion},
      {"MODEM.2 beside MODEM.EZY", 3, 2, true, "MODEM.2", {"MODEM.EZY"}, toggleFourth},
      {"no MODEM.2", 3, 2, false, "MODEM.EZY", {}, toggleFourth},
  };
  for (const Case& c : cases) {
    // The node is set before the installation is written, so that the sample's node files carry
    // this number; TASK then gives the program the same one.
    options.node = c.node;
    FreshInstallation();
    if (!c.nodeFileToo) {
      RemoveTree(Host("CONFIG." + std::to_string(c.node)));
      RemoveTree(Host("MODEM." + std::to_string(c.node)));
    }
    setenv("TASK", std::to_string(c.node).c_str(), 1);
    std::vector<std::string> before;
    for (const char* f : c.untouched) before.push_back(ReadHostFile(Host(f)));
    const std::string original = ReadHostFile(Host(c.edited));
    ASSERT_EQ(Run(ToEntry(c.entry) + Enter + c.keys + Esc + Leave), 0) << c.what;
    const std::string now = ReadHostFile(Host(c.edited));
    ASSERT_EQ(now.size(), original.size()) << c.what;
    // The expected file is the old one with only the edited bytes changed. For the version text
    // these are the length byte, now 2, and two characters; what the old text had behind them
    // stays. In MODEM the one byte at offset 27 flips between 0 and 1.
    std::string expected = original;
    if (c.entry == 3) {
      expected[27] = original[27] == 0 ? 1 : 0;
    } else {
      expected[0] = 2;
      expected.replace(1, 2, "V9");
    }
    EXPECT_EQ(now, expected) << c.what;
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(ReadHostFile(Host(c.untouched[i])), before[i]) << c.what;
  }
  unsetenv("TASK");
}

TEST_F(ToolsTest, ConfigurationInTheCurrentDirectoryIsNotTheOneEdited) {
  // Start-up takes a CONFIG.EZY of the current directory; the editor only looks in the system directory.
  const std::string cwd = MakeTempDir();
  // Both copies have the original's contents, and TASK=2 makes CONFIG.2 here a tempting candidate.
  // Whichever of them were edited by mistake would no longer equal the original.
  WriteHostFile(cwd + "/CONFIG.EZY", ReadHostFile(Host("CONFIG.EZY")));
  WriteHostFile(cwd + "/CONFIG.2", ReadHostFile(Host("CONFIG.EZY")));
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  setenv("TASK", "2", 1);
  const std::string original = ReadHostFile(Host("CONFIG.EZY"));
  // The exit code is kept in a variable so that the directory and TASK are put back before it is
  // checked. Otherwise a failure could leave the process in a directory that is about to be
  // removed.
  const int code = Run(ToEntry(1) + Enter + Enter + Times(8, Backspace) + "V9" + Enter + Esc + Leave);
  EXPECT_EQ(chdir(here), 0);
  unsetenv("TASK");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadHostFile(Host("CONFIG.EZY")).substr(0, 3), "\x02V9");
  EXPECT_EQ(ReadHostFile(Host("CONFIG.EZY")).substr(3), original.substr(3));
  EXPECT_EQ(ReadHostFile(cwd + "/CONFIG.EZY"), original);
  EXPECT_EQ(ReadHostFile(cwd + "/CONFIG.2"), original);
  RemoveTree(cwd);
}

TEST_F(ToolsTest, AfterTheEditorTheEntriesAreDrawnAgainWithTheCurrentOneHighlighted) {
  ASSERT_EQ(Run(ToEntry(2) + Enter + Esc), -1);
  // The pane keeps the editor's kind although the menu's entries are drawn in it again.
  EXPECT_EQ(Panes[0].kind, ConstantEdit);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Text(2, 12 + i, 38), PadRight(EntryTexts[i], 38)) << i;
  // The pane's 38 columns in white, then the menu's 37-column highlight over them.
  EXPECT_TRUE(RunHasAttr(2, 13, 37, 0x70));
  EXPECT_EQ(Attr(39, 13), 0x0F);
  EXPECT_TRUE(RunHasAttr(2, 12, 38, 0x07));
  EXPECT_TRUE(RunHasAttr(2, 14, 38, 0x07));
  for (int y = 4; y <= 7; ++y) EXPECT_EQ(Text(20, y, 57), std::string(57, ' ')) << y;
  // The kind stays until the menu is entered again.
  ASSERT_EQ(Run(ToEntry(2) + Enter + Esc + Esc + Times(3, Down) + Enter), -1);
  // Coming back from the tools, the main menu still stands on its last item. It does not wrap, so
  // the three Downs stay there and Enter opens the tools afresh, which resets the kind.
  EXPECT_EQ(Panes[0].kind, None);
}

// The end of the program comes as a RunTimeError through Run. Its quietExit flag sets this planned
// end with a message apart from a real run-time error.
TEST_F(ToolsTest, WithoutAnyModemFileTheProgramEndsWithItsMessage) {
  RemoveTree(Host("MODEM.EZY"));
  try {
    Run(ToEntry(3) + Enter + Leave);
    ADD_FAILURE() << "the program went on without a modem file";
  } catch (const RunTimeError& e) {
    EXPECT_TRUE(e.quietExit);  // exit code 0
    EXPECT_EQ(e.message, "\xFE Modem.node and modem.ezy not found");
  }
}

// ---------------------------------------------------------------- #04 uploader rename

TEST_F(ToolsTest, RenameReplacesTheUploaderInEveryLetterCase) {
  // Letter case does not matter, but the whole name must match: neither Sysop2 nor a sysop with a
  // trailing blank is renamed.
  struct Case {
    std::string before;
    std::string after;  // "" : unchanged
  } cases[] = {
      {"SYSOP", "Operator"}, {"Sysop", "Operator"}, {"sysop", "Operator"},
      {"Sysop2", ""},        {"sysop ", ""},        {"Orla Fenwick", ""},
  };
  std::vector<FileHeaderRecord> headers = Records<FileHeaderRecord>(HeaderFile(4));
  ASSERT_GE(headers.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) headers[i].setUploader(cases[i].before);
  WriteRecords(HeaderFile(4), headers);
  // Area 15 is free: its header file is left alone.
  const std::string freeArea = HeaderFile(15);
  // The copied headers include names that would match, so a tool that did not pass over the free
  // area would write the file and change its time.
  WriteRecords(freeArea, std::vector<FileHeaderRecord>(headers.begin(), headers.begin() + 3));
  AgeFile(freeArea);
  // A missing header file is skipped.
  RemoveTree(HeaderFile(6));

  ASSERT_EQ(Run(ToEntry(4) + Enter + "sysop" + Enter + "Operator" + Enter + Leave), 0);

  std::vector<FileHeaderRecord> now = Records<FileHeaderRecord>(HeaderFile(4));
  ASSERT_EQ(now.size(), headers.size());
  for (size_t i = 0; i < now.size(); ++i) {
    // Starting from the old record and using only setUploader makes the byte comparison cover the
    // rest of the record as well.
    FileHeaderRecord expected = headers[i];
    if (i < std::size(cases)) {
      if (!cases[i].after.empty()) expected.setUploader(cases[i].after);
    } else if (UpperCase(headers[i].uploader()) == "SYSOP") {
      expected.setUploader("Operator");  // the sample's own sysop uploads
    }
    EXPECT_EQ(now[i].bytes, expected.bytes) << "record " << i;
  }
  EXPECT_EQ(now[0].uploader(), "Operator");
  EXPECT_FALSE(WrittenSinceAged(freeArea));
  // The sample's sysop uploads elsewhere are renamed as well.
  for (const FileHeaderRecord& h : Records<FileHeaderRecord>(HeaderFile(20)))
    EXPECT_NE(UpperCase(h.uploader()), "SYSOP");
  // The right pane's list area is blank again, the status area too.
  for (int y = 12; y <= 21; ++y) EXPECT_EQ(Text(42, y, 38), std::string(38, ' ')) << y;
}

TEST_F(ToolsTest, RenameToAShorterNameKeepsTheOldCharactersBehindTheLength) {
  std::vector<FileHeaderRecord> headers = Records<FileHeaderRecord>(HeaderFile(2));
  headers[0].setUploader("Long Departed Sysop");
  WriteRecords(HeaderFile(2), headers);
  ASSERT_EQ(Run(ToEntry(4) + Enter + "long departed sysop" + Enter + "Op" + Enter + Leave), 0);
  FileHeaderRecord now = Records<FileHeaderRecord>(HeaderFile(2))[0];
  EXPECT_EQ(now.uploader(), "Op");
  // The uploader field starts at offset 35 with its length byte. Only the length and the two new
  // characters are written, so "Long Departed Sysop" becomes a 2 followed by "Opng Departed
  // Sysop", 20 bytes in all.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(now.data()) + 35, 20),
            std::string("\x02Opng Departed Sysop", 20));
}

// Esc drops the typed abc and counts as an empty answer, and the tool goes on to the second
// prompt. The empty name matches record 1 and leaves record 0, which has an uploader, alone.
TEST_F(ToolsTest, EscAtTheFromPromptNamesEveryFileWithoutUploader) {
  std::vector<FileHeaderRecord> headers = Records<FileHeaderRecord>(HeaderFile(1));
  headers[1].setUploader("");
  WriteRecords(HeaderFile(1), headers);
  ASSERT_EQ(Run(ToEntry(4) + Enter + "abc" + Esc + "Nobody" + Enter + Leave), 0);
  std::vector<FileHeaderRecord> now = Records<FileHeaderRecord>(HeaderFile(1));
  EXPECT_EQ(now[1].uploader(), "Nobody");
  EXPECT_EQ(now[0].bytes, headers[0].bytes);
}

TEST_F(ToolsTest, RenameWritesNoRecordWhoseBytesStayTheSame) {
  // Every header file holds a "Sysop"; renaming it to itself finds them all
  // and changes nothing, so no file may be written.
  std::vector<std::string> files;
  for (int area = 1; area <= 20; ++area) {
    if (SampleFileAreaIsFree(area)) continue;
    files.push_back(HeaderFile(area));
    AgeFile(files.back());
  }
  const std::string before = ReadHostFile(HeaderFile(3));
  ASSERT_EQ(Run(ToEntry(4) + Enter + "sysop" + Enter + "Sysop" + Enter + Leave), 0);
  for (const std::string& f : files) EXPECT_FALSE(WrittenSinceAged(f)) << f;
  EXPECT_EQ(ReadHostFile(HeaderFile(3)), before);
}

TEST_F(ToolsTest, AHeaderFileThatCannotBeOpenedIsTheRunTimeErrorNamingIt) {
  struct Case {
    const char* what;
    void (*spoil)(const std::string& hostFile);
  } cases[] = {
      {"read-only", [](const std::string& f) { chmod(f.c_str(), 0444); }},
      {"a directory",
       [](const std::string& f) {
         RemoveTree(f);
         MakeHostDirs(f);
       }},
  };
  // Each case needs a new installation, because the run before has renamed area 1 and left area 3
  // unusable. Areas are handled in rising order and nothing is taken back, so area 1 must differ
  // after the failure in area 3.
  for (const Case& c : cases) {
    FreshInstallation();
    c.spoil(HeaderFile(3));
    const std::string area1 = ReadHostFile(HeaderFile(1));
    try {
      Run(ToEntry(4) + Enter + "sysop" + Enter + "Operator" + Enter + Leave);
      ADD_FAILURE() << c.what << ": no run-time error";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.code, DosErr::AccessDenied) << c.what;
      EXPECT_NE(RunTimeErrorLine(e).find("FLH00003.BBS"), std::string::npos) << RunTimeErrorLine(e);
    }
    // The areas before it are renamed already.
    EXPECT_NE(ReadHostFile(HeaderFile(1)), area1) << c.what;
  }
}

// ---------------------------------------------------------------- #05 FILES.BBS entries

TEST_F(ToolsTest, FilesBbsEntriesAreThePathFollowedByFilesBbs) {
  // These are 3 + 52 = 55 characters. With the ten of \FILES.BBS the entry would have 65, five
  // more than fit, so only \FILE remains of the name. An added backslash or trailing blanks in the
  // path make no difference to the other entries, and an empty path gives an empty entry.
  const std::string path55 = "D:\\" + std::string(52, 'X');
  struct Case {
    FilePathRecord record;
    const char* expected;  // nullptr: the record stays as it was
  } cases[] = {
      {PathRecord("D:\\FILES\\UPLOAD", "C:\\OLD\\FILES.BBS"), "D:\\FILES\\UPLOAD\\FILES.BBS"},
      {PathRecord("D:\\FILES\\UPLOAD\\  ", ""), "D:\\FILES\\UPLOAD\\FILES.BBS"},
      {PathRecord("d:\\files\\lower", ""), "d:\\files\\lower\\FILES.BBS"},
      {PathRecord("E:\\CDROM\\", "E:\\LISTS\\CD.BBS", 0x01), nullptr},
      {PathRecord("E:\\CDROM2\\", "", 0x05), nullptr},
      {PathRecord("", "C:\\OLD\\FILES.BBS"), ""},
      {PathRecord(path55, ""), nullptr},
  };
  std::vector<FilePathRecord> records;
  for (const Case& c : cases) records.push_back(c.record);
  WriteRecords(Host("FILEPATH.EZY"), records);

  ASSERT_EQ(Run(ToEntry(5) + Enter), -1);

  std::vector<FilePathRecord> now = Records<FilePathRecord>(Host("FILEPATH.EZY"));
  ASSERT_EQ(now.size(), records.size());
  // The last record is left out here and checked by itself below, since its expected entry is a
  // cut one.
  for (size_t i = 0; i + 1 < std::size(cases); ++i) {
    FilePathRecord expected = cases[i].record;
    if (cases[i].expected) expected.setFilesBbsName(cases[i].expected);
    EXPECT_EQ(now[i].bytes, expected.bytes) << "record " << i;
  }
  // 55 characters and no closing backslash: the entry is cut at 60.
  const FilePathRecord& last = now.back();
  EXPECT_EQ(last.filesBbsName(), path55 + "\\FILE");
  EXPECT_EQ(last.filesBbsName().size(), 60u);
  EXPECT_EQ(last.pathText(), path55);
  // Back in the menu: the right pane's list area and the status area are blank.
  for (int y = 12; y <= 21; ++y) EXPECT_EQ(Text(42, y, 38), std::string(38, ' ')) << y;
  for (int y = 4; y <= 7; ++y) EXPECT_EQ(Text(20, y, 57), std::string(57, ' ')) << y;
  EXPECT_EQ(Panes[0].cursorLine, 4);
  EXPECT_TRUE(RunHasAttr(2, 16, 37, 0x70));
}

// The first run brings all entries into their final form. Only then is the file aged, so a changed
// time can come only from the second run.
TEST_F(ToolsTest, FilesBbsEntriesAlreadySetAreNotWrittenAgain) {
  ASSERT_EQ(Run(ToEntry(5) + Enter + Leave), 0);
  const std::string once = ReadHostFile(Host("FILEPATH.EZY"));
  AgeFile(Host("FILEPATH.EZY"));
  ASSERT_EQ(Run(ToEntry(5) + Enter + Leave), 0);
  EXPECT_EQ(ReadHostFile(Host("FILEPATH.EZY")), once);
  EXPECT_FALSE(WrittenSinceAged(Host("FILEPATH.EZY")));
  // The sample's paths now all name their own FILES.BBS, but for the CD-ROM path.
  std::vector<FilePathRecord> paths = Records<FilePathRecord>(Host("FILEPATH.EZY"));
  for (size_t i = 0; i < paths.size(); ++i) {
    if (paths[i].onCdRom() || paths[i].pathText().empty()) continue;
    EXPECT_EQ(paths[i].filesBbsName(), WithBackslash(paths[i].pathText()) + "FILES.BBS") << i;
  }
}

// ---------------------------------------------------------------- #06 path replace

TEST_F(ToolsTest, ReplaceChangesTheFirstOccurrenceOfTheUpperCasedText) {
  // This path has 57 characters. Replacing the 8 of E:\FILES by 17 would make 66, and the result
  // is cut to 60.
  const std::string long50 = "E:\\FILES\\" + std::string(48, 'Y');
  struct Case {
    std::string search, replacement;
    std::string before;
    std::vector<std::string> after;  // the path after each run
  } cases[] = {
      {"e:\\files", "F:\\BBS\\FILES", "E:\\FILES\\UPLOAD", {"F:\\BBS\\FILES\\UPLOAD"}},
      {"e:\\files", "F:\\BBS\\FILES", "e:\\files\\upload", {"e:\\files\\upload"}},
      {"E:\\FILES", "D:", "E:\\FILES\\E:\\FILES\\X", {"D:\\E:\\FILES\\X"}},
      {"E:\\FILES", "D:", "E:\\FILES\\E:\\FILES\\X", {"D:\\E:\\FILES\\X", "D:\\D:\\X"}},
      {"E:\\FILES", "F:\\A\\LONGER\\PLACE", long50, {("F:\\A\\LONGER\\PLACE\\" + std::string(48, 'Y')).substr(0, 60)}},
      {"\\OLD", "", "C:\\OLD\\NEW\\", {"C:\\NEW\\"}},
      {"E:\\FILES", "E:\\FILES\\E:\\FILES", "E:\\FILES\\A", {"E:\\FILES\\E:\\FILES\\A"}},
      {"", "X", "E:\\FILES\\A", {"E:\\FILES\\A"}},
  };
  // One run replaces one occurrence, so E:\FILES\E:\FILES\X needs two to become D:\D:\X. The
  // search text is upper-cased but the path is not, which leaves a lower case path unmatched. An
  // inserted text is not searched again in the same run, and an empty search text changes nothing.
  for (const Case& c : cases) {
    const FilePathRecord target = PathRecord(c.before, "E:\\LIST\\FILES.BBS");
    const FilePathRecord other = PathRecord("C:\\UNRELATED\\", "C:\\UNRELATED\\FILES.BBS");
    const FilePathRecord free = PathRecord("", "");
    WriteRecords(Host("FILEPATH.EZY"), std::vector<FilePathRecord>{other, target, free});
    std::string keys = ToEntry(6);
    for (size_t i = 0; i < c.after.size(); ++i) keys += Enter + c.search + Enter + c.replacement + Enter;
    ASSERT_EQ(Run(keys + Leave), 0) << c.before;
    std::vector<FilePathRecord> now = Records<FilePathRecord>(Host("FILEPATH.EZY"));
    ASSERT_EQ(now.size(), 3u);
    FilePathRecord expected = target;
    // The paths of all runs are set one after the other, as the tool does, so that anything a
    // shorter path leaves behind its end is in the expected record too.
    for (const std::string& path : c.after) expected.setPathText(path);
    EXPECT_EQ(now[1].bytes, expected.bytes) << c.before << " -> " << now[1].pathText();
    EXPECT_EQ(now[1].pathText(), c.after.back());
    EXPECT_EQ(now[0].bytes, other.bytes);
    EXPECT_EQ(now[2].bytes, free.bytes);
  }
}

// The typed z: is searched as Z:, and the replacement puts the same two characters back, so even a
// matching path keeps its bytes.
TEST_F(ToolsTest, ReplaceWithTheSameTextWritesNothing) {
  AgeFile(Host("FILEPATH.EZY"));
  const std::string before = ReadHostFile(Host("FILEPATH.EZY"));
  ASSERT_EQ(Run(ToEntry(6) + Enter + "z:" + Enter + "Z:" + Enter + Leave), 0);
  EXPECT_EQ(ReadHostFile(Host("FILEPATH.EZY")), before);
  EXPECT_FALSE(WrittenSinceAged(Host("FILEPATH.EZY")));
}

// ---------------------------------------------------------------- #10 saved batch

std::string BatchRecord(const std::string& text, const std::string& file) {
  // The text takes bytes 0 to 37 and the file name 38 to 50, each with its length byte. The filler
  // therefore begins at 51.
  RecordBytes<192> r;
  for (size_t i = 51; i < r.size; ++i) r.bytes[i] = uint8_t(i);
  r.SetStr(0, 37, text);
  r.SetStr(38, 12, file);
  return std::string(reinterpret_cast<const char*>(r.data()), r.size);
}

// The first record holds the owner and is not listed, so a file of 6 records shows 5 entries. A
// tail shorter than 192 bytes stands for a record that breaks off.
std::string BatchFile(int records, size_t tail = 0) {
  std::string out = BatchRecord("The owner", "");
  for (int i = 1; i < records; ++i)
    out += BatchRecord("Entry text " + std::to_string(i), "FILE" + std::to_string(i) + ".ZIP");
  return out + std::string(tail, '\x55');
}

// A row has 12 columns for the name, a blank and 20 for the text, 33 in all.
std::string BatchRow(int i) {
  return PadRight("FILE" + std::to_string(i) + ".ZIP", 12) + " " + PadRight("Entry text " + std::to_string(i), 20);
}

// A new page does not clear the old one: with 5 entries the second page writes only row 4, and
// rows 5 to 7 still show entries 2 to 4. Even a file without entries waits for one key.
TEST_F(ToolsTest, SavedBatchListsPagesOfFourAndWaits) {
  const std::string blank(33, ' ');
  struct Case {
    const char* what;
    std::string file;
    int keys;                       // key bytes given after Enter
    std::vector<std::string> rows;  // rows 4 to 7 while it waits
    int waits;                      // key waits in all
  } cases[] = {
      {"2 records", BatchFile(2), 0, {BatchRow(1), blank, blank, blank}, 1},
      {"6 records, first page", BatchFile(6), 0, {BatchRow(1), BatchRow(2), BatchRow(3), BatchRow(4)}, 2},
      {"6 records, second page", BatchFile(6), 1, {BatchRow(5), BatchRow(2), BatchRow(3), BatchRow(4)}, 2},
      {"a half record at the end", BatchFile(2, 100), 0, {BatchRow(1), blank, blank, blank}, 1},
      {"one record", BatchFile(1), 0, {blank, blank, blank, blank}, 1},
      {"less than one record", std::string(150, 'x'), 0, {blank, blank, blank, blank}, 1},
      {"empty", "", 0, {blank, blank, blank, blank}, 1},
  };
  for (const Case& c : cases) {
    WriteHostFile(Host("dlbatch.pv"), c.file);
    // This run stops at a wait to show the page. The next one gives a key for each expected wait;
    // a further wait would swallow an Esc of Leave, and the result would be -1.
    ASSERT_EQ(Run(ToEntry(10) + Enter + std::string(size_t(c.keys), 'x')), -1) << c.what;
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Text(20, 4 + r, 33), c.rows[size_t(r)]) << c.what << " row " << 4 + r;
    // After its last wait the menu has the keys again.
    EXPECT_EQ(Run(ToEntry(10) + Enter + std::string(size_t(c.waits), 'x') + Leave), 0) << c.what;
    EXPECT_EQ(ReadHostFile(Host("dlbatch.pv")), c.file) << c.what;
  }
}

TEST_F(ToolsTest, SavedBatchCutsAndFillsItsColumns) {
  WriteHostFile(Host("dlbatch.pv"), BatchRecord("", "") +
                                        BatchRecord("A text much longer than twenty", "TWELVECH.ZIP") +
                                        BatchRecord(std::string(37, 'T'), "A"));
  ASSERT_EQ(Run(ToEntry(10) + Enter), -1);
  // The name fills its 12 columns exactly and the text is cut after 20 characters, while the short
  // name below is filled up with blanks.
  EXPECT_EQ(Text(20, 4, 33), "TWELVECH.ZIP A text much longer t");
  EXPECT_EQ(Text(20, 5, 33), "A            " + std::string(20, 'T'));
}

TEST_F(ToolsTest, SavedBatchWithoutItsFileDoesNothing) {
  RemoveTree(Host("dlbatch.pv"));
  // No wait: the Esc after Enter leaves the menu.
  EXPECT_EQ(Run(ToEntry(10) + Enter + Leave), 0);
}

TEST_F(ToolsTest, AnExtendedKeyAtTheLastWaitLeavesItsScanCodeToTheMenu) {
  WriteHostFile(Host("dlbatch.pv"), BatchFile(2));
  ASSERT_EQ(Run(ToEntry(10) + Enter + Up), -1);
  EXPECT_EQ(Panes[0].cursorLine, 8);
  for (int y = 4; y <= 7; ++y) EXPECT_EQ(Text(20, y, 57), std::string(57, ' ')) << y;
}

}  // namespace
