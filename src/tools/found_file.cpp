// The result list's line of a found file.
#include "tools/found_file.h"

#include "panes/entry_details.h"
#include "dos/text_helpers.h"

ShortString FoundFileLine(const FoundFile& f, const ShortString& areaName) {
  ShortString size = GroupedNumber(f.size);
  if (size.size() < 13) size = PadLeft(size, 13);
  return "#" + ZeroFillExact(f.area, 5) + " " + PadRight(ShortString(f.Name()), 12) + " " + size + " " +
         FileDateText(f.date) + " " + areaName;
}
