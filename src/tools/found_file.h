// One file list entry as the find and duplicates tools report it: where it
// lies and what the result list shows of it, in 28 bytes, since a search of a
// large base may hold a million of them.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "bbsdata/records.h"
#include "dos/short_string.h"

// Trivial, so that a block of a million is allocated without being cleared first.
struct FoundFile {
  uint32_t index;  // record in the area's header file, from 0
  int32_t size;
  uint16_t area;        // the area's number (FILES.EZY record + 1)
  uint16_t pathNumber;  // FILEPATH.EZY record + 1, as the header holds it
  uint16_t date;        // packed, as the header holds it
  uint8_t nameLength;
  char name[12];  // zero behind the name

  std::string_view Name() const { return {name, nameLength}; }

  // Fills this one from a header record, in place.
  void Take(const FileHeaderRecord& header, uint16_t inArea, uint32_t at) {
    index = at;
    size = header.fileSize();
    area = inArea;
    pathNumber = header.pathNumber();
    date = header.fileDate();
    const uint8_t length = header.Byte(7);
    nameLength = length > sizeof name ? uint8_t(sizeof name) : length;
    // The name in two stores of fixed size, the bytes behind it cleared:
    // whoever reads it back in the same words (the duplicates' hash) gets
    // them straight from the stores.
    uint64_t head;
    uint32_t tail;
    std::memcpy(&head, header.data() + 8, 8);
    std::memcpy(&tail, header.data() + 16, 4);
    if (nameLength < 8) {
      head &= nameLength ? ~0ull >> (64 - 8 * nameLength) : 0;
      tail = 0;
    } else if (nameLength < 12) {
      tail &= (1u << (8 * (nameLength - 8))) - 1;
    }
    std::memcpy(name, &head, 8);
    std::memcpy(name + 8, &tail, 4);
  }
  static FoundFile Of(const FileHeaderRecord& header, uint16_t area, uint32_t index) {
    FoundFile f;
    f.Take(header, area, index);
    return f;
  }
};
static_assert(sizeof(FoundFile) == 28);
static_assert(std::is_trivially_default_constructible_v<FoundFile>);
static_assert(std::endian::native == std::endian::little, "the name's words are taken in little-endian order");

// A found file as a line of the result list: the area number ("#00012"), the
// file name, the size with thousands separators, the date as the file
// manager shows it, and the area's name.
ShortString FoundFileLine(const FoundFile& f, const ShortString& areaName);
// The same with another size in place of the listed one (a size on disk).
ShortString FoundFileLine(const FoundFile& f, const ShortString& areaName, uint64_t size);
