// Value texts of every field type, the flag texts, and the record editor's
// page of fields as a table of key presses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/record_display.h"
#include "editor/field_page.h"

namespace {

// Tables of cases drive two parts of the record editor: the text shown for a field's bytes, and
// the movement of the cursor over a page of fields. A value case pairs a FieldDescriptor with raw
// record bytes and goes through FieldValueText, which must give an empty text when the field does
// not fit the record. A page case starts from FirstFieldPage, feeds its keys one by one to
// MoveOnFieldPage and compares where the page ends up.
struct ValueCase {
  const char* name;
  FieldDescriptor field;
  std::vector<uint8_t> bytes;  // the record from offset 0
  std::string text;
};

FieldDescriptor F(uint16_t offset, uint8_t size, uint8_t type) { return FieldDescriptor{offset, size, type, "x"}; }

TEST(RecordDisplay, ValueTextOfEveryFieldType) {
  // PackedDate counts month and day from 0, PackedDateTime from 1. So 1E46h (year 15, month 2, day
  // 6) and 1E67h (year 15, month 3, day 7) both show 7.3.1995; the time 48A5h is 9 hours, 5
  // minutes and 5 two-second steps. For Number, sizes 11 and 12 are codes for signed values of one
  // and two bytes, and for LabelledFlags the size picks the row of labels. Bits are shown highest
  // first.
  const ValueCase cases[] = {
      {"text by its length byte", F(0, 10, EditText), {3, 'a', 'b', 'c', 'd'}, "abc"},
      {"length byte beyond capacity", F(0, 2, ReadOnlyText), {9, 'a', 'b', 'c'}, "ab"},
      {"directory path", F(0, 8, DirectoryPath), {3, 'C', ':', '\\'}, "C:\\"},
      {"packed date 7 March 1995", F(0, 2, PackedDate), {0x46, 0x1E}, "7.3.1995"},
      {"packed date 0", F(0, 2, PackedDate), {0, 0}, "1.1.1980"},
      {"packed date FFFFh is no date", F(0, 2, PackedDate), {0xFF, 0xFF}, ""},
      {"zero-terminated", F(0, 8, ZeroTerminatedText), {'a', 'b', 0, 'c'}, "ab"},
      {"zero-terminated full", F(0, 3, ZeroTerminatedText), {'a', 'b', 'c', 'd'}, "abc"},
      {"zero-terminated empty", F(0, 3, ZeroTerminatedText), {0, 'b'}, ""},
      {"byte 5 with its bits", F(0, 1, Number), {5}, "005 BiTS:[-----X-X]"},
      {"byte 0", F(0, 1, Number), {0}, "000 BiTS:[--------]"},
      {"byte 255", F(0, 1, Number), {255}, "255 BiTS:[XXXXXXXX]"},
      {"word", F(0, 2, Number), {0xFF, 0xFF}, "65535"},
      {"longint", F(0, 4, Number), {0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
      {"shortint", F(0, 11, Number), {0xFF}, "-1"},
      {"integer", F(0, 12, Number), {0x00, 0x80}, "-32768"},
      {"number of another size", F(0, 3, Number), {1, 2, 3}, ""},
      {"four flag bytes", F(0, 0, FlagBits32), {0x81, 0, 0, 0xFF}, "[|X------X|--------|--------|XXXXXXXX|]"},
      {"yes", F(0, 0, YesNo), {2}, "JOP / nop"},
      {"no", F(0, 0, YesNo), {0}, "jop / NOP"},
      {"date and time record", F(0, 12, DateTimeRecord), {0xCB, 7, 3, 0, 7, 0, 9, 0, 5, 0, 0, 0}, "7.3.1995 | 9:5:0"},
      {"packed DOS date and time", F(0, 4, PackedDateTime), {0xA5, 0x48, 0x67, 0x1E}, "7.3.1995 | 9:5:10"},
      {"labelled flags row 7", F(0, 7, LabelledFlags), {3}, "n/a n/a bidir up/down bothdir n/a BATCH ENABLED "},
      {"labelled flags row above 8", F(0, 9, LabelledFlags), {3}, ""},
      {"password shows no characters", F(0, 15, Password), {6, 's', 'e', 'c', 'r', 'e', 't'}, "********"},
      {"empty password", F(0, 15, Password), {0, 's'}, ""},
      {"type 7 shows nothing", F(0, 4, 7), {1, 2, 3, 4}, ""},
      {"type 13 shows nothing", F(0, 4, 13), {1, 2, 3, 4}, ""},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> record = c.bytes;
    // Zeros up to 16 bytes let the widest field fit: a password of capacity 15 plus its length
    // byte.
    record.resize(16, 0);
    EXPECT_EQ(FieldValueText(c.field, RecordView{record.data(), record.size()}), c.text);
  }
}

TEST(RecordDisplay, FieldsReachingOutsideTheRecordShowNothing) {
  // Five bytes: the number would end at 6, and the text of capacity 10 at 12 although its stored
  // length of 3 would fit. Capacity 3 ends exactly at 5 and is shown.
  std::vector<uint8_t> record = {0, 3, 'a', 'b', 'c'};
  RecordView view{record.data(), record.size()};
  EXPECT_EQ(FieldValueText(F(2, 4, Number), view), "");
  EXPECT_EQ(FieldValueText(F(1, 10, EditText), view), "");
  EXPECT_EQ(FieldValueText(F(1, 3, EditText), view), "abc");
  // In 16 bits 65535 + 1 + 255 would wrap to 255 and seem to lie inside the record, so the sum
  // must be made in a wider type.
  EXPECT_FALSE(FieldInsideRecord(F(65535, 255, EditText), 6144));
}

TEST(RecordDisplay, LongLabelledFlagsAreCutByTheValueWidthOnly) {
  EXPECT_EQ(LabelledFlagsText(2, 0).size(), 67u);
  EXPECT_EQ(BitsText(5), "[-----X-X]");
}

struct PageCase {
  const char* name;
  size_t fields;
  std::string keys;  // upper-cased movement bytes
  size_t topField, cursorRow;
};

TEST(FieldPageWalk, MovementKeys) {
  // A page has 21 rows, so topField goes no higher than fields - 21, and paging moves it by 20.
  // With 45 fields PgDn gives 20, then 24 instead of 40, and PgUp from there gives 4.
  const PageCase cases[] = {
      {"one field: nothing moves", 1, "PHQIOG", 0, 0},
      {"21 fields fit one page", 21, "O", 0, 20},
      {"22 fields: down scrolls at the last row", 22, std::string(21, 'P'), 1, 20},
      {"22 fields: down stops at the last field", 22, std::string(30, 'P'), 1, 20},
      {"up on the first row scrolls back", 22, std::string(21, 'P') + std::string(21, 'H'), 0, 0},
      {"30 fields: end", 30, "O", 9, 20},
      {"30 fields: end then pgup does nothing", 30, "OI", 9, 20},
      {"30 fields: home", 30, "OG", 0, 0},
      {"45 fields: pgdn", 45, "Q", 20, 0},
      {"45 fields: pgdn twice", 45, "QQ", 24, 0},
      {"45 fields: pgdn three times", 45, "QQQ", 24, 0},
      {"45 fields: pgup from 24", 45, "QQI", 4, 0},
      {"pgdn keeps the cursor row", 45, "PPQ", 20, 2},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    FieldPage page = FirstFieldPage(c.fields);
    for (char k : c.keys) MoveOnFieldPage(page, uint8_t(k));
    EXPECT_EQ(page.topField, c.topField);
    EXPECT_EQ(page.cursorRow, c.cursorRow);
    // The sum is the selected field, which must exist whatever keys were pressed.
    EXPECT_LE(page.topField + page.cursorRow, page.lastField);
  }
}

}  // namespace
