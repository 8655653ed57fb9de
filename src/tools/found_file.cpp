// The result list's line of a found file.
#include "tools/found_file.h"

#include <climits>
#include <string>

#include "panes/entry_details.h"
#include "dos/text_helpers.h"

namespace {

// Grouped as GroupedNumber groups, for sizes past its 32 bits.
ShortString Grouped(uint64_t v) {
  if (v <= uint64_t(INT32_MAX)) return GroupedNumber(int32_t(v));
  const std::string digits = std::to_string(v);
  const ShortString comma = GroupedNumber(1000);  // "1.000": the separator as the screen shows it
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += comma[1];
    out += digits[i];
  }
  return out;
}

ShortString Line(const FoundFile& f, const ShortString& areaName, ShortString size) {
  if (size.size() < 13) size = PadLeft(size, 13);
  return "#" + ZeroFillExact(f.area, 5) + " " + PadRight(ShortString(f.Name()), 12) + " " + size + " " +
         FileDateText(f.date) + " " + areaName;
}

}  // namespace

ShortString FoundFileLine(const FoundFile& f, const ShortString& areaName) {
  return Line(f, areaName, GroupedNumber(f.size));
}

ShortString FoundFileLine(const FoundFile& f, const ShortString& areaName, uint64_t size) {
  return Line(f, areaName, Grouped(size));
}
