// The details of the entry under the cursor in the status area, from the page
// buffers alone, and the wrapping and code stripping of file descriptions.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "bbsdata/records.h"
#include "panes/entry_details.h"
#include "terminal/video.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"

namespace {

void WriteLineAtColumn(uint8_t left, const ShortString& text) {
  GotoXY(left, WhereY());
  WriteCells(StripCodes(text));
  WriteLn();
}

template <typename Record>
Record Slot(const std::vector<uint8_t>& buffer, uint8_t line) {
  Record rec;
  size_t at = size_t(line) * Record::size;
  if (at + Record::size <= buffer.size()) std::memcpy(rec.data(), &buffer[at], Record::size);
  return rec;
}

// Right-aligned in 12 columns; a size of a thousand million or more needs 13
// and runs into the gap before the date rather than lose its last digit. The
// gap is blanked, so no digit of a longer size shown before stays behind.
ShortString SizeText(int32_t size) {
  constexpr size_t Field = 12, Widest = 14;  // "-2.147.483.648"
  ShortString text = GroupedNumber(size);
  if (text.size() < Field) text = PadLeft(text, Field);
  return PadRight(text, Widest);
}

void ShowFileDetails(const Pane& pane) {
  uint8_t line = std::min<uint8_t>(pane.cursorLine, PaneLineCount - 1);
  FileHeaderRecord rec = Slot<FileHeaderRecord>(pane.headerBuffer, line);
  WriteAt(30, 4, PadRight(rec.fileName(), 12));
  WriteAt(53, 4, PadRight(rec.uploader(), 20));
  WriteAt(30, 5, SizeText(rec.fileSize()));
  WriteAt(53, 5, FileDateText(rec.fileDate()));
  // The first description line reaches column 70, so the blanking does too:
  // otherwise the last character of a longer previous line stays behind.
  WriteAt(20, 6, std::string(51, ' '));
  WriteAt(20, 7, std::string(51, ' '));
  GotoXY(20, 6);
  size_t at = size_t(line) * DescriptionSlotSize;
  if (at + DescriptionSlotSize <= pane.descriptionBuffer.size())
    WrapText(&pane.descriptionBuffer[at], DescriptionCapacity, 20, 70, 2);
}

}  // namespace

void ShowEntryDetails(const Pane& pane) {
  uint8_t line = std::min<uint8_t>(pane.cursorLine, PaneLineCount - 1);
  switch (pane.kind) {
    case Users: {
      UserRecord rec = Slot<UserRecord>(pane.userBuffer, line);
      WriteAt(30, 4, PadRight(rec.userName(), 35));
      WriteAt(30, 5, PadRight(rec.detailText(), 35));
      WriteAt(30, 6, ZeroFillExact(rec.detailNumber(), 5));
      break;
    }
    case FileAreas: {
      FileAreaRecord rec = Slot<FileAreaRecord>(pane.areaBuffer, line);
      WriteAt(30, 4, PadRight(rec.areaName(), 35));
      break;
    }
    case FileList: ShowFileDetails(pane); break;
    default: break;
  }
}

ShortString FileDateText(uint16_t packed) {
  uint16_t year = 0, month = 0, day = 0;
  // No date: the field stays blank rather than showing an invented one.
  if (!UnpackDate(packed, year, month, day)) return PadRight("", 10);
  return PadRight(NumberText(day) + "." + NumberText(month) + "." + NumberText(year), 10);
}

void WrapText(const uint8_t* text, uint16_t capacity, uint8_t left, uint8_t right, uint8_t maxLines) {
  size_t length = 0;
  while (length < capacity && text[length] != 0) ++length;
  if (length == 0) {
    WriteLn();
    return;
  }
  if (WhereX() > left) WriteLn();
  if (maxLines == 0) return;

  ShortString buffer;
  unsigned count = 0;
  unsigned finished = 0;
  for (size_t i = 0; i < length; ++i) {
    uint8_t c = text[i];
    if (c == 0x0D || unsigned(left) + count == right) {
      if (++finished == maxLines) break;
      if (c != 0x0D && buffer.size() < ShortStringMax) buffer.push_back(char(c));
      WriteLineAtColumn(left, buffer);
      buffer.clear();
      count = 0;
      if (WhereY() >= 24) break;
    } else {
      if (buffer.size() < ShortStringMax) buffer.push_back(char(c));
      ++count;
    }
  }
  if (!buffer.empty()) WriteLineAtColumn(left, buffer);
}

void StripCodes(std::string_view text, std::string& out) {
  const size_t start = out.size();
  ForEachPartWithoutBarCodes(text, [&](std::string_view part) { out.append(part); });
  if (out.find('@', start) == std::string::npos) return;
  // Then every @X and the two characters after it, also where taking one
  // out makes another of what is left: in place, the kept part behind `kept`.
  size_t kept = start;
  for (size_t i = start; i < out.size(); ++i) {
    if (out[i] == 'X' && kept > start && out[kept - 1] == '@') {
      --kept;
      i += 2;
      continue;
    }
    out[kept++] = out[i];
  }
  out.resize(kept);
}

ShortString StripCodes(const ShortString& s) {
  std::string out;
  StripCodes(s, out);
  return out;
}
