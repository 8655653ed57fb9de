// The value text of every field type, the flag texts and the flag label table.
#include "editor/record_display.h"

#include "terminal/video.h"
#include "dos/text_helpers.h"

// Turns the raw bytes of a record into display text and draws label and value rows. FieldValueText
// first has FieldInsideRecord check the field's range, then picks a formatter by type; the
// formatters check no bounds themselves. ShowFieldValue pads that text, and RedrawFieldPage
// repeats it per row.
const char* const FlagLabelTable[FlagLabelRows][8] = {
    {"Checked", "No-KIll", "Offline", "N/A", "Private", "Deleted", "N/A", "N/A"},
    {"Deleted", "ClearSc", "MorePro", "Ansi", "No Kill", "Ign-fp's", "FullEd", "Quiet"},
    {"Ign-RatI", "HiBiT's", "AmiDate", "Ign_phou", "Exclude", "Avatar", "Ign_Menu", "Ign_Mess"},
    {"NoSPage", "LogonPag", "HoldMail", "CombMail", "Female?", "Guest", "N/A", "N/A"},
    {"PV |N/A", "PV |N/A", "PV |N/A", "PV |N/A", "PV |N/A", "PV |N/A", "PV |N/A", "PV |N/A"},
    {"KeepOff", "AlloOff", "SortDat", "SortAlp", "MlistOn", "Newfile", "NoUpDes", "MlistEz"},
    {"N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A"},
    {"Enabled", "batch", "N/A", "BothDir", "Up/Down", "BiDir", "N/A", "N/A"},
    {"NewUser", "Upload", "Download", "ReadMail", "PostMail", "OutSide", "Chat", "Paged"},
};

namespace {

constexpr uint8_t ValueWidth = 60;
// Labels start at column 3, so values fill columns 19 to 78. The field loop in the record editor
// uses 19 and 16 as plain numbers, which must change with this.
constexpr uint8_t LabelWidth = 16;

// Low byte first, read bytewise so that p needs no alignment: 34h 12h gives 1234h.
uint16_t WordAt(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t LongAt(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

ShortString StoredString(const uint8_t* p, uint8_t capacity) {
  // A stored length above the capacity is cut, so a damaged length byte cannot pull in the next
  // field.
  size_t n = p[0] > capacity ? capacity : p[0];
  return ShortString(reinterpret_cast<const char*>(p + 1), n);
}

ShortString DateText(int day, int month, int year) {
  return NumberText(day) + "." + NumberText(month) + "." + NumberText(year);
}

ShortString DateTimeText(int day, int month, int year, int hour, int minute, int second) {
  return DateText(day, month, year) + " | " + NumberText(hour) + ":" + NumberText(minute) + ":" + NumberText(second);
}

ShortString PackedDateText(uint16_t w) {
  uint16_t year, month, day;
  // FFFFh is the BBS's "no date": nothing to show.
  if (!UnpackDate(w, year, month, day)) return "";
  return DateText(day, month, year);
}

// Here size is a format code: 11 and 12 are the signed byte and word. FFh shows as 255 under 1 but
// as -1 under 11.
ShortString NumberValueText(uint8_t size, const uint8_t* p) {
  switch (size) {
    case 1: return ZeroFillExact(p[0], 3) + " BiTS:" + BitsText(p[0]);
    case 2: return NumberText(WordAt(p));
    case 4: return NumberText(int32_t(LongAt(p)));
    case 11: return NumberText(int8_t(p[0]));
    case 12: return NumberText(int16_t(WordAt(p)));
    default: return "";
  }
}

ShortString PackedDateTimeText(uint32_t v) {
  // Date in the high word, time in the low one, seconds halved: 5A21645Ch gives 1.1.2025 and
  // 12:34:56. No value counts as "no date" here.
  uint16_t date = uint16_t(v >> 16), time = uint16_t(v);
  return DateTimeText(date & 31, (date >> 5) & 15, (date >> 9) + 1980, time >> 11, (time >> 5) & 63, (time & 31) * 2);
}

}  // namespace

ShortString BitsText(uint8_t b) {
  ShortString s = "[";
  // Bit 7 comes first: 5 gives [-----X-X].
  for (int bit = 7; bit >= 0; --bit) s += (b >> bit) & 1 ? 'X' : '-';
  return s + "]";
}

ShortString FlagBitsText(const uint8_t* fourBytes) {
  ShortString s = "[|";
  for (int i = 0; i < 4; ++i) {
    for (int bit = 7; bit >= 0; --bit) s += (fourBytes[i] >> bit) & 1 ? 'X' : '-';
    s += '|';
  }
  return s + "]";
}

ShortString LabelledFlagsText(uint8_t row, uint8_t b) {
  if (row >= FlagLabelRows) return "";
  ShortString s;
  for (int bit = 7; bit >= 0; --bit) {
    ShortString piece = ShortString(FlagLabelTable[row][bit]) + " ";
    // Case alone tells set from clear, so the table's mixed spelling is folded either way: 08h in
    // row 1 raises only ANSI.
    s += (b >> bit) & 1 ? UpperCase(piece) : LowerCase(piece);
  }
  return Capped(s);
}

bool FieldInsideRecord(const FieldDescriptor& d, size_t recordSize) {
  uint32_t n = FieldByteCount(d);
  // The end may equal the record size: 8 bytes at offset 120 fit 128, at 121 they do not.
  return n > 0 && size_t(d.offset) + n <= recordSize;
}

ShortString FieldValueText(const FieldDescriptor& d, RecordView record) {
  if (!FieldInsideRecord(d, record.size)) return "";
  const uint8_t* p = record.data + d.offset;
  switch (d.type) {
    case ReadOnlyText:
    case EditText:
    case DirectoryPath: return StoredString(p, d.size);
    // The mask has a fixed length, so it does not give away the password's.
    case Password: return p[0] == 0 ? "" : "********";
    case PackedDate: return PackedDateText(WordAt(p));
    case ZeroTerminatedText: {
      size_t n = 0;
      while (n < d.size && p[n] != 0) ++n;
      return ShortString(reinterpret_cast<const char*>(p), n);
    }
    case Number: return NumberValueText(d.size, p);
    case FlagBits32: return FlagBitsText(p);
    case YesNo: return p[0] != 0 ? "JOP / nop" : "jop / NOP";
    case DateTimeRecord:
      // Stored as words in the order year, month, day, hour, minute, second.
      return DateTimeText(WordAt(p + 4), WordAt(p + 2), WordAt(p), WordAt(p + 6), WordAt(p + 8), WordAt(p + 10));
    // For this type d.size selects the label row; one flag byte is read.
    case LabelledFlags: return LabelledFlagsText(d.size, p[0]);
    case PackedDateTime: return PackedDateTimeText(LongAt(p));
    default: return "";
  }
}

void ShowFieldValue(const FieldDescriptor& d, RecordView record) {
  // The padding wipes what remains of a longer earlier value.
  WriteCells(PadRight(FieldValueText(d, record), ValueWidth));
}

void RedrawFieldPage(size_t topField, size_t rows, const std::vector<FieldDescriptor>& fields, RecordView record) {
  for (size_t i = 0; i < rows && topField + i < fields.size(); ++i) {
    const FieldDescriptor& d = fields[topField + i];
    GotoXY(3, uint8_t(3 + i));
    WriteCells(PadRight(d.label, LabelWidth));
    ShowFieldValue(d, record);
  }
}
