// One found file as a line of the find and duplicates commands.
#include "startup/found_file_output.h"

#include "dos/text_helpers.h"
#include "startup/command_output.h"

// Turns a found file into one line of output. The printer looks up area name and path by number in
// the scan's tables, keeping them in its caches, and hands views of them to AppendFoundFile, which
// writes the fields in a fixed order while those texts are still alive. Dates are built digit by
// digit with leading zeros, so March 7 gives "03-07", and a date that does not unpack gives an
// empty field.
std::string IsoDate(uint16_t packed) {
  uint16_t year = 0, month = 0, day = 0;
  if (!UnpackDate(packed, year, month, day)) return {};
  char text[16];
  text[0] = char('0' + year / 1000 % 10);
  text[1] = char('0' + year / 100 % 10);
  text[2] = char('0' + year / 10 % 10);
  text[3] = char('0' + year % 10);
  text[4] = '-';
  text[5] = char('0' + month / 10 % 10);
  text[6] = char('0' + month % 10);
  text[7] = '-';
  text[8] = char('0' + day / 10 % 10);
  text[9] = char('0' + day % 10);
  return std::string(text, 10);
}

void AppendFoundFile(std::string& out, bool json, const FoundFileFields& f) {
  OutputLine line(out, json);
  line.Number("area", f.area)
      .Text("areaName", f.areaName)
      .Text("file", f.file)
      .Text("path", f.path)
      .Number("size", f.size)
      .Text("date", IsoDate(f.date));
  // Groups count from 1, so the 0 of a find leaves the field out altogether.
  if (f.group) line.Number("group", f.group);
  line.End();
}

void FoundFilePrinter::Print(std::string& out, const FoundFile& f, uint32_t group) {
  // Widened with its sign first: a size of -1 passes through uint64_t and is -1 again after the
  // cast back in the other Print.
  Print(out, f, group, uint64_t(int64_t(f.size)));
}

void FoundFilePrinter::Print(std::string& out, const FoundFile& f, uint32_t group, uint64_t size) {
  FoundFileFields fields;
  fields.area = f.area;
  fields.areaName = areaNames_.Of(scan_.Areas(), f.area, [](const auto& r) { return r.areaName(); });
  fields.file = f.Name();
  // Empty for a path that is none.
  fields.path = pathTexts_.Of(scan_.Paths(), f.pathNumber, [](const auto& r) { return r.pathText(); });
  fields.size = int64_t(size);
  fields.date = f.date;
  fields.group = group;
  AppendFoundFile(out, json_, fields);
}
