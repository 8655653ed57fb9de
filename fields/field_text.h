// The readable form of a field-description file: one field per line,
// "offset size type label", '#' starting a comment. The build turns it into
// the 45-byte entries the record editor reads.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/field_description.h"

// Labels are shown in 16 columns, so longer ones would be cut on screen.
constexpr size_t FieldLabelWidth = 16;

// The type code a description text names, by name ("EditText") or by number.
std::optional<uint8_t> ParseFieldType(std::string_view word);

// Parses a whole description text for a record of recordSize bytes. Gives the
// fields in file order, or the first fault as "fileName:line: message".
struct FieldTextResult {
  std::vector<FieldDescriptor> fields;
  std::string error;  // empty when the text is sound
};
FieldTextResult ParseFieldText(std::string_view text, const std::string& fileName, uint32_t recordSize);

// The binary file: the entries one after the other.
std::string EncodeFieldFile(const std::vector<FieldDescriptor>& fields);
