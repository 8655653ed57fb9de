// Stripping the BBS's display codes, wrapping descriptions into the status
// area, and the details shown for the entry under the cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bbsdata/records.h"
#include "panes/entry_details.h"
#include "terminal/video.h"
#include "startup/global_state.h"
#include "test_support.h"

namespace {

// Fills the screen with a character that no test writes, so untouched cells show.
void FillScreen(uint8_t ch) {
  // Each cell is two bytes, the character and then its attribute; 0x07 is light grey on black.
  for (int i = 0; i < VideoBytes; i += 2) {
    VideoMemory[i] = ch;
    VideoMemory[i + 1] = 0x07;
  }
}

class EntryDetailsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobalState();
    // Filled after the reset, so that the dots are what the test finds whatever the reset does to
    // the screen.
    FillScreen('.');
  }
  void TearDown() override { ResetGlobalState(); }
};

// The character after the bar decides how much goes: |0F loses three characters, |a only two. @X
// always takes the next two with it, whatever they are, so @X@X1234 leaves 1234. A code cut off by
// the end of the text is dropped as far as it goes. A bar before a space ends the stripping, which
// is why a| |Bb keeps even its |B.
TEST_F(EntryDetailsTest, StripCodesTable) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain text", "plain text"},
      {"|0Fword", "word"},
      {"|aword", "word"},
      {"|Bword", "word"},
      {"@X1Fword", "word"},
      {"one|A|Btwo", "onetwo"},
      {"one |Atwo|Cthree", "one twothree"},
      {"a| |Bb", "a| |Bb"},
      {"x|  |0Fy", "x|  |0Fy"},
      {"ends with bar|", "ends with bar|"},
      {"|0", ""},
      {"|", "|"},
      {"@X@X1234", "1234"},
      {"|0F|1Fx", "x"},
      {"@X", ""},
      {"@x1Fword", "@x1Fword"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StripCodes(c.in), c.out) << c.in;
}

// Writes text through WrapText as the details do: from (20, 6), 51/50 columns, two lines.
void Wrap(const std::string& text) {
  // Zero-filled, so that a text shorter than the slot is ended by a zero byte; the copy below is
  // capped to stay inside the capacity.
  std::vector<uint8_t> slot(DescriptionSlotSize, 0);
  std::memcpy(slot.data(), text.data(), std::min(text.size(), DescriptionCapacity));
  // The first line starts at the cursor, so it must be placed before the call; 20 and 70 are the
  // columns the text runs between.
  GotoXY(20, 6);
  WrapText(slot.data(), DescriptionCapacity, 20, 70, 2);
}

TEST_F(EntryDetailsTest, WrapTextTable) {
  std::string hundredTwenty;
  // Cycling letters show a character lost or doubled at the break. Of the 120, row 6 takes 51
  // (columns 20 to 70), row 7 takes 50, and the last 19 are not shown.
  for (int i = 0; i < 120; ++i) hundredTwenty.push_back(char('a' + i % 26));
  // Only CR breaks a line; the other control bytes land in cells as they are. Their literals are
  // split because a hex escape would otherwise swallow the following b, c, d or e as another
  // digit.
  struct Case {
    const char* what;
    std::string text;
    std::string row6;  // columns 20-71 (52 cells)
    std::string row7;
  } cases[] = {
      {"short text", "0123456789", "0123456789" + std::string(42, '.'), std::string(52, '.')},
      {"long text", hundredTwenty, hundredTwenty.substr(0, 51) + ".", hundredTwenty.substr(51, 50) + ".."},
      {"CR ends the first line", "0123456789\rsecond line", "0123456789" + std::string(42, '.'),
       "second line" + std::string(41, '.')},
      {"third line not shown", "one\rtwo\rthree", "one" + std::string(49, '.'), "two" + std::string(49, '.')},
      {"codes stripped per line", "|0Fred |Agreen\r@X1Fblue", "red green" + std::string(43, '.'),
       "blue" + std::string(48, '.')},
      {"control bytes show as glyphs",
       std::string("a\x07"
                   "b\x0A"
                   "c\x08"
                   "d\x1B"
                   "e"),
       std::string("a\x07"
                   "b\x0A"
                   "c\x08"
                   "d\x1B"
                   "e") +
           std::string(43, '.'),
       std::string(52, '.')},
  };
  for (const Case& c : cases) {
    // All cases share one screen, so each needs fresh dots to show which cells it left alone.
    FillScreen('.');
    Wrap(c.text);
    EXPECT_EQ(Text(20, 6, 52), c.row6) << c.what;
    EXPECT_EQ(Text(20, 7, 52), c.row7) << c.what;
    // A third line would appear in row 8; row 5 guards against writing above the start.
    EXPECT_EQ(Text(1, 8, 80), std::string(80, '.')) << c.what;
    EXPECT_EQ(Text(1, 5, 80), std::string(80, '.')) << c.what;
  }
}

TEST_F(EntryDetailsTest, WrapTextEmptyOnlyMovesToTheNextRow) {
  Wrap("");
  EXPECT_EQ(Text(1, 6, 80), std::string(80, '.'));
  // An empty text still uses up one row, and the cursor goes to column 1, not to the left edge of
  // 20.
  EXPECT_EQ(WhereY(), 7);
  EXPECT_EQ(WhereX(), 1);
}

TEST_F(EntryDetailsTest, WrapTextFullSlotWithoutTerminator) {
  std::vector<uint8_t> slot(DescriptionSlotSize, 'x');
  // The only zero lies just past the capacity, so the length passed in has to end the text.
  slot[DescriptionCapacity] = 0;
  GotoXY(20, 6);
  WrapText(slot.data(), DescriptionCapacity, 20, 70, 2);
  EXPECT_EQ(Text(20, 6, 52), std::string(51, 'x') + ".");
  EXPECT_EQ(Text(20, 7, 52), std::string(50, 'x') + "..");
}

TEST_F(EntryDetailsTest, WrapTextStopsBeforeTheBottomRows) {
  std::string many;
  for (int i = 0; i < 10; ++i) many += "line\r";
  std::vector<uint8_t> slot(DescriptionSlotSize, 0);
  std::memcpy(slot.data(), many.data(), many.size());
  GotoXY(1, 21);
  // Twenty lines are allowed and ten supplied, but from row 21 only rows 21, 22 and 23 are filled:
  // the screen position ends the output before the line count does.
  WrapText(slot.data(), DescriptionCapacity, 1, 70, 20);
  EXPECT_EQ(Text(1, 23, 4), "line");
  EXPECT_EQ(Text(1, 24, 4), "....");
  EXPECT_EQ(Text(1, 25, 4), "....");
}

Pane FileListPane(const FileHeaderRecord& header, const std::string& description) {
  Pane pane;
  pane.kind = FileList;
  // The entry sits in slot 2 with the slots before it zeroed, so details taken from the wrong slot
  // would come out empty.
  pane.cursorLine = 2;
  pane.headerBuffer.assign(PaneLineCount * FileHeaderRecord::size, 0);
  pane.descriptionBuffer.assign(PaneLineCount * DescriptionSlotSize, 0);
  std::memcpy(&pane.headerBuffer[2 * FileHeaderRecord::size], header.data(), FileHeaderRecord::size);
  // Copied by its own length, so the description must fit in one slot; the zeroed buffer supplies
  // the terminator.
  std::memcpy(&pane.descriptionBuffer[2 * DescriptionSlotSize], description.data(), description.size());
  return pane;
}

TEST_F(EntryDetailsTest, FileDetails) {
  FileHeaderRecord header;
  header.setFileName("ARCHIVE.ZIP");
  header.setUploader("Jane Operator");
  header.setFileSize(1234567);
  // DOS packs the year since 1980 above bit 8, the month in bits 5 to 8 and the day in the low
  // five: 1980 + 44 = 2024, month 2 + 1 is not applied, so see the shown date for the result.
  header.setFileDate(uint16_t((44 << 9) | (2 << 5) | 14));  // 15.3.2024
  Pane pane = FileListPane(header, "A useful archive");
  TextColor(7);
  TextBackground(0);
  ShowEntryDetails(pane);
  EXPECT_EQ(Text(30, 4, 12), "ARCHIVE.ZIP ");
  EXPECT_EQ(Text(53, 4, 20), "Jane Operator       ");
  // Right-aligned in 12 columns: three blanks and nine characters, followed by two more blanks.
  EXPECT_EQ(Text(30, 5, 14), "   1.234.567  ");
  EXPECT_EQ(Text(53, 5, 10), "15.3.2024 ");
  EXPECT_EQ(Text(20, 6, 50), "A useful archive" + std::string(34, ' '));
  EXPECT_EQ(Text(20, 7, 50), std::string(50, ' '));
  EXPECT_EQ(Text(70, 6, 1), " ");  // blanked up to the last column a line can reach
  EXPECT_EQ(Text(71, 6, 1), ".");
  EXPECT_EQ(Attr(30, 4), 0x07);

  // A full first line, then a shorter description: nothing of the first stays.
  Pane longPane = FileListPane(header, std::string(60, 'L'));
  ShowEntryDetails(longPane);
  EXPECT_EQ(Text(70, 6, 1), "L");
  // Drawn without refilling the screen, so the 51 L's in row 6 must be overwritten: 16 characters
  // of text and 35 blanks.
  ShowEntryDetails(pane);
  EXPECT_EQ(Text(20, 6, 51), "A useful archive" + std::string(35, ' '));
}

// Every digit of a size is shown, also past the 12 columns, and a shorter
// size shown next leaves nothing of a longer one.
TEST_F(EntryDetailsTest, FileSizesKeepEveryDigit) {
  // Order matters, as the screen is not refilled between sizes: 5 comes right after a 13-character
  // size and must blank all of it. 2147483647 is the largest value the field's type holds.
  const std::pair<int32_t, std::string> sizes[] = {
      {999999999, " 999.999.999  "},
      {1000000000, "1.000.000.000 "},
      {2147483647, "2.147.483.647 "},
      {5, "           5  "},
  };
  for (const auto& [size, shown] : sizes) {
    FileHeaderRecord header;
    header.setFileName("BIG.ISO");
    header.setFileSize(size);
    Pane pane = FileListPane(header, "");
    ShowEntryDetails(pane);
    EXPECT_EQ(Text(30, 5, 14), shown) << size;
  }
}

TEST_F(EntryDetailsTest, FileWithoutDateShowsBlankDate) {
  FileHeaderRecord header;
  header.setFileName("NODATE.TXT");
  // All bits set would unpack to month 15, so it cannot be a real date; the field is blanked, not
  // skipped, or the dots would still show.
  header.setFileDate(0xFFFF);
  Pane pane = FileListPane(header, "");
  ShowEntryDetails(pane);
  EXPECT_EQ(Text(53, 5, 10), std::string(10, ' '));
}

TEST_F(EntryDetailsTest, UserDetailsShowTheEmptyName) {
  Pane pane;
  pane.kind = Users;
  pane.cursorLine = 1;
  pane.userBuffer.assign(PaneLineCount * UserRecord::size, 0);
  UserRecord user;
  user.setDetailText("Somewhere");
  user.setDetailNumber(42);
  // Slot 1 matches cursorLine. The name is never set, so its row is expected as 35 blanks, which
  // also wipe what stood there.
  std::memcpy(&pane.userBuffer[UserRecord::size], user.data(), UserRecord::size);
  ShowEntryDetails(pane);
  EXPECT_EQ(Text(30, 4, 35), std::string(35, ' '));
  EXPECT_EQ(Text(30, 5, 35), "Somewhere" + std::string(26, ' '));
  EXPECT_EQ(Text(30, 6, 5), "00042");
}

TEST_F(EntryDetailsTest, OtherKindsLeaveTheStatusAreaAlone) {
  for (uint8_t kind : {FilePaths, MessageGroups, MessageAreas, MessageList, Protocols, Limits, None}) {
    // The buffers are not filled, so these kinds must be turned away before any record is read.
    Pane pane;
    pane.kind = kind;
    ShowEntryDetails(pane);
    for (int row = 3; row <= 8; ++row) EXPECT_EQ(Text(1, row, 80), std::string(80, '.')) << int(kind);
  }
}

}  // namespace
