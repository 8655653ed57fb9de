// Filling a pane's ten lines and page buffers from its files, afresh from disk
// on every page: the BBS nodes change these files while we run.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>

#include "bbsdata/record_blocks.h"
#include "bbsdata/records.h"
#include "panes/page_listing.h"
#include "dos/text_helpers.h"

namespace {

const ShortString UnUsed = "[UnUsed]";
const ShortString Global = "[GLOBAL]";

ShortString Numbered(uint32_t number, uint8_t digits, const ShortString& text) {
  return Capped(" #" + ZeroFillExact(int32_t(number), digits) + "-" + text, PaneLineMax);
}

ShortString Plain(const ShortString& text) {
  ShortString line(1, ' ');
  line += text;
  return Capped(line, PaneLineMax);
}

ShortString GroupLine(uint32_t index, const GroupRecord& rec) {
  ShortString name = rec.groupName();
  if (index == 0)
    name = Global;
  else if (name.empty())
    name = UnUsed;
  return Numbered(index, 3, name);
}

ShortString NameOrUnUsed(const ShortString& s) { return s.empty() ? UnUsed : s; }

// The page's records, up to ten, in one read from topIndex: `into` holds
// `capacity` bytes, never more than fit are read, and the slots of records
// not there (past the end, or a last record cut short) are zero, so the
// details never show a record that is not listed.
uint32_t ReadPageBlock(Pane& pane, DosFile& file, uint8_t* into, size_t capacity) {
  const uint32_t fit = uint32_t(std::min<size_t>(PaneLineCount, capacity / file.recordSize));
  return ReadRecordsAt(file, pane.topIndex, fit, into);
}

// Record kinds: each line from its record, the page read in one block.
template <typename Record>
void ListRecords(Pane& pane, DosFile& file, const std::function<ShortString(uint32_t, Record&)>& line) {
  std::array<uint8_t, PaneLineCount * Record::size> page;
  const uint32_t got = ReadPageBlock(pane, file, page.data(), page.size());
  for (uint32_t i = 0; i < got; ++i) {
    Record rec;
    std::memcpy(rec.data(), &page[i * Record::size], Record::size);
    pane.lines[i] = line(uint32_t(pane.topIndex) + i, rec);
  }
}

void ListMessageGroups(Pane& pane) {
  // The page is plain bytes; each record is taken out of it whole.
  std::array<uint8_t, PaneLineCount * GroupRecord::size> page{};
  uint32_t got = ReadPageBlock(pane, pane.mainFile, page.data(), page.size());
  for (uint32_t i = 0; i < got; ++i) {
    GroupRecord rec;
    std::memcpy(rec.data(), &page[i * GroupRecord::size], GroupRecord::size);
    pane.lines[i] = GroupLine(pane.topIndex + i, rec);
  }
}

void ListFileAreas(Pane& pane) {
  std::fill(pane.areaBuffer.begin(), pane.areaBuffer.end(), 0);
  std::fill(pane.pathBuffer.begin(), pane.pathBuffer.end(), 0);
  uint32_t got = ReadPageBlock(pane, pane.mainFile, pane.areaBuffer.data(), pane.areaBuffer.size());
  for (uint32_t i = 0; i < got; ++i) {
    FileAreaRecord rec;
    std::memcpy(rec.data(), &pane.areaBuffer[i * FileAreaRecord::size], FileAreaRecord::size);
    if (rec.areaName().empty()) {
      rec.setAreaName(UnUsed);
      std::memcpy(&pane.areaBuffer[i * FileAreaRecord::size], rec.data(), FileAreaRecord::size);
    }
    pane.lines[i] = Numbered(uint32_t(pane.topIndex) + i + 1, 5, rec.areaName());
  }
}

// Where a description lies: at most the slot's capacity from its offset;
// nothing for a negative offset. What lies past the end of the text file is
// simply not there when read.
struct TextSpan {
  uint64_t offset = 0;
  uint32_t length = 0;
};

TextSpan DescriptionSpan(const FileHeaderRecord& header) {
  const int32_t offset = header.textOffset();
  if (offset < 0) return {};
  return {uint64_t(offset), std::min<uint32_t>(header.textLength(), DescriptionCapacity)};
}

// A page's descriptions usually lie one after the other in the text file;
// when they lie within this much, one read brings them all.
constexpr uint64_t DescriptionRunMax = 16 * 1024;

// Reads each header's description into its zeroed slot, as much of it as the
// text file holds.
void ReadDescriptions(DosFile& textFile, const FileHeaderRecord* headers, uint32_t count, uint8_t* slots) {
  std::array<TextSpan, PaneLineCount> spans{};
  uint64_t from = UINT64_MAX, to = 0;
  for (uint32_t i = 0; i < count; ++i) {
    spans[i] = DescriptionSpan(headers[i]);
    if (spans[i].length == 0) continue;
    from = std::min(from, spans[i].offset);
    to = std::max(to, spans[i].offset + spans[i].length);
  }
  if (to == 0) return;
  if (to - from <= DescriptionRunMax) {
    std::array<uint8_t, DescriptionRunMax> run;
    SeekRecord(textFile, from);
    const uint64_t got = from + BlockRead(textFile, run.data(), uint32_t(to - from));
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t end = std::min<uint64_t>(spans[i].offset + spans[i].length, got);
      if (end > spans[i].offset)
        std::memcpy(slots + i * DescriptionSlotSize, &run[spans[i].offset - from], size_t(end - spans[i].offset));
    }
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (spans[i].length == 0) continue;
    SeekRecord(textFile, spans[i].offset);
    BlockRead(textFile, slots + i * DescriptionSlotSize, spans[i].length);
  }
}

void ListFileList(Pane& pane) {
  std::fill(pane.headerBuffer.begin(), pane.headerBuffer.end(), 0);
  std::fill(pane.descriptionBuffer.begin(), pane.descriptionBuffer.end(), 0);
  uint32_t got = ReadPageBlock(pane, pane.mainFile, pane.headerBuffer.data(), pane.headerBuffer.size());
  if (got == 0) return;
  std::array<FileHeaderRecord, PaneLineCount> headers;
  for (uint32_t i = 0; i < got; ++i) {
    FileHeaderRecord& rec = headers[i];
    uint8_t* slotBytes = &pane.headerBuffer[i * FileHeaderRecord::size];
    std::memcpy(rec.data(), slotBytes, FileHeaderRecord::size);
    if (rec.deleted()) {
      rec.setFileName(UnUsed);
      std::memcpy(slotBytes, rec.data(), FileHeaderRecord::size);
    }
    pane.lines[i] = Plain(rec.fileName());
  }
  ReadDescriptions(pane.sideFile, headers.data(), got, pane.descriptionBuffer.data());
}

void ListUsers(Pane& pane) {
  std::fill(pane.userBuffer.begin(), pane.userBuffer.end(), 0);
  std::function<ShortString(uint32_t, UserRecord&)> line = [&](uint32_t index, UserRecord& rec) {
    size_t slot = index - pane.topIndex;
    std::memcpy(&pane.userBuffer[slot * UserRecord::size], rec.data(), UserRecord::size);
    return Numbered(index + 1, 5, NameOrUnUsed(rec.userName()));
  };
  ListRecords<UserRecord>(pane, pane.mainFile, line);
}

template <typename Record>
void ListNamed(Pane& pane, DosFile& file, uint8_t digits, ShortString (Record::*name)() const) {
  std::function<ShortString(uint32_t, Record&)> line = [&](uint32_t index, Record& rec) {
    return Numbered(index + 1, digits, NameOrUnUsed((rec.*name)()));
  };
  ListRecords<Record>(pane, file, line);
}

}  // namespace

void ListPage(Pane& pane) {
  if (pane.kind == ConfigEdit || pane.kind == ConstantEdit || pane.kind == ModemEdit) return;
  for (ShortString& line : pane.lines) line.clear();

  switch (pane.kind) {
    case FileGroups: {
      std::function<ShortString(uint32_t, GroupRecord&)> line = GroupLine;
      ListRecords<GroupRecord>(pane, pane.mainFile, line);
      break;
    }
    case MessageGroups: ListMessageGroups(pane); break;
    case FileAreas: ListFileAreas(pane); break;
    case FilePaths: ListNamed<FilePathRecord>(pane, pane.sideFile, 5, &FilePathRecord::pathText); break;
    case FileList: ListFileList(pane); break;
    case MessageAreas: ListNamed<MessageAreaRecord>(pane, pane.mainFile, 5, &MessageAreaRecord::areaName); break;
    case MessageList: {
      std::function<ShortString(uint32_t, MessageHeaderRecord&)> line = [](uint32_t, MessageHeaderRecord& rec) {
        return Plain(rec.deleted() ? UnUsed : rec.subject());
      };
      ListRecords<MessageHeaderRecord>(pane, pane.mainFile, line);
      break;
    }
    case Users: ListUsers(pane); break;
    case Protocols: ListNamed<ProtocolRecord>(pane, pane.mainFile, 2, &ProtocolRecord::protocolName); break;
    case AddOnAppl: ListNamed<AddOnApplRecord>(pane, pane.mainFile, 3, &AddOnApplRecord::listName); break;
    case AddOnOne: ListNamed<AddOnOneRecord>(pane, pane.mainFile, 2, &AddOnOneRecord::listName); break;
    case AddOnKick: ListNamed<AddOnKickRecord>(pane, pane.mainFile, 3, &AddOnKickRecord::listName); break;
    case Limits: {
      std::function<ShortString(uint32_t, LimitRecord&)> line = [](uint32_t index, LimitRecord& rec) {
        return Numbered(index + 1, 2, NumberText(rec.listNumber()));
      };
      ListRecords<LimitRecord>(pane, pane.mainFile, line);
      break;
    }
    case Callers: ListNamed<CallerRecord>(pane, pane.mainFile, 2, &CallerRecord::callerName); break;
    default: break;
  }
}
