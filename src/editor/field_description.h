// Field-description files: the 45-byte entries that tell the record editor
// where each field of a record lies, how it is shown and how it is edited.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "dos/short_string.h"

enum FieldType : uint8_t {
  ReadOnlyText = 1,
  PackedDate = 2,
  EditText = 3,
  ZeroTerminatedText = 4,
  Number = 5,
  FlagBits32 = 6,
  DirectoryPath = 8,
  YesNo = 9,
  DateTimeRecord = 10,
  LabelledFlags = 11,
  PackedDateTime = 12,
  // A String[size] that is never shown: eight asterisks, typed masked.
  Password = 14,
};

constexpr size_t FieldDescriptorSize = 45;
constexpr size_t MaxFieldDescriptors = 256;
constexpr size_t FieldLabelCapacity = 40;

// One 45-byte entry: offset (word), size (byte), type (byte), label (String[40]).
struct FieldDescriptor {
  uint16_t offset = 0;
  uint8_t size = 0;
  uint8_t type = 0;
  ShortString label;
};

// Decodes one 45-byte entry (the label's length byte is capped at 40).
FieldDescriptor DecodeFieldDescriptor(const uint8_t* entry);
// Encodes one entry (the label cut to 40 characters); the build tool uses it.
void EncodeFieldDescriptor(const FieldDescriptor& d, uint8_t* entry);

// Bytes of the record a field occupies by its type and size (0 for types
// that take none or are unknown).
uint32_t FieldByteCount(const FieldDescriptor& d);
