// The entry details over arbitrary page buffers, and the description wrapping
// and code stripping over arbitrary text. Promises checked: the details touch
// nothing outside the status area; a wrapped description stays between its
// columns and within its line count; stripping only removes characters; and
// no byte beyond a buffer's capacity is read (the sanitizer sees to that).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "panes/entry_details.h"
#include "terminal/video.h"

namespace {

constexpr uint8_t DetailKinds[] = {Users, FileAreas, FileList, FilePaths, FileGroups, None, Protocols, MessageList};

// A screen of distinct cells, so that any overwrite shows.
void FillScreen() {
  ResetCrt();
  for (int i = 0; i < VideoBytes / 2; ++i) {
    VideoMemory[i * 2] = uint8_t(0xB0 + i % 3);
    VideoMemory[i * 2 + 1] = 0x1E;
  }
}

std::string ChangedCellsOutside(const uint8_t* before, int x1, int y1, int x2, int y2) {
  std::string where;
  for (int y = 1; y <= ScreenRows; ++y)
    for (int x = 1; x <= ScreenCols; ++x) {
      size_t at = size_t((y - 1) * ScreenCols + (x - 1)) * 2;
      bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
      if (!inside && (before[at] != VideoMemory[at] || before[at + 1] != VideoMemory[at + 1]))
        where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
  return where;
}

// Fills the buffers from the input, the cursor line's slots first, so that
// short inputs reach what is shown.
void Fill(std::vector<uint8_t>& buffer, size_t slotSize, uint8_t line, const uint8_t*& data, size_t& size) {
  size_t first = std::min(size_t(line) * slotSize, buffer.size());
  size_t n = std::min(size, buffer.size() - first);
  std::memcpy(buffer.data() + first, data, n);
  data += n;
  size -= n;
  n = std::min(size, first);
  std::memcpy(buffer.data(), data, n);
  data += n;
  size -= n;
}

void FuzzDetails(const uint8_t* data, size_t size) {
  if (size < 3) return;
  Pane pane;
  pane.kind = DetailKinds[data[0] % std::size(DetailKinds)];
  pane.cursorLine = uint8_t(data[1] % PaneLineCount);
  pane.column = 2;
  bool closed = data[2] & 1;  // a closed pane holds no buffers
  data += 3;
  size -= 3;
  if (!closed) {
    switch (pane.kind) {
      case Users:
        pane.userBuffer.assign(PaneLineCount * 128, 0);
        pane.userExtBuffer.assign(PaneLineCount * 320, 0);
        Fill(pane.userBuffer, 128, pane.cursorLine, data, size);
        break;
      case FileAreas:
      case FilePaths:
        pane.areaBuffer.assign(PaneLineCount * 128, 0);
        pane.pathBuffer.assign(PaneLineCount * 256, 0);
        Fill(pane.areaBuffer, 128, pane.cursorLine, data, size);
        Fill(pane.pathBuffer, 256, pane.cursorLine, data, size);
        break;
      case FileList: {
        pane.headerBuffer.assign(PaneLineCount * 128, 0);
        pane.descriptionBuffer.assign(PaneLineCount * DescriptionSlotSize, 0);
        // The header of the cursor line, then its description.
        size_t n = std::min<size_t>(size, 128);
        std::memcpy(&pane.headerBuffer[size_t(pane.cursorLine) * 128], data, n);
        data += n;
        size -= n;
        Fill(pane.descriptionBuffer, DescriptionSlotSize, pane.cursorLine, data, size);
        break;
      }
      default: break;
    }
  }
  FillScreen();
  uint8_t before[VideoBytes];
  std::memcpy(before, VideoMemory, VideoBytes);
  ShowEntryDetails(pane);
  std::string outside = ChangedCellsOutside(before, 20, 4, 76, 7);
  FUZZ_CHECK(outside.empty(),
             "the details of kind " + std::to_string(pane.kind) + " wrote outside the status area at" + outside);
}

void FuzzWrap(const uint8_t* data, size_t size) {
  if (size < 7) return;
  // Lines end before the screen's last column: a line that fills it wraps
  // there as every CRT write does, and the line end after it is a second
  // line feed. The program wraps descriptions between columns 20 and 70.
  uint8_t left = uint8_t(1 + data[0] % 79);
  uint8_t right = uint8_t(left + data[1] % (80 - left));
  uint8_t maxLines = uint8_t(data[2] % 26);
  uint8_t x = uint8_t(1 + data[3] % 80);
  uint8_t y = uint8_t(1 + data[4] % 25);
  size_t capacity = std::min<size_t>(size_t(data[5] | (data[6] << 8)), size - 7);
  // Exactly the capacity, with no terminator after it: reading past it is a fault.
  std::vector<uint8_t> text(data + 7, data + 7 + capacity);
  FillScreen();
  GotoXY(x, y);
  uint8_t before[VideoBytes];
  std::memcpy(before, VideoMemory, VideoBytes);
  WrapText(text.data(), uint16_t(capacity), left, right, maxLines);
  // Below row 24 the window scrolls, as it would for any writer.
  if (y + maxLines <= 24) {
    std::string outside = ChangedCellsOutside(before, left, y, right, y + maxLines);
    FUZZ_CHECK(outside.empty(), "wrapping between " + std::to_string(left) + " and " + std::to_string(right) + ", " +
                                    std::to_string(maxLines) + " lines from row " + std::to_string(y) + " wrote at" +
                                    outside);
  }
}

void FuzzStrip(const uint8_t* data, size_t size) {
  ShortString s(reinterpret_cast<const char*>(data), std::min<size_t>(size, ShortStringMax));
  ShortString t = StripCodes(s);
  // Only removals: t is a subsequence of s.
  size_t at = 0;
  for (char c : t) {
    at = s.find(c, at);
    FUZZ_CHECK(at != ShortString::npos, "stripping " + Escaped(s) + " gave " + Escaped(t));
    ++at;
  }
  if (s.find('|') == ShortString::npos && s.find("@X") == ShortString::npos)
    FUZZ_CHECK(t == s, "stripping " + Escaped(s) + " without codes gave " + Escaped(t));
}

}  // namespace

// Input: a mode byte (details, wrapping, stripping), then that mode's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  switch (data[0] % 3) {
    case 0: FuzzDetails(data + 1, size - 1); break;
    case 1: FuzzWrap(data + 1, size - 1); break;
    default: FuzzStrip(data + 1, size - 1); break;
  }
  return 0;
}
