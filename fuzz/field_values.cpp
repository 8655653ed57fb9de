// The field-description loader over arbitrary .DAT files, and the value of
// every field shown over arbitrary records of arbitrary size. Promises
// checked: a file that is no whole number of entries is a clear error, never
// a partial list; a field reaching outside the record shows nothing and reads
// nothing outside it (the record lies in a buffer of exactly its size); a
// value takes exactly its 60 columns on its row; a page of fields stays on
// its rows.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/field_loader.h"
#include "editor/record_display.h"
#include "fuzz_check.h"
#include "dos/dos_error.h"
#include "dos/drives.h"
#include "terminal/video.h"
#include "dos/text_helpers.h"
#include "bbsdata/installation.h"

namespace {

std::string Dir;

// A screen of distinct cells, so that any overwrite shows; made once, copied for each field.
uint8_t Pattern[VideoBytes];

void FillScreen() {
  Crt = CrtState{};
  std::memcpy(VideoMemory, Pattern, VideoBytes);
}

std::string ChangedOutside(const uint8_t* before, int x1, int y1, int x2, int y2) {
  std::string where;
  // Mostly nothing changed outside: rows above and below are one comparison each.
  size_t rowBytes = ScreenCols * 2;
  if (std::memcmp(before, VideoMemory, rowBytes * size_t(y1 - 1)) == 0 &&
      (y2 >= ScreenRows || std::memcmp(before + rowBytes * size_t(y2), VideoMemory + rowBytes * size_t(y2),
                                       rowBytes * size_t(ScreenRows - y2)) == 0)) {
    bool same = true;
    for (int y = y1; y <= y2 && same; ++y) {
      const uint8_t* a = before + rowBytes * size_t(y - 1);
      const uint8_t* b = VideoMemory + rowBytes * size_t(y - 1);
      same = std::memcmp(a, b, size_t(x1 - 1) * 2) == 0 &&
             (x2 >= ScreenCols || std::memcmp(a + x2 * 2, b + x2 * 2, size_t(ScreenCols - x2) * 2) == 0);
    }
    if (same) return where;
  }
  for (int y = 1; y <= ScreenRows; ++y)
    for (int x = 1; x <= ScreenCols; ++x) {
      size_t at = size_t((y - 1) * ScreenCols + (x - 1)) * 2;
      bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
      if (!inside && (before[at] != VideoMemory[at] || before[at + 1] != VideoMemory[at + 1]))
        where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
  return where;
}

std::string Describe(const FieldDescriptor& d) {
  return "field at " + std::to_string(d.offset) + " size " + std::to_string(d.size) + " type " + std::to_string(d.type);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char templ[] = "/tmp/vardo-fuzz-fields-XXXXXX";
  if (!mkdtemp(templ)) std::abort();
  Dir = templ;
  for (int i = 0; i < VideoBytes / 2; ++i) {
    Pattern[i * 2] = uint8_t(0xB0 + i % 3);
    Pattern[i * 2 + 1] = 0x1E;
  }
  std::atexit([] {
    unlink((Dir + "/fuzz----.DAT").c_str());
    rmdir(Dir.c_str());
  });
  return 0;
}

// Input: the record size (two bytes), the value's column and row, the number
// of 45-byte entries, a count of bytes cut off the last entry, the page's
// first field and row count; then the entries, then the record's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  size_t recordSize = size_t(data[0] | (data[1] << 8)) % 8193;
  uint8_t x = uint8_t(1 + data[2] % 80), y = uint8_t(1 + data[3] % 25);
  size_t entries = data[4] + (data[5] & 1 ? 256 : 0);
  size_t cut = (data[5] >> 1) % FieldDescriptorSize;
  size_t top = data[6], rows = data[7] % 23;
  data += 8;
  size -= 8;
  size_t fileBytes = std::min(size, entries * FieldDescriptorSize);
  if (cut && fileBytes >= cut) fileBytes -= cut;
  std::string file(reinterpret_cast<const char*>(data), fileBytes);
  std::vector<uint8_t> record(data + fileBytes, data + fileBytes + std::min(size - fileBytes, recordSize));
  record.resize(recordSize, 0);

  FILE* f = std::fopen((Dir + "/fuzz----.DAT").c_str(), "wb");
  if (!f) return 0;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  ResetInstallationState();
  ProgramDir = WithBackslash(DosPathFromHost(Dir));

  std::vector<FieldDescriptor> fields;
  bool loaded = false;
  try {
    fields = LoadFieldDescriptionFile("fuzz----.DAT");
    loaded = true;
  } catch (const RunTimeError& e) {
    FUZZ_CHECK(!e.quietExit, "the file was there, yet: " + e.message);
  }
  bool whole = !file.empty() && file.size() % FieldDescriptorSize == 0;
  FUZZ_CHECK(loaded == whole, std::to_string(file.size()) + " bytes of entries " + (loaded ? "loaded" : "refused"));
  if (!loaded) return 0;
  FUZZ_CHECK(fields.size() == std::min(file.size() / FieldDescriptorSize, MaxFieldDescriptors),
             std::to_string(fields.size()) + " fields from " + std::to_string(file.size()) + " bytes");

  // A buffer of exactly the record: the sanitizer sees any read past it.
  std::vector<uint8_t> exact(record);
  RecordView view{exact.empty() ? nullptr : exact.data(), exact.size()};
  for (const FieldDescriptor& d : fields) {
    FUZZ_CHECK(d.label.size() <= FieldLabelCapacity, Describe(d) + ": a label of " + std::to_string(d.label.size()));
    ShortString text = FieldValueText(d, view);
    if (!FieldInsideRecord(d, exact.size()))
      FUZZ_CHECK(text.empty(),
                 Describe(d) + " outside a record of " + std::to_string(exact.size()) + " shows " + Escaped(text));
    FillScreen();
    GotoXY(x, y);
    ShowFieldValue(d, view);
    std::string outside = ChangedOutside(Pattern, x, y, x + 59, y);
    FUZZ_CHECK(outside.empty(),
               Describe(d) + " shown at (" + std::to_string(x) + "," + std::to_string(y) + ") wrote at" + outside);
  }
  FillScreen();
  RedrawFieldPage(top, rows, fields, view);
  std::string outside = ChangedOutside(Pattern, 3, 3, 80, int(2 + std::max<size_t>(rows, 1)));
  FUZZ_CHECK(outside.empty(), "a page of " + std::to_string(rows) + " rows wrote at" + outside);
  return 0;
}
