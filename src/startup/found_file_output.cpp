// One found file as a line of the find and duplicates commands.
#include "startup/found_file_output.h"

#include "screen/text_helpers.h"
#include "startup/command_output.h"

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
  if (f.group) line.Number("group", f.group);
  line.End();
}

const std::string& FoundFilePrinter::AreaName(uint16_t area) {
  if (areaNames_.size() < scan_.Areas().size() + 1) {
    areaNames_.resize(scan_.Areas().size() + 1);
    areaKnown_.resize(scan_.Areas().size() + 1);
  }
  if (area >= areaNames_.size()) return areaNames_[0];
  if (!areaKnown_[area] && area > 0) {
    areaNames_[area] = scan_.Areas()[area - 1].areaName();
    areaKnown_[area] = true;
  }
  return areaNames_[area];
}

// The text of the path record the entry names; empty for a path that is none.
const std::string& FoundFilePrinter::PathText(uint16_t path) {
  if (pathTexts_.size() < scan_.Paths().size() + 1) {
    pathTexts_.resize(scan_.Paths().size() + 1);
    pathKnown_.resize(scan_.Paths().size() + 1);
  }
  if (path >= pathTexts_.size()) return pathTexts_[0];
  if (!pathKnown_[path] && path > 0) {
    pathTexts_[path] = scan_.Paths()[path - 1].pathText();
    pathKnown_[path] = true;
  }
  return pathTexts_[path];
}

void FoundFilePrinter::Print(std::string& out, const FoundFile& f, uint32_t group) {
  FoundFileFields fields;
  fields.area = f.area;
  fields.areaName = AreaName(f.area);
  fields.file = f.Name();
  fields.path = PathText(f.pathNumber);
  fields.size = f.size;
  fields.date = f.date;
  fields.group = group;
  AppendFoundFile(out, json_, fields);
}
