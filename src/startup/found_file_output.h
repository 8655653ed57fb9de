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
  int64_t size = 0;
  uint16_t date = 0xFFFF;  // packed; 0xFFFF: none
  uint32_t group = 0;      // duplicates: from 1; 0 for a find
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
  // The same with another size in place of the listed one (a size on disk).
  void Print(std::string& out, const FoundFile& f, uint32_t group, uint64_t size);

 private:
  // The text of record n (from 1) of a table, read out of the record the
  // first time it is asked for; "" for 0 or a number past the table.
  struct TextCache {
    std::vector<std::string> text;
    std::vector<bool> known;
    template <typename Records, typename Read>
    const std::string& Of(const Records& records, uint16_t n, Read read) {
      if (text.size() < records.size() + 1) {
        text.resize(records.size() + 1);
        known.resize(records.size() + 1);
      }
      if (n >= text.size()) return text[0];
      if (!known[n] && n > 0) {
        text[n] = read(records[n - 1]);
        known[n] = true;
      }
      return text[n];
    }
  };
  const FileBaseScan& scan_;
  bool json_;
  TextCache areaNames_, pathTexts_;
};
