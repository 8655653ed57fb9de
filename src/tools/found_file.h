// One file list entry as the find and duplicates tools report it: where it
// lies and what the result list shows of it, in 28 bytes, since a search of a
// large base may hold a million of them.
#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

#include "bbsdata/records.h"
#include "screen/short_string.h"

struct FoundFile {
  uint32_t index = 0;       // record in the area's header file, from 0
  int32_t size = 0;
  uint16_t area = 0;        // the area's number (FILES.EZY record + 1)
  uint16_t pathNumber = 0;  // FILEPATH.EZY record + 1, as the header holds it
  uint16_t date = 0;        // packed, as the header holds it
  uint8_t nameLength = 0;
  char name[12] = {};

  std::string_view Name() const { return {name, nameLength}; }

  static FoundFile Of(const FileHeaderRecord& header, uint16_t area, uint32_t index) {
    FoundFile f;
    f.index = index;
    f.size = header.fileSize();
    f.area = area;
    f.pathNumber = header.pathNumber();
    f.date = header.fileDate();
    const uint8_t length = header.Byte(7);
    f.nameLength = length > sizeof f.name ? uint8_t(sizeof f.name) : length;
    std::memcpy(f.name, header.data() + 8, f.nameLength);
    return f;
  }
};
static_assert(sizeof(FoundFile) == 28);

// A found file as a line of the result list: the area number ("#00012"), the
// file name, the size with thousands separators, the date as the file
// manager shows it, and the area's name.
ShortString FoundFileLine(const FoundFile& f, const ShortString& areaName);
