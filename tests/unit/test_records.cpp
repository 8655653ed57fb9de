// The BBS record types against hand-made bytes, each field's place confirmed
// by the record editor's description of the same record (written apart from
// the accessors, from the BBS's own layouts), and damaged records read safely.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bbsdata/records.h"
#include "editor/field_description.h"
#include "test_support.h"

namespace {

// Each record type is described by a table of Field entries, from which CheckRoundTrip builds the
// expected bytes without the accessors, reads them through the getters and writes them again
// through the setters. Where DescriptionOf names a description file, each field must also be found
// there by offset and width. Bits, indexed fields, cut texts and zero-terminated names do not fit
// that table and have tests of their own. The last tests fill whole records with one byte value
// and check that the text getters stay within bounds.
enum class Kind { Number, Text };

// One field of a record: where it lies, a value, and the accessors for it.
template <class R>
struct Field {
  // The getter's name as written in the macro, shown in the trace when a check fails.
  const char* name;
  size_t offset;
  Kind kind;
  // A text takes width + 1 bytes in the record, because its length byte is not counted here.
  size_t width;  // bytes of a number; capacity of a text
  uint32_t number;
  std::string text;
  // Only the pair that matches kind is set, the other two functions are null. Code must therefore
  // look at kind before it calls one.
  std::function<uint32_t(const R&)> getNumber;
  std::function<void(R&, uint32_t)> setNumber;
  std::function<ShortString(const R&)> getText;
  std::function<void(R&, const ShortString&)> setText;
};

// Values travel as uint32_t, and the setter casts back to the getter's own return type. A signed
// getter thus still round-trips: 80000001h comes back from a negative long as the same 32 bits. A
// 16-bit getter must be unsigned for a value such as FFFFh, or widening would turn it into
// FFFFFFFFh.
#define NUMBER(R, get, set, off, width, value)                                                                               \
  Field<R> {                                                                                                                 \
#get, off, Kind::Number, width, uint32_t(value), "",                                                                     \
        [](const R&                                                                                                          \
               r) { return uint32_t(r.get()); },                                                                             \
                                              [](R & r,                                                                      \
                                                 uint32_t                                                                    \
                                                     v) { r.set(static_cast<decltype(std::declval<R>().get())>(v)); },       \
                                                                                                                    nullptr, \
                                                                                                                    nullptr  \
  }
#define TEXT(R, get, set, off, cap, value)                                                \
  Field<R> {                                                                              \
#get, off, Kind::Text, cap, 0, value, nullptr, nullptr,                               \
        [](const R& r) { return r.get(); }, [](R & r, const ShortString& s) { r.set(s); } \
  }

// Lays the fields out by hand: little-endian numbers, a length byte before each text.
template <class R>
std::vector<uint8_t> HandMade(const std::vector<Field<R>>& fields) {
  // Bytes that no field covers stay 0, and the comparison in CheckRoundTrip relies on that to
  // catch a setter that writes outside its field.
  std::vector<uint8_t> b(R::size, 0);
  for (const auto& f : fields) {
    if (f.kind == Kind::Number) {
      // Lowest byte first: A1B2h at offset 41 puts B2h at 41 and A1h at 42.
      for (size_t i = 0; i < f.width; ++i) b[f.offset + i] = uint8_t(f.number >> (8 * i));
    } else {
      // The text must not exceed the field's capacity, since nothing here cuts it and a longer one
      // would run into the next field.
      b[f.offset] = uint8_t(f.text.size());
      for (size_t i = 0; i < f.text.size(); ++i) b[f.offset + 1 + i] = uint8_t(f.text[i]);
    }
  }
  return b;
}

// The record editor's description file of each record type (none for the
// message records, which the editor does not open).
template <class R>
const char* DescriptionOf() {
  // Null makes CheckRoundTrip skip the comparison with a description. A record type that has one
  // needs a specialization, declared before its first use.
  return nullptr;
}
template <>
const char* DescriptionOf<FileAreaRecord>() {
  return "ezfiles-.DAT";
}
template <>
const char* DescriptionOf<FilePathRecord>() {
  return "ezfilept.DAT";
}
template <>
const char* DescriptionOf<FileHeaderRecord>() {
  return "EZFLH---.DAT";
}
template <>
const char* DescriptionOf<UserRecord>() {
  return "ezuserse.DAT";
}
template <>
const char* DescriptionOf<ProtocolRecord>() {
  return "ezprotoc.DAT";
}
template <>
const char* DescriptionOf<LimitRecord>() {
  return "ezlimits.DAT";
}
template <>
const char* DescriptionOf<CallerRecord>() {
  return "ezlast--.DAT";
}
template <>
const char* DescriptionOf<AddOnApplRecord>() {
  return "pvapply-.DAT";
}
template <>
const char* DescriptionOf<AddOnKickRecord>() {
  return "pvboard-.DAT";
}
template <>
const char* DescriptionOf<AddOnOneRecord>() {
  return "pvone---.DAT";
}

// True when the description has a field at the accessor's offset of the accessor's width.
template <class R>
bool DescribedAt(const Field<R>& f) {
  // Needs a record type whose DescriptionOf is not null, because the name is appended to a string;
  // CheckRoundTrip tests that first.
  const std::string bytes = ReadHostFile(BuildDir() + "/" + DescriptionOf<R>());
  // Goes in steps of whole descriptors, so an incomplete one at the end is not decoded.
  for (size_t at = 0; at + FieldDescriptorSize <= bytes.size(); at += FieldDescriptorSize) {
    const FieldDescriptor d = DecodeFieldDescriptor(reinterpret_cast<const uint8_t*>(bytes.data() + at));
    // Offset and size decide; the descriptor's type is not compared.
    if (d.offset == f.offset && d.size == f.width) return true;
  }
  return false;
}

// Reading hand-made bytes gives the values; writing the values into a zero
// record gives exactly the hand-made bytes, nothing else touched.
template <class R>
void CheckRoundTrip(const std::vector<Field<R>>& fields) {
  // Two records are used so that getters and setters are checked apart: read holds the hand-made
  // bytes, written starts at zero and is filled only by setters. If both worked on one record, a
  // getter and a setter sharing the same wrong offset would agree with each other.
  const std::vector<uint8_t> hand = HandMade(fields);
  R read;
  std::copy(hand.begin(), hand.end(), read.bytes.begin());
  R written;
  for (const auto& f : fields) {
    SCOPED_TRACE(f.name);
    if (DescriptionOf<R>()) {
      EXPECT_TRUE(DescribedAt(f)) << "no field of " << f.width << " bytes at " << f.offset;
    }
    if (f.kind == Kind::Number) {
      EXPECT_EQ(f.getNumber(read), f.number);
      f.setNumber(written, f.number);
    } else {
      EXPECT_EQ(f.getText(read), f.text);
      f.setText(written, f.text);
    }
  }
  // Compared after all fields are set, so a setter that damages a field written before it shows up
  // too.
  EXPECT_EQ(std::vector<uint8_t>(written.bytes.begin(), written.bytes.end()), hand);
}

TEST(Records, FileAreaRoundTrip) {
  using R = FileAreaRecord;
  CheckRoundTrip<R>({
      TEXT(R, areaName, setAreaName, 0, 30, "Archivers & Packers"),
      NUMBER(R, pathNumber, setPathNumber, 41, 2, 0xA1B2),
  });
  // The group numbers take an index and so have no Field entry. Four single bytes lie at 34 to 37;
  // slot 3 is at 37 and holds 13.
  R a;
  for (int i = 0; i < 4; ++i) a.setGroupNumber(i, uint8_t(10 + i));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.Byte(34 + i), 10 + i);
  EXPECT_EQ(a.groupNumber(3), 13);
}

TEST(Records, FilePathRoundTrip) {
  using R = FilePathRecord;
  CheckRoundTrip<R>({
      TEXT(R, pathText, setPathText, 0, 60, "C:\\BBS\\FILES\\UTILS\\"),
      TEXT(R, filesBbsName, setFilesBbsName, 61, 60, "C:\\BBS\\FILES\\UTILS\\FILES.BBS"),
      NUMBER(R, ownNumber, setOwnNumber, 133, 2, 0x0203),
      NUMBER(R, pathFlags, setPathFlags, 145, 1, 0x09),
  });
  // Bit 0 alone decides: 01h sets just that bit, FEh sets all the others.
  R p;
  p.setPathFlags(0x01);
  EXPECT_TRUE(p.onCdRom());
  p.setPathFlags(0xFE);
  EXPECT_FALSE(p.onCdRom());
}

TEST(Records, FileHeaderRoundTrip) {
  using R = FileHeaderRecord;
  // The values have their top bits set where a wrong sign or width would show: FFFEh and FFFFh
  // must come back unsigned, while fileSize is a signed long, as the -2 below confirms.
  CheckRoundTrip<R>({
      NUMBER(R, textOffset, setTextOffset, 0, 4, 0x01020304),
      NUMBER(R, textLength, setTextLength, 4, 2, 0x0801),
      NUMBER(R, entryFlags, setEntryFlags, 6, 1, 0x21),
      TEXT(R, fileName, setFileName, 7, 12, "ZAPARC21.ZIP"),
      NUMBER(R, pathNumber, setPathNumber, 20, 2, 0xFFFE),
      NUMBER(R, fileSize, setFileSize, 22, 4, 0x80000001u),
      NUMBER(R, fileDate, setFileDate, 26, 2, 0xFFFF),
      TEXT(R, uploader, setUploader, 35, 35, "Orla Fenwick"),
  });
  R h;
  h.SetLong(22, -2);
  EXPECT_EQ(h.fileSize(), -2);
  // The deleted mark of a file entry is bit 20h; DFh is every other bit.
  h.setEntryFlags(0x20);
  EXPECT_TRUE(h.deleted());
  h.setEntryFlags(0xDF);
  EXPECT_FALSE(h.deleted());
}

TEST(Records, MessageRecordsRoundTrip) {
  CheckRoundTrip<MessageAreaRecord>({
      TEXT(MessageAreaRecord, areaName, setAreaName, 0, 30, "Local: General Chatter"),
  });
  using R = MessageHeaderRecord;
  // The subject is filled to its capacity of 72, from the length byte at 113 to the last character
  // at 185.
  CheckRoundTrip<R>({
      NUMBER(R, headerFlags, setHeaderFlags, 30, 1, 0x41),
      TEXT(R, subject, setSubject, 113, 72, std::string(72, 'S')),
  });
  R m;
  // Here the deleted mark is bit 0, not 20h as in the file header.
  m.setHeaderFlags(0x01);
  EXPECT_TRUE(m.deleted());
  m.setHeaderFlags(0xFE);
  EXPECT_FALSE(m.deleted());
}

TEST(Records, UserAndListRecordsRoundTrip) {
  // The name takes bytes 0 to 35 and detailText starts right behind it at 36, so a capacity one
  // too large would overlap.
  CheckRoundTrip<UserRecord>({
      TEXT(UserRecord, userName, setUserName, 0, 35, "Bastian Harrowgate"),
      TEXT(UserRecord, detailText, setDetailText, 36, 35, "Byteweaver"),
      NUMBER(UserRecord, detailNumber, setDetailNumber, 88, 2, 32000),
  });
  CheckRoundTrip<ProtocolRecord>({
      TEXT(ProtocolRecord, protocolName, setProtocolName, 0, 15, "Zmodem-8K"),
  });
  CheckRoundTrip<LimitRecord>({
      NUMBER(LimitRecord, listNumber, setListNumber, 21, 2, 0x7D00),
  });
  CheckRoundTrip<CallerRecord>({
      TEXT(CallerRecord, callerName, setCallerName, 1, 35, std::string(35, 'c')),
  });
}

TEST(Records, AddOnRecordsRoundTrip) {
  CheckRoundTrip<AddOnApplRecord>({
      TEXT(AddOnApplRecord, listName, setListName, 39, 25, "Co-Sysop Application"),
  });
  CheckRoundTrip<AddOnKickRecord>({
      TEXT(AddOnKickRecord, listName, setListName, 36, 20, std::string(20, 'k')),
  });
  // The last field ends with the record.
  CheckRoundTrip<AddOnOneRecord>({
      TEXT(AddOnOneRecord, listName, setListName, 121, 60, std::string(60, 'o')),
  });
}

TEST(Records, GroupNameIsZeroTerminated) {
  GroupRecord g;
  g.setGroupName("Utilities");
  const char expect[] = "Utilities";
  // sizeof counts the closing zero, so ten bytes are compared. The first is already a letter: this
  // name has no length byte.
  for (size_t i = 0; i < sizeof expect; ++i) EXPECT_EQ(g.Byte(i), uint8_t(expect[i])) << i;
  EXPECT_EQ(g.groupName(), "Utilities");
  // The name field holds 31 bytes: 30 characters and the zero.
  g.setGroupName(std::string(40, 'G'));
  EXPECT_EQ(g.groupName(), std::string(30, 'G'));
  EXPECT_EQ(g.Byte(30), 0);
  // The byte behind the name field must be untouched by the cut text.
  EXPECT_EQ(g.Byte(31), 0);
}

TEST(Records, TextKeepsOldBytesBehindNewLengthAndCutsLongText) {
  FileHeaderRecord h;
  // Setting a text writes the length byte and the new characters only. "Ivo J" covers the first
  // five, so the sixth character of the old name, 'r', remains at 35 + 1 + 5, and its thirtieth,
  // 'g', at 35 + 30. The getter must go by the length and not show them.
  h.setUploader("Hester Quenby-Ashdown-Farthing");  // 30 characters
  h.setUploader("Ivo J");
  EXPECT_EQ(h.uploader(), "Ivo J");
  EXPECT_EQ(h.Byte(35), 5);
  EXPECT_EQ(h.Byte(35 + 1 + 5), uint8_t('r'));  // "...r Quenby-..." left behind
  EXPECT_EQ(h.Byte(35 + 1 + 7), uint8_t('Q'));
  EXPECT_EQ(h.Byte(35 + 30), uint8_t('g'));

  FileAreaRecord a;
  // A text that is too long is cut before its length is stored, so the length byte is 30 and not
  // 40.
  a.setAreaName(std::string(40, 'x'));
  EXPECT_EQ(a.Byte(0), 30);
  EXPECT_EQ(a.areaName(), std::string(30, 'x'));
  EXPECT_EQ(a.Byte(31), 0);  // the byte behind the field stays
}

TEST(Records, AllZeroFileAreaIsFree) {
  FileAreaRecord a;
  // Relies on a new record starting with all bytes zero, as CheckRoundTrip does.
  EXPECT_EQ(a.areaName(), "");
  EXPECT_EQ(a.pathNumber(), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.groupNumber(i), 0);
}

// Every byte 255: each text gives at most its capacity and nothing outside
// the record is read (the records sit alone on the heap for the sanitizer).
template <class R>
std::unique_ptr<R> Damaged() {
  auto r = std::make_unique<R>();
  r->bytes.fill(255);
  return r;
}

TEST(Records, DamagedLengthBytesStayInsideTheirFields) {
  struct Case {
    const char* field;
    size_t capacity;
    std::function<ShortString()> read;
  };
  // The readers below hold these pointers by reference, so the records must be declared before the
  // table and outlive it.
  auto area = Damaged<FileAreaRecord>();
  auto path = Damaged<FilePathRecord>();
  auto header = Damaged<FileHeaderRecord>();
  auto msgArea = Damaged<MessageAreaRecord>();
  auto msgHeader = Damaged<MessageHeaderRecord>();
  auto user = Damaged<UserRecord>();
  auto protocol = Damaged<ProtocolRecord>();
  auto caller = Damaged<CallerRecord>();
  auto appl = Damaged<AddOnApplRecord>();
  auto kick = Damaged<AddOnKickRecord>();
  auto one = Damaged<AddOnOneRecord>();
  const Case cases[] = {
      {"areaName", 30, [&] { return area->areaName(); }},
      {"pathText", 60, [&] { return path->pathText(); }},
      {"filesBbsName", 60, [&] { return path->filesBbsName(); }},
      {"fileName", 12, [&] { return header->fileName(); }},
      {"uploader", 35, [&] { return header->uploader(); }},
      {"message areaName", 30, [&] { return msgArea->areaName(); }},
      {"subject", 72, [&] { return msgHeader->subject(); }},
      {"userName", 35, [&] { return user->userName(); }},
      {"detailText", 35, [&] { return user->detailText(); }},
      {"protocolName", 15, [&] { return protocol->protocolName(); }},
      {"callerName", 35, [&] { return caller->callerName(); }},
      {"appl listName", 25, [&] { return appl->listName(); }},
      {"kick listName", 20, [&] { return kick->listName(); }},
      {"one listName", 60, [&] { return one->listName(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const ShortString s = c.read();
    // The length byte reads 255, more than any capacity here, so each getter must give exactly its
    // capacity in characters of value 255.
    EXPECT_EQ(s, std::string(c.capacity, '\xFF'));
  }
}

TEST(Records, GroupNameWithoutTerminatorStaysInsideRecord) {
  auto g = std::make_unique<GroupRecord>();
  g->bytes.fill('N');
  const ShortString name = g->groupName();
  // With no zero to end it, the name may be of any length up to the record's 48 bytes; the test
  // does not fix which.
  EXPECT_LE(name.size(), 48u);
  EXPECT_EQ(name, std::string(name.size(), 'N'));
}

}  // namespace
