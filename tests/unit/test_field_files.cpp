// The fifteen built field-description files, read back as the record editor
// reads them, against the records they describe.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "editor/field_description.h"
#include "test_support.h"

namespace {

// Decodes each built file and holds its rows against a table of record sizes and password
// positions. Every row must have a known type and a unique label of 1 to 16 characters, and must
// end inside the record. Editable rows may not share a byte; overlay rows may, but each byte they
// show needs a one-byte Number row. Adding a file means adding its row to the table.
struct DescribedRecord {
  const char* file;
  uint32_t recordSize;
  std::vector<uint16_t> passwordOffsets;  // String fields that must stay masked
};

const DescribedRecord Records[] = {
    {"ezfilegp.DAT", 48, {}},
    {"ezfiles-.DAT", 128, {}},
    {"ezfilept.DAT", 256, {135}},
    {"EZFLH---.DAT", 128, {}},
    {"ezmsggrp.DAT", 48, {}},
    {"ezuserse.DAT", 448, {72}},
    {"ezprotoc.DAT", 478, {}},
    {"pvapply-.DAT", 700, {}},
    {"pvone---.DAT", 182, {}},
    {"pvboard-.DAT", 500, {}},
    {"ezlimits.DAT", 128, {}},
    {"ezlast--.DAT", 128, {}},
    {"ezconfig.DAT", 6144, {1245, 1277}},
    {"ezconst-.DAT", 1609, {1575, 1591}},
    {"ezmodem-.DAT", 1024, {}},
};

bool KnownType(uint8_t type) {
  switch (type) {
    case ReadOnlyText:
    case PackedDate:
    case EditText:
    case ZeroTerminatedText:
    case Number:
    case FlagBits32:
    case DirectoryPath:
    case YesNo:
    case DateTimeRecord:
    case LabelledFlags:
    case PackedDateTime:
    case Password: return true;
    default: return false;
  }
}

// Rows that only spell out bytes which Number rows beside them edit.
bool IsOverlay(uint8_t type) { return type == LabelledFlags || type == FlagBits32; }

// Only a plain one-byte Number counts: a two-byte Number that covers the offset, or one of size
// 11, does not.
bool HasByteRow(const std::vector<FieldDescriptor>& fields, uint32_t offset) {
  for (const FieldDescriptor& d : fields)
    if (d.type == Number && d.size == 1 && d.offset == offset) return true;
  return false;
}

TEST(FieldFiles, EveryBuiltFileFitsItsRecord) {
  for (const DescribedRecord& r : Records) {
    SCOPED_TRACE(r.file);
    const std::string bytes = ReadHostFile(r.file);
    // A remainder would mean a cut or misaligned entry, and every later row would be suspect.
    ASSERT_EQ(bytes.size() % FieldDescriptorSize, 0u);
    const size_t count = bytes.size() / FieldDescriptorSize;
    ASSERT_GE(count, 1u);
    ASSERT_LE(count, MaxFieldDescriptors);

    std::vector<FieldDescriptor> fields;
    for (size_t k = 0; k < count; ++k)
      fields.push_back(DecodeFieldDescriptor(reinterpret_cast<const uint8_t*>(bytes.data() + k * FieldDescriptorSize)));

    std::set<std::string> labels;
    std::vector<std::string> owner(r.recordSize);  // editable field holding each byte
    for (const FieldDescriptor& d : fields) {
      SCOPED_TRACE(d.label);
      EXPECT_TRUE(KnownType(d.type));
      EXPECT_GE(d.label.size(), 1u);
      EXPECT_LE(d.label.size(), 16u);
      EXPECT_TRUE(labels.insert(d.label).second) << "label used twice";
      const uint32_t taken = FieldByteCount(d);
      EXPECT_GT(taken, 0u);
      // This must stop the test rather than only report, because the loops below index owner up to
      // this end.
      ASSERT_LE(d.offset + taken, r.recordSize);

      if (IsOverlay(d.type)) {
        for (uint32_t b = d.offset; b < d.offset + taken; ++b)
          EXPECT_TRUE(HasByteRow(fields, b)) << "flag byte " << b << " cannot be edited";
        // Overlays claim no bytes; otherwise they would clash with the Number rows they depend on.
        continue;
      }
      // An EditText of size 12 at offset 7 takes 13 bytes, so it claims bytes 7 to 19, and another
      // row starting at 19 is reported.
      for (uint32_t b = d.offset; b < d.offset + taken; ++b) {
        EXPECT_EQ(owner[b], "") << "byte " << b << " also belongs to " << owner[b];
        owner[b] = d.label;
      }
    }

    for (uint16_t at : r.passwordOffsets) {
      // Stays false when no row starts at the offset, so a missing password row fails as well as
      // an unmasked one.
      bool masked = false;
      for (const FieldDescriptor& d : fields)
        if (d.offset == at) masked = d.type == Password;
      EXPECT_TRUE(masked) << "the password at " << at << " would be shown";
    }
  }
}

}  // namespace
