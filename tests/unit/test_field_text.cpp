// The readable field-description texts and the 45-byte entries they become.
#include <gtest/gtest.h>

#include <string>

#include "editor/field_description.h"
#include "field_text.h"

namespace {

// Checks the path from readable text to binary entry and back: parsing, the error for each kind of
// bad line, encoding with decoding, and the bytes a field takes in its record. The parser yields
// either a full list of fields or one error with its file and line. The byte counts matter to it
// too, since they decide whether a field still fits the record.
TEST(FieldText, ParsesFieldsInFileOrder) {
  const FieldTextResult r = ParseFieldText(
      "# a comment\n"
      "\n"
      "  7 12 EditText File name   # after the field\n"
      "0 4 Number Text offset\r\n"
      "6 0 LabelledFlags Attribute\n"
      "20 3 7 Reserved\n"
      "22 15 Password Secret",
      "t.txt", 128);
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.fields.size(), 5u);
  // The order of the text is kept, not sorted by offset: 7 comes before 0.
  EXPECT_EQ(r.fields[0].offset, 7);
  EXPECT_EQ(r.fields[0].size, 12);
  EXPECT_EQ(r.fields[0].type, EditText);
  // Blanks inside a label stay, while those before the trailing comment go.
  EXPECT_EQ(r.fields[0].label, "File name");
  // The carriage return of a DOS line end is not part of the label.
  EXPECT_EQ(r.fields[1].label, "Text offset");
  EXPECT_EQ(r.fields[2].type, LabelledFlags);
  // A type may be given by number, even one without a name here.
  EXPECT_EQ(r.fields[3].type, 7);
  EXPECT_EQ(r.fields[4].type, Password);
}

TEST(FieldText, FaultsNameTheFileAndLine) {
  const std::string manyFields = [] {
    std::string s;
    for (int i = 0; i <= 256; ++i) s += std::to_string(i) + " 1 Number Byte " + std::to_string(i) + "\n";
    return s;
  }();
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"0 1 Numbr Count\n", "t.txt:1: unknown type 'Numbr'"},
      {"# head\n0 x Number Count\n", "t.txt:2: bad size 'x' (0 to 255)"},
      {"0 256 EditText Name\n", "t.txt:1: bad size '256' (0 to 255)"},
      {"65536 1 Number Count\n", "t.txt:1: bad offset '65536' (0 to 65535)"},
      {"-1 1 Number Count\n", "t.txt:1: bad offset '-1' (0 to 65535)"},
      {"0 1 Number\n", "t.txt:1: expected: offset size type label"},
      {"0 3 Number Count\n", "t.txt:1: Number has size 1, 2, 4, 11 or 12"},
      {"0 9 LabelledFlags Bits\n", "t.txt:1: LabelledFlags names a flag label row 0 to 8"},
      {"0 0 EditText Name\n", "t.txt:1: a text needs a capacity of 1 to 255"},
      {"120 8 EditText Name\n", "t.txt:1: field 'Name' ends at byte 129, past the 128-byte record"},
      {"0 1 Number A\n1 1 Number A\n", "t.txt:2: label 'A' is used twice"},
      {"0 1 Number Seventeen letters\n", "t.txt:1: label 'Seventeen letters' is longer than 16 characters"},
      {"", "t.txt:1: no fields"},
      {"# only\n# comments\n", "t.txt:2: no fields"},
      {manyFields, "t.txt:257: more than 256 fields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    // The long text needs the larger record: its byte 128 would otherwise run past a 128-byte one
    // before the count of fields is reached.
    const FieldTextResult r = ParseFieldText(c.text, "t.txt", c.text.size() > 1000 ? 6144 : 128);
    EXPECT_EQ(r.error, c.error);
    // One bad line drops everything, including good fields read before it, such as the first 'A'
    // of the duplicate pair.
    EXPECT_TRUE(r.fields.empty());
  }
}

TEST(FieldText, EntriesRoundTripThroughTheirBytes) {
  FieldDescriptor d;
  d.offset = 0x1234;
  d.size = 60;
  d.type = DirectoryPath;
  d.label = std::string(50, 'L');  // longer than an entry holds
  const std::string bytes = EncodeFieldFile({d});
  ASSERT_EQ(bytes.size(), FieldDescriptorSize);
  const auto* e = reinterpret_cast<const uint8_t*>(bytes.data());
  // The offset is stored low byte first, whatever the host's own byte order.
  EXPECT_EQ(e[0], 0x34);
  EXPECT_EQ(e[1], 0x12);
  // The stored length is that of the shortened label: 45 bytes less the 5 before the text leave
  // 40.
  EXPECT_EQ(e[4], 40);
  const FieldDescriptor back = DecodeFieldDescriptor(e);
  EXPECT_EQ(back.offset, 0x1234);
  EXPECT_EQ(back.size, 60);
  EXPECT_EQ(back.type, DirectoryPath);
  EXPECT_EQ(back.label, std::string(40, 'L'));

  // A damaged length byte never reads past the entry.
  uint8_t damaged[FieldDescriptorSize] = {};
  // The claimed 255 is held to 40, and the zero bytes count as characters, so the label still has
  // 40 of them.
  damaged[4] = 255;
  EXPECT_EQ(DecodeFieldDescriptor(damaged).label.size(), 40u);
}

// Texts with a length byte take their capacity plus one (30 gives 31), while ZeroTerminatedText
// takes just its size. Number sizes 11 and 12 are codes for one and two bytes. A result of 0 marks
// a type or size that cannot be used.
TEST(FieldText, BytesTakenByEachType) {
  struct Case {
    uint8_t type, size;
    uint32_t bytes;
  } cases[] = {
      {ReadOnlyText, 0, 1},
      {EditText, 30, 31},
      {DirectoryPath, 60, 61},
      {Password, 15, 16},
      {ZeroTerminatedText, 21, 21},
      {PackedDate, 2, 2},
      {Number, 1, 1},
      {Number, 2, 2},
      {Number, 4, 4},
      {Number, 11, 1},
      {Number, 12, 2},
      {Number, 3, 0},
      {FlagBits32, 0, 4},
      {YesNo, 0, 1},
      {DateTimeRecord, 12, 12},
      {LabelledFlags, 8, 1},
      {PackedDateTime, 4, 4},
      {7, 10, 0},
      {13, 10, 0},
      {0, 10, 0},
  };
  for (const Case& c : cases) {
    FieldDescriptor d;
    d.type = c.type;
    d.size = c.size;
    // The casts make the message show numbers; a uint8_t would print as a character.
    EXPECT_EQ(FieldByteCount(d), c.bytes) << "type " << int(c.type) << " size " << int(c.size);
  }
}

}  // namespace
