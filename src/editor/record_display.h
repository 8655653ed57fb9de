// How the record editor shows a record: one row per field, the label on the
// left and the field's value as text on the right.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "editor/field_description.h"
#include "dos/short_string.h"

constexpr int FlagLabelRows = 9;
// Label b of a row names bit b of a flag byte.
extern const char* const FlagLabelTable[FlagLabelRows][8];

ShortString BitsText(uint8_t b);
ShortString FlagBitsText(const uint8_t* fourBytes);
ShortString LabelledFlagsText(uint8_t row, uint8_t b);

// The record being edited: its bytes and how many there are.
struct RecordView {
  const uint8_t* data;
  size_t size;
};

// True when every byte the field takes lies inside the record.
bool FieldInsideRecord(const FieldDescriptor& d, size_t recordSize);
// The value text of a field, before it is cut or padded to 60 columns;
// empty for unknown types and for fields that reach outside the record.
ShortString FieldValueText(const FieldDescriptor& d, RecordView record);

// Writes the value as exactly 60 columns at the cursor in the current colours.
void ShowFieldValue(const FieldDescriptor& d, RecordView record);
// Labels and values of `rows` fields from `topField`, on screen rows 3 on.
void RedrawFieldPage(size_t topField, size_t rows, const std::vector<FieldDescriptor>& fields, RecordView record);
