// The record editor run on a sample installation: what it shows, what each
// field type stores, and what reaches the files when the operator leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bbsdata/records.h"
#include "editor/field_description.h"
#include "editor/record_editor.h"
#include "managers/managers.h"
#include "panes/pane.h"
#include "panes/pane_open.h"
#include "dos/dos_error.h"
#include "terminal/key_script.h"
#include "terminal/keyboard.h"
#include "terminal/terminal.h"
#include "terminal/video.h"
#include "sample_writer.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "startup/discovery.h"
#include "startup/global_state.h"
#include "bbsdata/installation.h"
#include "startup/startup.h"
#include "manager_run.h"
#include "test_support.h"

namespace {

using namespace manager_run;

// Runs the record editor, mostly through the file manager and sometimes directly on a pane, and
// compares the stored bytes with what was typed. A test either writes its own small description
// file and starts in that directory, or starts in the build directory with the real descriptions.
// The keys go in as a script; where something has to happen while the editor waits, a callback set
// with OnKeyScriptDry changes the files or reads the screen and then pushes the Esc that leaves.
// The byte offsets in the checks are record index times record size plus field offset.
int64_t ModifiedNs(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

class RecordEditorTest : public ManagerRun {
 protected:
  std::string AreaFile(const char* name) const { return Host(std::string(SampleFileBaseDir) + "/AREA1/" + name); }

  // A description file of our own beside the program.
  void WriteDescriptions(const std::string& name, const std::vector<FieldDescriptor>& fields) {
    // The file is a plain row of descriptors of fixed size without a header; descriptor i starts
    // at i * FieldDescriptorSize, and its position decides the row in the editor.
    std::string bytes(fields.size() * FieldDescriptorSize, '\0');
    for (size_t i = 0; i < fields.size(); ++i)
      EncodeFieldDescriptor(fields[i], reinterpret_cast<uint8_t*>(&bytes[i * FieldDescriptorSize]));
    WriteHostFile(Host(name), bytes);
  }

  // The program lies in `programDir`: the test's own description files, or the built ones.
  void StartIn(const std::string& programDir) {
    // The add-on is off in these tests. The directory decides which description files the editor
    // finds, so they have to be written there before the editor opens.
    StartProgram(false, programDir);
    UseHeadlessBackend();
  }

  bool RunFileManager(const std::string& keys) { return Run(FileManager, keys); }

  // The index counts from 0. A record cut short at the end of the file comes back shorter, and an
  // offset past the end throws.
  std::string Record(const std::string& file, size_t index, size_t size) {
    return ReadHostFile(Host(file)).substr(index * size, size);
  }
  // Overwrites as many bytes as it is given and leaves the rest, so a patch inside the file does
  // not change its length. It goes through the host file, past the program, like a write by
  // another node.
  void PatchHost(const std::string& path, size_t offset, const std::string& bytes) {
    std::string all = ReadHostFile(path);
    all.replace(offset, bytes.size(), bytes);
    WriteHostFile(path, all);
  }
};

// Keys of the file manager from its start to E on area `area` of the area view.
std::string EditArea(int area) {
  // Enter goes from the groups to the areas, with the cursor on area 1, so area 3 needs two Downs
  // before E.
  std::string keys = Enter;
  for (int i = 1; i < area; ++i) keys += Down;
  return keys + "E";
}

TEST_F(RecordEditorTest, EveryEditableTypeStoresWhatWasTyped) {
  // A descriptor holds offset, length or number format, type and label. For numbers the second
  // value chooses the storage: 1, 2 and 4 are unsigned byte, word and longint, 11 and 12 the
  // signed byte and integer.
  WriteDescriptions("ezfiles-.DAT", {
                                        {0, 30, EditText, "Name"},
                                        {41, 2, Number, "Path number"},
                                        {34, 1, Number, "Group"},
                                        {100, 11, Number, "Signed byte"},
                                        {102, 12, Number, "Integer"},
                                        {104, 4, Number, "Longint"},
                                        {31, 0, YesNo, "Flag"},
                                        {108, 8, ZeroTerminatedText, "Z text"},
                                        {44, 20, DirectoryPath, "Directory"},
                                        {70, 8, Password, "Password"},
                                        {80, 5, EditText, "Untouched"},
                                    });
  // Known bytes in area 3 first.
  FileAreaRecord r;
  r.setAreaName("Old");
  r.SetByte(31, 2);
  std::memcpy(r.data() + 108, "ABCDEFGH", 8);
  r.SetStr(70, 8, "secret");
  r.SetStr(80, 5, "keep");
  // Area 3 is index 2, so the prepared record goes to byte 256.
  PatchHost(Host("FILES.EZY"), 2 * 128, std::string(reinterpret_cast<const char*>(r.data()), 128));
  StartIn(dir);
  std::string keys = EditArea(3);
  keys += Enter + "\b\b\bNew name\r";             // Name
  keys += Down + Enter + "\b300\r";               // Path number: 3 -> 300 (word)
  keys += Down + Enter + "\b\b\b300\r";           // Group: no range check, 300 stores 44
  keys += Down + Enter + "-1\r";                  // Signed byte: 0 -> 0-1 parses as 0 (not a number)
  keys += Down + Enter + "\b-2\r";                // Integer
  keys += Down + Enter + "\b-100000\r";           // Longint
  keys += Down + Enter;                           // Flag: 2 -> 0
  keys += Down + Enter + "\b\b\b\b\b\b\b\bxy\r";  // Z text: "xy", NUL, then old bytes
  keys += Down + Enter + "d:\\bbs\\files  \r";    // Directory: upper case with a backslash
  keys += Down + Enter + "new\r";                 // Password
  keys += Esc;
  EXPECT_FALSE(RunFileManager(keys));
  FileAreaRecord after;
  std::string bytes = Record("FILES.EZY", 2, 128);
  std::memcpy(after.data(), bytes.data(), 128);
  EXPECT_EQ(after.areaName(), "New name");
  EXPECT_EQ(after.pathNumber(), 300);
  // The low byte of 300 is 300 - 256 = 44.
  EXPECT_EQ(after.Byte(34), 44);
  EXPECT_EQ(after.Byte(100), 0);
  // Word returns the bits unsigned; the cast reads them as the signed integer that was typed.
  EXPECT_EQ(int16_t(after.Word(102)), -2);
  EXPECT_EQ(after.Long(104), -100000);
  EXPECT_EQ(after.Byte(31), 0);
  // The text and its NUL replace A, B and C; D to H are the old bytes. The length is given because
  // the literal contains a NUL.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data() + 108), 8), std::string("xy\0DEFGH", 8));
  // The trailing blanks are gone as well as the small letters, and the backslash is added at the
  // end.
  EXPECT_EQ(after.Str(44, 20), "D:\\BBS\\FILES\\");
  EXPECT_EQ(after.Str(70, 8), "new");
  // The cursor never entered this row, so its old value must pass through unchanged.
  EXPECT_EQ(after.Str(80, 5), "keep");
  // The list shows the new name at once.
  EXPECT_EQ(Text(2, 14, 20), " #00003-New name    ");
}

TEST_F(RecordEditorTest, ScreenShowsLabelsValuesAndTheHighlight) {
  // The last two rows have no value to show: type 7 is displayed blank, and a longint at 127 would
  // reach to byte 130 of a 128-byte record. Both must keep their label row without disturbing the
  // others.
  WriteDescriptions("ezfiles-.DAT", {{0, 30, EditText, "A label longer than sixteen"},
                                     {41, 2, Number, "Path number"},
                                     {70, 8, Password, "Password"},
                                     {31, 0, 7, "Type seven"},
                                     {127, 4, Number, "Outside"}});
  StartIn(dir);
  FileAreaRecord r;
  std::string bytes = Record("FILES.EZY", 0, 128);
  std::memcpy(r.data(), bytes.data(), 128);
  EXPECT_FALSE(RunFileManager(EditArea(1) + Down));
  EXPECT_EQ(Text(2, 2, 1), "\xDA");
  EXPECT_EQ(Text(79, 24, 1), "\xD9");
  EXPECT_EQ(Text(3, 3, 16), "A label longer t");
  // Labels take the 16 columns 3 to 18 and are cut there, so a long one cannot run into the value,
  // which starts at column 19.
  EXPECT_EQ(Text(19, 3, 60), PadRight(r.areaName(), 60));
  EXPECT_EQ(Text(3, 4, 16), PadRight("Path number", 16));
  EXPECT_EQ(Text(19, 4, 60), PadRight(NumberText(r.pathNumber()), 60));
  EXPECT_EQ(Text(19, 5, 60), PadRight("", 60)) << "no password in this sample area";
  EXPECT_EQ(Text(3, 6, 16), PadRight("Type seven", 16));
  EXPECT_EQ(Text(19, 6, 60), std::string(60, ' '));
  EXPECT_EQ(Text(19, 7, 60), std::string(60, ' '));
  EXPECT_EQ(Text(3, 8, 16), std::string(16, ' ')) << "rows beyond the last field stay blank";
  // The cursor moved to the second row: its label is highlighted, the first is not.
  EXPECT_EQ(Attr(3, 4), 0x70);
  EXPECT_EQ(Attr(18, 4), 0x70);
  // The highlight ends with the label: column 18 is its last cell and column 19 the first of the
  // value.
  EXPECT_EQ(Attr(19, 4), 0x07);
  EXPECT_EQ(Attr(3, 3), 0x07);
}

TEST_F(RecordEditorTest, EscAtOnceWritesNothing) {
  StartIn(BuildDir());
  std::string before = ReadHostFile(Host("FILES.EZY"));
  int64_t modified = ModifiedNs(Host("FILES.EZY"));
  // Enter opens the first field, the first Esc gives up that input and the second leaves the
  // editor.
  EXPECT_FALSE(RunFileManager(EditArea(2) + Enter + Esc + Esc));
  EXPECT_EQ(ReadHostFile(Host("FILES.EZY")), before);
  // Equal bytes alone would not reveal a rewrite of the same record; the modification time does.
  EXPECT_EQ(ModifiedNs(Host("FILES.EZY")), modified);
}

TEST_F(RecordEditorTest, ChangesMadeMeanwhileByTheBbsSurvive) {
  WriteDescriptions("ezfiles-.DAT",
                    {{0, 30, EditText, "Name"}, {41, 2, Number, "Path number"}, {34, 1, Number, "Group"}});
  StartIn(dir);
  // The keys are pushed before the run, which is then given none of its own. Thirty backspaces
  // clear a name of the full length.
  PushKeys(EditArea(1) + Enter + "\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\bMine\r" + Down + Down +
           Enter + "\b\b\b7\r");
  // While the editor waits, a node changes the path number and the group.
  OnKeyScriptDry([this] {
    // A word is stored low byte first, so 09 00 is 9; the explicit length keeps the zero byte.
    PatchHost(Host("FILES.EZY"), 41, std::string("\x09\x00", 2));
    PatchHost(Host("FILES.EZY"), 34, std::string("\x05", 1));
    PushKeys(Esc);
  });
  EXPECT_FALSE(RunFileManager(""));
  FileAreaRecord after;
  std::string bytes = Record("FILES.EZY", 0, 128);
  std::memcpy(after.data(), bytes.data(), 128);
  EXPECT_EQ(after.areaName(), "Mine");
  // The editor has to write just the changed fields into the record as it now is on disk. Writing
  // back the whole record it once read would restore the old path number.
  EXPECT_EQ(after.pathNumber(), 9) << "the node's change to a field the operator left alone survives";
  EXPECT_EQ(after.Byte(34), 7) << "where both changed a field, the operator's value wins";
}

// The shipped descriptions show four flag bytes as one row and each byte as
// a row of its own; only the byte the operator typed into is his change.
TEST_F(RecordEditorTest, ChangeMadeMeanwhileInsideADisplayOnlyRowSurvives) {
  // The first row covers bytes 45 to 48 and overlaps the two rows after it; the fourth covers 31
  // to 35 and overlaps the last. Counting a whole overlapping row as changed would also write
  // bytes that were not typed into.
  WriteDescriptions("ezfiles-.DAT", {{45, 4, FlagBits32, "List flags on"},
                                     {45, 1, Number, "List on A"},
                                     {46, 1, Number, "List on B"},
                                     {31, 5, LabelledFlags, "Attribute"},
                                     {31, 1, Number, "Attribute byte"}});
  StartIn(dir);
  // Sets known values first, so that 7, 9 and 0x5A are real changes.
  PatchHost(Host("FILES.EZY"), 45, std::string("\x00\x00", 2));
  PatchHost(Host("FILES.EZY"), 31, std::string("\x00", 1));
  // One Down leads to the row of byte 45, three more to that of byte 31. Both display rows are
  // passed without being opened.
  PushKeys(EditArea(1) + Down + Enter + "\b\b\b7\r" + Down + Down + Down + Enter + "\b\b\b9\r");
  OnKeyScriptDry([this] {
    PatchHost(Host("FILES.EZY"), 46, std::string("\x5A", 1));
    PushKeys(Esc);
  });
  EXPECT_FALSE(RunFileManager(""));
  std::string after = Record("FILES.EZY", 0, 128);
  EXPECT_EQ(uint8_t(after[45]), 7);
  EXPECT_EQ(uint8_t(after[46]), 0x5A) << "the node's flag byte, which the operator left alone, survives";
  EXPECT_EQ(uint8_t(after[31]), 9);
}

TEST_F(RecordEditorTest, RecordCutAwayMeanwhileIsNotWritten) {
  WriteDescriptions("ezfiles-.DAT", {{0, 30, EditText, "Name"}});
  StartIn(dir);
  PushKeys(EditArea(3) + Enter + "x\r");
  OnKeyScriptDry([this] {
    std::string all = ReadHostFile(Host("FILES.EZY"));
    // Leaves 306 bytes: two whole records and 50 bytes of the third, which the editor still has
    // open.
    WriteHostFile(Host("FILES.EZY"), all.substr(0, 2 * 128 + 50));
    PushKeys(Esc);
  });
  EXPECT_FALSE(RunFileManager(""));
  // The size stays at 306, so the editor neither completed the broken record nor wrote part of it.
  EXPECT_EQ(ReadHostFile(Host("FILES.EZY")).size(), 2u * 128 + 50);
  EXPECT_EQ(Text(20, 4, 46), "RECORD NO LONGER IN FILE - CHANGES NOT WRITTEN");
}

TEST_F(RecordEditorTest, PositionPastTheEndOfTheFileIsAFreeRecordAndGrowsTheFile) {
  WriteDescriptions("ezfilept.DAT", {{0, 60, DirectoryPath, "Path"}});
  // Eighteen paths on disk, plus half a record, for twenty areas.
  std::string paths = ReadHostFile(Host("FILEPATH.EZY")).substr(0, 18 * 256) + std::string(100, 'Z');
  WriteHostFile(Host("FILEPATH.EZY"), paths);
  StartIn(dir);
  // Path view, area 20: E shows an empty path; a typed one grows the file to 20 records.
  EXPECT_FALSE(RunFileManager(Enter + " " + End + "E" + Enter + "c:\\new\r" + Esc));
  std::string after = ReadHostFile(Host("FILEPATH.EZY"));
  // Writing index 19 needs 20 * 256 = 5120 bytes, so the positions in front of it have to be
  // filled too.
  ASSERT_EQ(after.size(), 20u * 256);
  EXPECT_EQ(after.substr(18 * 256, 256), std::string(256, '\0')) << "the half record became a free record";
  // The literal is split after \x07 because C is a hexadecimal digit and would otherwise be read
  // as part of the escape. The 7 is the length of C:\NEW\.
  EXPECT_EQ(after.substr(19 * 256, 8), std::string("\x07"
                                                   "C:\\NEW\\",
                                                   8));
  // Looking at such a position and leaving writes nothing.
  WriteHostFile(Host("FILEPATH.EZY"), paths);
  StartIn(dir);
  EXPECT_FALSE(RunFileManager(Enter + " " + End + "E" + Enter + Esc + Esc));
  // The half record is still there byte for byte: the growth and the zeros come with a write, not
  // with opening the position.
  EXPECT_EQ(ReadHostFile(Host("FILEPATH.EZY")), paths);
}

TEST_F(RecordEditorTest, FileHeaderIsWrittenButNeverItsDescription) {
  StartIn(BuildDir());
  std::string text = ReadHostFile(AreaFile("FLT00001.BBS"));
  std::string headers = ReadHostFile(AreaFile("FLH00001.BBS"));
  // Area 1, its file list, the first file: its name is the first field.
  EXPECT_FALSE(RunFileManager(Enter + Enter + "E" + Enter + "\b\b\b\b\b\b\b\b\b\b\b\bNEWNAME.ZIP\r" + Esc));
  // The text file next to the headers must be untouched, although the entry edited belongs to
  // both.
  EXPECT_EQ(ReadHostFile(AreaFile("FLT00001.BBS")), text);
  std::string after = ReadHostFile(AreaFile("FLH00001.BBS"));
  FileHeaderRecord h;
  std::memcpy(h.data(), after.data(), 128);
  EXPECT_EQ(h.fileName(), "NEWNAME.ZIP");
  // Header records are 128 bytes, so this covers all the files after the first.
  EXPECT_EQ(after.substr(128), headers.substr(128));
  EXPECT_EQ(Text(2, 12, 13), " NEWNAME.ZIP ");
}

TEST_F(RecordEditorTest, EachFileSideKindOpensWithItsRealDescriptions) {
  struct Case {
    const char* name;
    std::string keys;
    const char* firstLabel;
  };
  const Case cases[] = {
      {"group", "E", "Name"},
      {"area", EditArea(2), "Name"},
      {"path", Enter + " E", "File path"},
      {"file header", Enter + Enter + "E", "File name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartIn(BuildDir());
    // Joins the four files the cases could touch, so that a write to the wrong one is found as
    // well.
    auto files = [this] {
      return ReadHostFile(Host("FILES.EZY")) + ReadHostFile(Host("FILEPATH.EZY")) + ReadHostFile(Host("FILEGRP.EZY")) +
             ReadHostFile(AreaFile("FLH00001.BBS"));
    };
    std::string before = files();
    std::string label;
    uint8_t attr = 0;
    OnKeyScriptDry([&] {
      label = TrimRight(Text(3, 3, 16));
      attr = Attr(3, 3);
      // Esc leaves the editor and F10 the manager, so this run returns true, unlike those that end
      // for want of keys.
      PushKeys(Esc + F10);
    });
    EXPECT_TRUE(RunFileManager(c.keys));
    EXPECT_EQ(label, c.firstLabel);
    EXPECT_EQ(attr, 0x70);
    EXPECT_EQ(files(), before);
  }
}

TEST_F(RecordEditorTest, UserAndExtensionAreOneRecordWrittenToTwoFiles) {
  // The editor sees both records as one, the 128 bytes of the user followed by the extension.
  // Offset 128 is therefore the first byte of the extension record.
  WriteDescriptions("ezuserse.DAT", {{0, 35, EditText, "Name"}, {128, 2, Number, "Ext word"}});
  StartIn(dir);
  std::string users = ReadHostFile(Host(std::string(SampleUserBaseDir) + "/USERS.BBS"));
  std::string ext = ReadHostFile(Host(std::string(SampleUserBaseDir) + "/USERSEXT.BBS"));
  OpenPane(Panes[0], Users);
  Panes[0].cursorLine = 1;
  PushKeys(Enter + std::string(40, '\b') + "Renamed\r" + Down + Enter + "\b\b\b\b\b1234\r" + Esc);
  RecordEditor(Panes[0]);
  ClosePane(Panes[0]);
  std::string usersAfter = ReadHostFile(Host(std::string(SampleUserBaseDir) + "/USERS.BBS"));
  std::string extAfter = ReadHostFile(Host(std::string(SampleUserBaseDir) + "/USERSEXT.BBS"));
  EXPECT_EQ(usersAfter.substr(128, 8), std::string("\x07Renamed"));
  EXPECT_EQ(usersAfter.substr(0, 128), users.substr(0, 128));
  EXPECT_EQ(usersAfter.substr(256), users.substr(256));
  // The second extension record starts at byte 320, and 1234 is stored low byte first as D2 04.
  EXPECT_EQ(uint8_t(extAfter[320]) | (uint8_t(extAfter[321]) << 8), 1234);
  EXPECT_EQ(extAfter.substr(322), ext.substr(322));
  EXPECT_EQ(extAfter.substr(0, 320), ext.substr(0, 320));
}

TEST_F(RecordEditorTest, ConfigurationKindsEditTheNodeFileAndCloseIt) {
  WriteDescriptions("ezconfig.DAT", {{1631, 0, YesNo, "Direct video"}});
  WriteHostFile(Host("CONFIG.3"), ReadHostFile(Host("CONFIG.EZY")));
  std::string plain = ReadHostFile(Host("CONFIG.EZY"));
  StartIn(dir);
  NodeNumber = 3;
  // Only the kind is set and the pane is not opened: for the configuration the editor opens the
  // file itself, and so has to close it again.
  Panes[0].kind = ConfigEdit;
  PushKeys(Enter + Esc);
  RecordEditor(Panes[0]);
  EXPECT_FALSE(Panes[0].mainFile.IsOpen());
  EXPECT_EQ(ReadHostFile(Host("CONFIG.EZY")), plain);
  std::string node = ReadHostFile(Host("CONFIG.3"));
  // Enter on a yes/no field switches it at once: zero becomes 1, any other value 0.
  EXPECT_EQ(uint8_t(node[1631]), plain[1631] == 0 ? 1 : 0);
  EXPECT_EQ(node.substr(1632), plain.substr(1632));
  // Without CONFIG.<node> the plain file is edited.
  NodeNumber = 4;
  PushKeys(Enter + Esc);
  RecordEditor(Panes[0]);
  // The same keys now change the plain file, which the run for node 3 had left alone.
  EXPECT_NE(ReadHostFile(Host("CONFIG.EZY")), plain);
}

TEST_F(RecordEditorTest, QuietExitsForAMissingModemFileAndAMissingDescriptionFile) {
  StartIn(BuildDir());
  unlink(Host("MODEM.EZY").c_str());
  Panes[0].kind = ModemEdit;
  try {
    RecordEditor(Panes[0]);
    // Reached only when the editor returns normally; the test fails here, since the catch block
    // with the checks would be skipped.
    ADD_FAILURE() << "the editor went on without a modem file";
  } catch (const RunTimeError& e) {
    EXPECT_TRUE(e.quietExit);
    EXPECT_EQ(e.message, "\xFE Modem.node and modem.ezy not found");
  }
  // The program's own directory holds no description files.
  StartIn(dir);
  std::string before = ReadHostFile(Host("FILEGRP.EZY"));
  PushKeys("E");
  try {
    FileManager();
    ADD_FAILURE() << "the editor went on without its description file";
  } catch (const RunTimeError& e) {
    EXPECT_TRUE(e.quietExit);
    // The first 22 characters are the fixed part of the message; the path after them depends on
    // the test's directory.
    EXPECT_EQ(e.message.substr(0, 22), "file not found (.dat) ");
    EXPECT_NE(e.message.find("ezfilegp.DAT"), std::string::npos) << "the host path names the file";
  }
  EXPECT_EQ(ReadHostFile(Host("FILEGRP.EZY")), before);
}

TEST_F(RecordEditorTest, KindsWithoutAnEditorDoNothing) {
  StartIn(BuildDir());
  OpenPane(Panes[0], MessageAreas);
  ScreenImage before = SaveScreenImage();
  RecordEditor(Panes[0]);
  // The editor must return before drawing anything, and without asking for a key, as none was
  // pushed.
  EXPECT_EQ(SaveScreenImage(), before);
  ClosePane(Panes[0]);
}

}  // namespace
