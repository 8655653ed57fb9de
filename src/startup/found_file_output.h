// A file the find or the duplicates command found, as one line of output:
// area number, area name, file name, path, size, date, and for duplicates
// the group's number.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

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
