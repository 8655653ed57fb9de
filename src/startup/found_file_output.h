// A file the find or the duplicates command found, as one line of output:
// area number, area name, file name, path, size, date, and for duplicates
// the group's number.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/file_base_scan.h"
#include "tools/found_file.h"

struct FoundFileFields {
  uint16_t area = 0;
  std::string_view areaName, file, path;  // BBS bytes (CP437)
  int32_t size = 0;
  uint16_t date = 0xFFFF;                 // packed; 0xFFFF: none
  uint32_t group = 0;                     // duplicates: from 1; 0 for a find
};

// "YYYY-MM-DD" of a packed date; empty for 0xFFFF, which holds no date.
std::string IsoDate(uint16_t packed);
// Appends the line: tab-separated, or the JSON object with the keys area,
// areaName, file, path, size, date (and group).
void AppendFoundFile(std::string& out, bool json, const FoundFileFields& f);

// Prints found files with the area names and path texts of the scan's
// tables, each looked up once.
class FoundFilePrinter {
 public:
  FoundFilePrinter(const FileBaseScan& scan, bool json) : scan_(scan), json_(json) {}
  void Print(std::string& out, const FoundFile& f, uint32_t group = 0);

 private:
  const std::string& AreaName(uint16_t area);
  const std::string& PathText(uint16_t path);
  const FileBaseScan& scan_;
  bool json_;
  std::vector<std::string> areaNames_, pathTexts_;
  std::vector<bool> areaKnown_, pathKnown_;
};
