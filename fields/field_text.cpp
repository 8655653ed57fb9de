// Reads the readable description texts, refusing everything that would give
// the record editor a field it cannot show or edit inside its record.
#include "field_text.h"

#include <set>

namespace {

// Pairs a type's spelling in a description text with its code. The table below serves both name
// lookup and the test for which codes get their size and extent checked.
struct TypeName {
  const char* name;
  uint8_t code;
};

constexpr TypeName TypeNames[] = {
    {"ReadOnlyText", ReadOnlyText},
    {"PackedDate", PackedDate},
    {"EditText", EditText},
    {"ZeroTerminatedText", ZeroTerminatedText},
    {"Number", Number},
    {"FlagBits32", FlagBits32},
    {"DirectoryPath", DirectoryPath},
    {"YesNo", YesNo},
    {"DateTimeRecord", DateTimeRecord},
    {"LabelledFlags", LabelledFlags},
    {"PackedDateTime", PackedDateTime},
    {"Password", Password},
};

// For LabelledFlags the size column holds a row number, not a byte count, so 0 to 8 pass and 9 is
// refused.
constexpr int FlagLabelRows = 9;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Takes one word off the front of rest, which then starts at the blank after it. At the end of the
// line it returns an empty word. The result is a view into the caller's text, not a copy.
std::string_view NextWord(std::string_view& rest) {
  rest = Trim(rest);
  size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

// Accepts digits only: a sign, a blank or an empty word gives nullopt, while leading zeros pass.
// Testing against max after each digit stops long input early; with the largest max used here,
// 65535, value never exceeds 655359 and cannot wrap.
std::optional<uint32_t> ParseDecimal(std::string_view word, uint32_t max) {
  if (word.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + uint32_t(c - '0');
    if (value > max) return std::nullopt;
  }
  return value;
}

bool KnownType(uint8_t type) {
  for (const TypeName& t : TypeNames)
    if (t.code == type) return true;
  return false;
}

// The sizes the record editor can show for each type; empty when sound.
std::string SizeFault(uint8_t type, uint8_t size) {
  switch (type) {
    case EditText:
    case ZeroTerminatedText:
    case DirectoryPath:
    case Password: return size == 0 ? "a text needs a capacity of 1 to 255" : "";
    case PackedDate: return size == 2 ? "" : "PackedDate has size 2";
    case DateTimeRecord: return size == 12 ? "" : "DateTimeRecord has size 12";
    case PackedDateTime: return size == 4 ? "" : "PackedDateTime has size 4";
    case Number:
      return (size == 1 || size == 2 || size == 4 || size == 11 || size == 12) ? ""
                                                                               : "Number has size 1, 2, 4, 11 or 12";
    case LabelledFlags: return size < FlagLabelRows ? "" : "LabelledFlags names a flag label row 0 to 8";
    // ReadOnlyText, FlagBits32 and YesNo land here, so any size is accepted for them.
    default: return "";
  }
}

}  // namespace

std::optional<uint8_t> ParseFieldType(std::string_view word) {
  for (const TypeName& t : TypeNames)
    if (word == t.name) return t.code;
  // No table name starts with a digit, so names and numbers cannot clash. A number outside the
  // table is still accepted as a type.
  if (auto code = ParseDecimal(word, 255)) return uint8_t(*code);
  return std::nullopt;
}

FieldTextResult ParseFieldText(std::string_view text, const std::string& fileName, uint32_t recordSize) {
  FieldTextResult result;
  std::set<std::string> labels;
  size_t lineNumber = 0;
  // Drops the fields gathered so far, so a caller gets either a full list or an error, never both.
  auto fail = [&](const std::string& message) {
    result.fields.clear();
    result.error = fileName + ":" + std::to_string(lineNumber) + ": " + message;
    return result;
  };

  while (!text.empty() || lineNumber == 0) {
    ++lineNumber;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

    const size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;

    std::string_view rest = line;
    const std::string_view offsetWord = NextWord(rest);
    const std::string_view sizeWord = NextWord(rest);
    const std::string_view typeWord = NextWord(rest);
    // The label is all that remains, inner blanks included: "0 2 PackedDate Last call" gives "Last
    // call". Words are taken in order, so an empty label also reveals any missing earlier column.
    const std::string label(Trim(rest));
    if (label.empty()) return fail("expected: offset size type label");

    const auto offset = ParseDecimal(offsetWord, 65535);
    if (!offset) return fail("bad offset '" + std::string(offsetWord) + "' (0 to 65535)");
    const auto size = ParseDecimal(sizeWord, 255);
    if (!size) return fail("bad size '" + std::string(sizeWord) + "' (0 to 255)");
    const auto type = ParseFieldType(typeWord);
    if (!type) return fail("unknown type '" + std::string(typeWord) + "'");

    if (label.size() > FieldLabelWidth) return fail("label '" + label + "' is longer than 16 characters");
    // The cast keeps bytes from 128 up out of the control range where char is signed. A tab inside
    // a label is refused here.
    for (char c : label)
      if (uint8_t(c) < 32 || c == 127) return fail("label holds a control character");
    if (!labels.insert(label).second) return fail("label '" + label + "' is used twice");

    FieldDescriptor d;
    d.offset = uint16_t(*offset);
    d.size = uint8_t(*size);
    d.type = *type;
    d.label = label;
    // Codes outside the table skip both the size and the extent check.
    if (KnownType(d.type)) {
      const std::string fault = SizeFault(d.type, d.size);
      if (!fault.empty()) return fail(fault);
      // One past the field's last byte, so in a 128-byte record an end of 128 passes and 129
      // fails.
      const uint32_t fieldEnd = d.offset + FieldByteCount(d);
      if (fieldEnd > recordSize)
        return fail("field '" + label + "' ends at byte " + std::to_string(fieldEnd) + ", past the " +
                    std::to_string(recordSize) + "-byte record");
    }
    if (result.fields.size() == MaxFieldDescriptors)
      return fail("more than " + std::to_string(MaxFieldDescriptors) + " fields");
    result.fields.push_back(d);
  }
  if (result.fields.empty()) return fail("no fields");
  return result;
}

std::string EncodeFieldFile(const std::vector<FieldDescriptor>& fields) {
  // Sized up front so that each entry is encoded in place: with 45-byte entries, entry 2 starts at
  // byte 90.
  std::string out(fields.size() * FieldDescriptorSize, '\0');
  for (size_t k = 0; k < fields.size(); ++k)
    EncodeFieldDescriptor(fields[k], reinterpret_cast<uint8_t*>(&out[k * FieldDescriptorSize]));
  return out;
}
