// Field-description entries: the 45-byte form the description files hold, and
// how many record bytes each field type takes.
#include "editor/field_description.h"

#include <algorithm>
#include <cstring>

// Translates field descriptions between their 45-byte file entries and FieldDescriptor, and works
// out how many record bytes a field covers. Decoding and encoding share one layout, a
// little-endian offset, size, type, then a counted label, so a change to one must be made in the
// other.
FieldDescriptor DecodeFieldDescriptor(const uint8_t* entry) {
  FieldDescriptor d;
  d.offset = uint16_t(entry[0] | (entry[1] << 8));
  d.size = entry[2];
  d.type = entry[3];
  const size_t length = std::min<size_t>(entry[4], FieldLabelCapacity);
  d.label.assign(reinterpret_cast<const char*>(entry + 5), length);
  return d;
}

void EncodeFieldDescriptor(const FieldDescriptor& d, uint8_t* entry) {
  // Clears the bytes behind a short label, so equal descriptors encode to identical entries.
  std::memset(entry, 0, FieldDescriptorSize);
  entry[0] = uint8_t(d.offset);
  entry[1] = uint8_t(d.offset >> 8);
  entry[2] = d.size;
  entry[3] = d.type;
  const size_t length = std::min(d.label.size(), FieldLabelCapacity);
  entry[4] = uint8_t(length);
  std::memcpy(entry + 5, d.label.data(), length);  // NOLINT(bugprone-not-null-terminated-result): counted by entry[4]
}

namespace {

uint32_t NumberByteCount(uint8_t size) {
  switch (size) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 4;
    // For numbers, 11 and 12 are codes that mark signed values, not widths.
    case 11: return 1;  // signed byte
    case 12: return 2;  // signed word
    default: return 0;
  }
}

}  // namespace

uint32_t FieldByteCount(const FieldDescriptor& d) {
  switch (d.type) {
    case ReadOnlyText:
    case EditText:
    case DirectoryPath:
    // Widened before adding, so a size of 255 gives 256 instead of wrapping to 0.
    case Password: return uint32_t(d.size) + 1;  // String[size]: length byte first
    case PackedDate: return 2;
    case ZeroTerminatedText: return d.size;
    // No length byte here: size 30 takes 30 bytes, where an EditText of 30 takes 31.
    case Number: return NumberByteCount(d.size);
    case FlagBits32: return 4;
    case YesNo: return 1;
    case DateTimeRecord: return 12;
    case LabelledFlags: return 1;
    case PackedDateTime: return 4;
    default: return 0;
  }
}
