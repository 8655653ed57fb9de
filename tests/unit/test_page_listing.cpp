// Listing a page of every pane kind from small hand-made data files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bbsdata/records.h"
#include "panes/page_listing.h"
#include "panes/pane_open.h"
#include "panes/entry_details.h"
#include "terminal/keyboard.h"
#include "terminal/video.h"
#include "sample_writer.h"
#include "startup/global_state.h"
#include "bbsdata/installation.h"
#include "test_support.h"

namespace {

// Writes small data files as raw records into a temporary directory, opens them in the first pane
// and compares the lines and page buffers with what the records should give. Opening a pane lists
// its first page; later pages need topIndex set and ListPage called. The fixture sets paths and
// counts in the global records before a pane is opened, and a pane is closed before it is opened
// again. This helper joins records into the bytes of a file, Record::size bytes each.
template <typename Record>
std::string Bytes(const std::vector<Record>& records) {
  std::string s;
  for (const Record& r : records) s.append(reinterpret_cast<const char*>(r.data()), Record::size);
  return s;
}

// Stores a length byte at offset and the text right behind it, with no terminator. The text must
// fit its field and 255 characters, since the length is a single byte.
void SetConfigString(size_t offset, const std::string& s) {
  ConfigRecord[offset] = uint8_t(s.size());
  std::memcpy(&ConfigRecord[offset + 1], s.data(), s.size());
}

// Low byte first: 30 is stored as 1E 00, 300 would be 2C 01.
void SetConstantWord(size_t offset, uint16_t v) {
  ConstantRecord[offset] = uint8_t(v);
  ConstantRecord[offset + 1] = uint8_t(v >> 8);
}

// Gives each test fresh global state and its own directory tree. The reset comes before the
// settings, and SystemPath must be known before the config strings that are built from it.
class PageListingTest : public ::testing::Test {
 protected:
  std::string dir;

  void SetUp() override {
    ResetGlobalState();
    dir = MakeTempDir();
    MakeHostDirs(dir + "/FILES/AREA1");
    MakeHostDirs(dir + "/MSGS/AREA1");
    SystemPath = SampleDosDirectory(dir);
    SetConfigString(513, SystemPath + "FILES\\");
    SetConfigString(452, SystemPath + "MSGS\\");
    SetConfigString(757, SystemPath);
    // The area count comes from these words and not from the file size: seven records in FILES.EZY
    // still give a lastIndex of 29.
    SetConstantWord(161, 30);
    SetConstantWord(159, 30);
    EzyGammaPresent = true;
    Panes[0].column = 2;
    Panes[1].column = 42;
  }
  void TearDown() override {
    ResetGlobalState();
    RemoveTree(dir);
  }

  void Write(const std::string& name, const std::string& bytes) { WriteHostFile(dir + "/" + name, bytes); }

  // Works on Panes[0] each time, so a reference from an earlier call stays valid and shows the
  // newly opened kind.
  Pane& Open(uint8_t kind) {
    Pane& pane = Panes[0];
    OpenPane(pane, kind);
    EXPECT_EQ(pane.kind, kind);
    return pane;
  }

  static std::vector<std::string> Lines(const Pane& pane) { return {pane.lines.begin(), pane.lines.end()}; }
};

// Fills up with empty strings to a full page, so a comparison also proves that the lines after the
// expected ones are empty.
std::vector<std::string> Padded(std::vector<std::string> lines) {
  lines.resize(PaneLineCount);
  return lines;
}

// Groups count from zero, so three records end at index 2. A nameless record 0 reads [GLOBAL], any
// other nameless one [UnUsed].
TEST_F(PageListingTest, FileGroupsNumberFromZeroWithGlobalAndUnUsed) {
  std::vector<GroupRecord> groups(3);
  groups[2].setGroupName("Utilities");
  Write("FILEGRP.EZY", Bytes(groups));
  Pane& pane = Open(FileGroups);
  EXPECT_EQ(pane.lastIndex, 2);
  EXPECT_EQ(Lines(pane), Padded({" #000-[GLOBAL]", " #001-[UnUsed]", " #002-Utilities"}));
}

TEST_F(PageListingTest, GroupNumbersLongerThanThreeDigitsKeepTheirLeadingDigits) {
  // Indexes 1230 to 1233 have four digits and the column holds three, so all four lines show 123;
  // only the name tells the last one apart.
  std::vector<GroupRecord> groups(1234);
  groups[1233].setGroupName("Last");
  Write("FILEGRP.EZY", Bytes(groups));
  Write("MSGGRP.EZY", Bytes(groups));
  for (uint8_t kind : {FileGroups, MessageGroups}) {
    Pane& pane = Open(kind);
    pane.topIndex = 1230;
    ListPage(pane);
    EXPECT_EQ(Lines(pane), Padded({" #123-[UnUsed]", " #123-[UnUsed]", " #123-[UnUsed]", " #123-Last"})) << int(kind);
    ClosePane(pane);
  }
}

// A whole page of message groups comes out of one block of ten records; the
// half record at the end of the file is not listed.
TEST_F(PageListingTest, AFullPageOfMessageGroups) {
  // Eleven whole records fill one page and leave group 10 alone on the second. The 20 stray bytes
  // would be entry 11 if a partial record counted.
  std::vector<GroupRecord> groups(11);
  for (int i = 1; i < 11; ++i) groups[size_t(i)].setGroupName("Group " + std::to_string(i));
  Write("MSGGRP.EZY", Bytes(groups) + std::string(20, 'H'));
  Pane& pane = Open(MessageGroups);
  EXPECT_EQ(pane.lines[0], " #000-[GLOBAL]");
  EXPECT_EQ(pane.lines[1], " #001-Group 1");
  EXPECT_EQ(pane.lines[9], " #009-Group 9");
  pane.topIndex = 10;
  ListPage(pane);
  EXPECT_EQ(Lines(pane), Padded({" #010-Group 10"}));
}

TEST_F(PageListingTest, GroupNameWithoutTerminatorStaysInsideTheRecord) {
  std::vector<GroupRecord> groups(2);
  // Fills the whole record, leaving no NUL to end the name. After the six characters of the
  // number, 34 G's fit into the 40 columns.
  std::memset(groups[1].data(), 'G', GroupRecord::size);
  Write("MSGGRP.EZY", Bytes(groups));
  Pane& pane = Open(MessageGroups);
  EXPECT_EQ(pane.lines[1], Capped(" #001-" + std::string(48, 'G'), 40));
}

TEST_F(PageListingTest, FileAreasFillTheAreaBuffer) {
  std::vector<FileAreaRecord> areas(7);
  // Record 2 stays nameless; areas are numbered from one, so it is listed as 00003.
  for (int i = 0; i < 7; ++i)
    if (i != 2) areas[i].setAreaName("Area " + std::to_string(i + 1));
  areas[6].setAreaName("Seventh area with a rather long name!!");  // cut to 30 by its field
  Write("FILES.EZY", Bytes(areas));
  Write("FILEPATH.EZY", std::string(256, '\0'));
  Pane& pane = Open(FileAreas);
  EXPECT_EQ(pane.lastIndex, 29);
  EXPECT_EQ(pane.lines[0], " #00001-Area 1");
  EXPECT_EQ(pane.lines[2], " #00003-[UnUsed]");
  EXPECT_EQ(pane.lines[6], " #00007-Seventh area with a rather lon");
  EXPECT_TRUE(pane.lines[7].empty());
  // The placeholder is written into the buffered record too, not just into the line. Slot 7 lies
  // past the end of the file and stays zero.
  FileAreaRecord slot2;
  std::memcpy(slot2.data(), &pane.areaBuffer[2 * 128], 128);
  EXPECT_EQ(slot2.areaName(), "[UnUsed]");
  FileAreaRecord slot7;
  std::memcpy(slot7.data(), &pane.areaBuffer[7 * 128], 128);
  EXPECT_EQ(slot7.areaName(), "");
  for (uint8_t b : pane.pathBuffer) EXPECT_EQ(b, 0);

  // The area count is larger than the file: a page beyond it is empty.
  pane.topIndex = 20;
  // The first page left seven areas in the buffer; listing an empty page has to clear them, or
  // they would pass for entries of this page.
  ListPage(pane);
  EXPECT_EQ(Lines(pane), Padded({}));
  for (uint8_t b : pane.areaBuffer) ASSERT_EQ(b, 0);
}

// A truncated last record is not listed, and its bytes stay out of the page
// buffers, so the details of the empty line show nothing.
TEST_F(PageListingTest, TruncatedLastRecordLeavesItsSlotEmpty) {
  std::vector<FileAreaRecord> areas(2);
  areas[0].setAreaName("Whole area");
  areas[1].setAreaName("Half area");
  // One whole record of 128 bytes and half of the next: the name of the second area is in the file
  // but must not show up.
  Write("FILES.EZY", Bytes(areas).substr(0, 128 + 64));
  Write("FILEPATH.EZY", std::string(256, '\0'));
  Pane& pane = Open(FileAreas);
  EXPECT_EQ(Lines(pane), Padded({" #00001-Whole area"}));
  for (size_t i = 128; i < pane.areaBuffer.size(); ++i) ASSERT_EQ(pane.areaBuffer[i], 0) << i;
  // Puts the cursor on the line of the cut record. Had its bytes reached the buffer, the details
  // would show them here.
  pane.cursorLine = 1;
  ShowEntryDetails(pane);
  EXPECT_EQ(Text(30, 4, 35), std::string(35, ' '));
  pane.cursorLine = 0;  // the file list below is that of area 1
  ClosePane(pane);

  std::vector<FileHeaderRecord> headers(2);
  headers[0].setFileName("ONE.ZIP");
  headers[1].setFileName("HALF.ZIP");
  Write("FILES/AREA1/FLT00001.BBS", "");
  Write("FILES/AREA1/FLH00001.BBS", Bytes(headers).substr(0, 128 + 100));
  Pane& list = Open(FileList);
  // The file list takes its count from the whole records in the header file: 228 bytes make one
  // entry, so lastIndex is 0.
  EXPECT_EQ(list.lastIndex, 0);
  EXPECT_EQ(Lines(list), Padded({" ONE.ZIP"}));
  for (size_t i = 128; i < list.headerBuffer.size(); ++i) ASSERT_EQ(list.headerBuffer[i], 0) << i;
}

TEST_F(PageListingTest, FilePathsListThePathFile) {
  std::vector<FileAreaRecord> areas(3);
  std::vector<FilePathRecord> paths(3);
  paths[0].setPathText("C:\\FILES\\ONE\\");
  paths[2].setPathText("D:\\CDROM\\" + std::string(50, 'P'));
  Write("FILES.EZY", Bytes(areas));
  Write("FILEPATH.EZY", Bytes(paths));
  Pane& pane = Open(FilePaths);
  EXPECT_EQ(Lines(pane),
            Padded({" #00001-C:\\FILES\\ONE\\", " #00002-[UnUsed]", " #00003-D:\\CDROM\\PPPPPPPPPPPPPPPPPPPPPPP"}));
  EXPECT_EQ(pane.lines[2].size(), 40u);
}

TEST_F(PageListingTest, FileListHeadersAndDescriptions) {
  // The first description is 22 bytes long, the x's follow up to offset 3022 and "tail" ends the
  // text at 3026. The offsets below rest on these numbers.
  std::string text = "First file\rsecond line" + std::string(3000, 'x') + "tail";
  Write("FILES/AREA1/FLT00001.BBS", text);
  std::vector<FileHeaderRecord> headers(5);
  for (auto& h : headers) h.setFileName("FILE.ZIP");
  headers[0].setTextOffset(0);
  headers[0].setTextLength(22);
  headers[1].setEntryFlags(0x20);  // deleted
  headers[1].setFileName("GONE.ZIP");
  headers[2].setTextOffset(22);  // longer than a slot holds
  headers[2].setTextLength(5000);
  headers[3].setTextOffset(int32_t(text.size() - 4));  // runs past the end of the file
  headers[3].setTextLength(100);
  headers[4].setTextOffset(1000000);  // offset beyond the file
  headers[4].setTextLength(50);
  std::string headerBytes = Bytes(headers);
  Write("FILES/AREA1/FLH00001.BBS", headerBytes);

  Pane& pane = Open(FileList);
  EXPECT_EQ(pane.lastIndex, 4);
  EXPECT_EQ(Lines(pane), Padded({" FILE.ZIP", " [UnUsed]", " FILE.ZIP", " FILE.ZIP", " FILE.ZIP"}));
  auto slot = [&](int i) { return &pane.descriptionBuffer[size_t(i) * DescriptionSlotSize]; };
  // Reads up to the first NUL, so it relies on each slot being terminated.
  auto slotText = [&](int i) { return std::string(reinterpret_cast<const char*>(slot(i))); };
  EXPECT_EQ(slotText(0), "First file\rsecond line");
  EXPECT_EQ(slotText(1), "");
  // Of the 5000 bytes asked for, 2048 are kept and the byte after them is the terminator.
  EXPECT_EQ(slotText(2), std::string(2048, 'x'));
  EXPECT_EQ(slot(2)[2048], 0);
  EXPECT_EQ(slotText(3), "tail");
  EXPECT_EQ(slotText(4), "");
  // The deleted entry is renamed in the buffer only; the comparison after ClosePane proves that
  // the header file keeps its old bytes.
  FileHeaderRecord deleted;
  std::memcpy(deleted.data(), &pane.headerBuffer[128], 128);
  EXPECT_EQ(deleted.fileName(), "[UnUsed]");
  ClosePane(pane);
  EXPECT_EQ(ReadHostFile(dir + "/FILES/AREA1/FLH00001.BBS"), headerBytes);
}

// Descriptions lie in any order, may share bytes, and may lie far apart in
// the text file: each slot gets its own bytes all the same.
TEST_F(PageListingTest, FileListDescriptionsWhereverTheyLie) {
  std::string text;
  // The lines add up to exactly 40000 bytes, so the span at 39990 that asks for 100 bytes gets the
  // last 10.
  for (int i = 0; text.size() < 40000; ++i) text += "line " + std::to_string(i) + "\r";
  Write("FILES/AREA1/FLT00001.BBS", text);
  struct Span {
    int32_t offset;
    uint16_t length;
  };
  const std::vector<std::vector<Span>> pages = {
      {{100, 30}, {0, 20}, {10, 30}, {60, 5}, {130, 0}},        // near one another, out of order, overlapping
      {{100, 30}, {35000, 40}, {0, 20}, {39990, 100}, {5, 5}},  // far apart, one running past the end
  };
  for (const std::vector<Span>& page : pages) {
    std::vector<FileHeaderRecord> headers(page.size());
    for (size_t i = 0; i < page.size(); ++i) {
      headers[i].setFileName("F" + std::to_string(i) + ".ZIP");
      headers[i].setTextOffset(page[i].offset);
      headers[i].setTextLength(page[i].length);
    }
    Write("FILES/AREA1/FLH00001.BBS", Bytes(headers));
    Pane& pane = Open(FileList);
    for (size_t i = 0; i < page.size(); ++i) {
      const char* slot = reinterpret_cast<const char*>(&pane.descriptionBuffer[i * DescriptionSlotSize]);
      // substr cuts at the end of the text just as the slot should, but throws for an offset
      // beyond it, so the offsets in the table must stay within the text.
      EXPECT_EQ(std::string(slot), text.substr(size_t(page[i].offset), page[i].length)) << "entry " << i;
    }
    ClosePane(pane);
  }
}

TEST_F(PageListingTest, FileListNegativeOffsetReadsNothing) {
  Write("FILES/AREA1/FLT00001.BBS", "some text");
  std::vector<FileHeaderRecord> headers(1);
  headers[0].setFileName("NEG.TXT");
  // From -5, nine bytes would reach into the first four of the file; not even those are read, and
  // the entry is still listed.
  headers[0].setTextOffset(-5);
  headers[0].setTextLength(9);
  Write("FILES/AREA1/FLH00001.BBS", Bytes(headers));
  Pane& pane = Open(FileList);
  EXPECT_EQ(pane.descriptionBuffer[0], 0);
  EXPECT_EQ(pane.lines[0], " NEG.TXT");
}

TEST_F(PageListingTest, MessageListShowsSubjects) {
  std::vector<MessageHeaderRecord> headers(2);
  headers[0].setSubject("Hello all");
  headers[1].setSubject("Old news");
  // The flag alone makes the entry [UnUsed], although its subject is still there.
  headers[1].setHeaderFlags(0x01);
  Write("MSGS/AREA1/MH00001.BBS", Bytes(headers));
  Pane& pane = Open(MessageList);
  EXPECT_EQ(Lines(pane), Padded({" Hello all", " [UnUsed]"}));
}

TEST_F(PageListingTest, UsersKeepTheUnchangedRecordInTheBuffer) {
  std::vector<UserRecord> users(2);
  users[0].setUserName("Sysop");
  users[1].setDetailText("Nowhere");
  Write("USERS.BBS", Bytes(users));
  Write("USERSEXT.BBS", std::string(2 * 320, '\0'));
  Pane& pane = Open(Users);
  EXPECT_EQ(Lines(pane), Padded({" #00001-Sysop", " #00002-[UnUsed]"}));
  // Unlike a file area, a nameless user gets the placeholder in the line only; the buffer keeps
  // the record as read.
  EXPECT_EQ(std::memcmp(&pane.userBuffer[128], users[1].data(), 128), 0);
}

TEST_F(PageListingTest, ProtocolsAlwaysHaveSixtyEntries) {
  std::vector<ProtocolRecord> protocols(3);
  protocols[0].setProtocolName("Zmodem");
  protocols[2].setProtocolName("Ymodem-G");
  Write("PROTOCOL.EZY", Bytes(protocols));
  Pane& pane = Open(Protocols);
  // The count is fixed at 60 whatever the file holds; lines past its three records stay empty.
  EXPECT_EQ(pane.lastIndex, 59);
  EXPECT_EQ(Lines(pane), Padded({" #01-Zmodem", " #02-[UnUsed]", " #03-Ymodem-G"}));
}

TEST_F(PageListingTest, LimitsShowTheirNumberUnpadded) {
  std::vector<LimitRecord> limits(3);
  limits[1].setListNumber(250);
  limits[2].setListNumber(65535);
  Write("LIMITS.EZY", Bytes(limits));
  Pane& pane = Open(Limits);
  EXPECT_EQ(Lines(pane), Padded({" #01-0", " #02-250", " #03-65535"}));
}

TEST_F(PageListingTest, CallersFollowTheAddOn) {
  std::vector<CallerRecord> callers(125);
  callers[122].setCallerName("Caller 123");
  Write("LASTCALL.PV", Bytes(callers));
  std::vector<CallerRecord> today(1);
  today[0].setCallerName("Today");
  Write("TODAY.BBS", Bytes(today));

  Pane& pane = Open(Callers);
  EXPECT_EQ(pane.lines[0], " #01-Today");
  ClosePane(pane);

  // With this flag set the same kind reads LASTCALL.PV instead of TODAY.BBS.
  PloverPresent = true;
  Open(Callers);
  EXPECT_EQ(pane.lastIndex, 124);
  pane.topIndex = 120;
  ListPage(pane);
  EXPECT_EQ(pane.lines[2], " #12-Caller 123");
  EXPECT_EQ(pane.lines[3], " #12-[UnUsed]");
  EXPECT_EQ(pane.lines[4], " #12-[UnUsed]");
  EXPECT_TRUE(pane.lines[5].empty());
}

TEST_F(PageListingTest, AddOnFiles) {
  PloverPresent = true;
  std::vector<AddOnApplRecord> appl(1);
  appl[0].setListName("Door game");
  std::vector<AddOnOneRecord> one(2);
  one[1].setListName("One-liner");
  std::vector<AddOnKickRecord> kick(1);
  kick[0].setListName("Kicked");
  Write("VX-APPL.BBS", Bytes(appl));
  Write("VX-one.dat", Bytes(one));
  Write("VX-kick.BBS", Bytes(kick));
  // Lines copies the text, so closing the pane afterwards cannot disturb the comparison. The
  // number has three digits here and for AddOnKick, two for AddOnOne.
  EXPECT_EQ(Lines(Open(AddOnAppl)), Padded({" #001-Door game"}));
  ClosePane(Panes[0]);
  EXPECT_EQ(Lines(Open(AddOnOne)), Padded({" #01-[UnUsed]", " #02-One-liner"}));
  ClosePane(Panes[0]);
  EXPECT_EQ(Lines(Open(AddOnKick)), Padded({" #001-Kicked"}));
}

TEST_F(PageListingTest, ToolsKindsKeepTheirLinesOtherKindsAreEmptied) {
  // A local pane that was never opened: for these kinds ListPage needs no file, it either leaves
  // the lines alone or empties them.
  Pane pane;
  for (uint8_t kind : {ConfigEdit, ConstantEdit, ModemEdit}) {
    pane.kind = kind;
    pane.lines[0] = "#01 CONFIG.EZY or CONFIG.<NODE> editing";
    ListPage(pane);
    EXPECT_EQ(pane.lines[0], "#01 CONFIG.EZY or CONFIG.<NODE> editing") << int(kind);
  }
  for (uint8_t kind : {uint8_t(None), uint8_t(8), uint8_t(200)}) {
    pane.kind = kind;
    pane.lines[4] = "left over";
    ListPage(pane);
    EXPECT_EQ(Lines(pane), Padded({})) << int(kind);
  }
}

}  // namespace
