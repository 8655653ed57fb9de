// Filling a pane's ten lines and page buffers from its files, afresh from disk
// on every page: the BBS nodes change these files while we run.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "bbsdata/records.h"
#include "panes/page_listing.h"
#include "screen/text_helpers.h"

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

// Record kinds: one record at a time from topIndex, stopping at the end of the file.
template <typename Record>
void ListRecords(Pane& pane, DosFile& file, const std::function<ShortString(uint32_t, Record&)>& line) {
  if (pane.topIndex >= FileSizeRecords(file)) return;
  SeekRecord(file, pane.topIndex);
  for (size_t i = 0; i < PaneLineCount; ++i) {
    if (AtEof(file)) break;
    Record rec;
    ReadRecord(file, rec.data());
    pane.lines[i] = line(uint32_t(pane.topIndex) + uint32_t(i), rec);
  }
}

// Block kinds: up to ten records in one read. A page beyond the end of the
// file reads nothing (no seek past the end is attempted).
// `into` holds `capacity` bytes; at most ten records are read, never more than fit.
uint32_t ReadPageBlock(Pane& pane, DosFile& file, uint8_t* into, size_t capacity) {
  if (pane.topIndex >= FileSizeRecords(file)) return 0;
  const uint32_t fit = uint32_t(std::min<size_t>(PaneLineCount, capacity / file.recordSize));
  SeekRecord(file, pane.topIndex);
  const uint32_t got = BlockRead(file, into, fit);
  // The bytes of a truncated last record arrive too; its slot must stay
  // empty, or the details would show a record that is not listed.
  const size_t whole = size_t(got) * file.recordSize;
  std::memset(into + whole, 0, size_t(fit) * file.recordSize - whole);
  return got;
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

// Reads what exists of a description into its slot: at most the slot's
// capacity, nothing for an offset outside the text file; the rest stays zero.
void ReadDescription(DosFile& textFile, uint64_t textFileSize, const FileHeaderRecord& header, uint8_t* slot) {
  int32_t offset = header.textOffset();
  if (offset < 0 || uint64_t(offset) >= textFileSize) return;
  uint32_t length = std::min<uint32_t>(header.textLength(), DescriptionCapacity);
  length = uint32_t(std::min<uint64_t>(length, textFileSize - uint64_t(offset)));
  if (length == 0) return;
  SeekRecord(textFile, uint64_t(offset));
  BlockRead(textFile, slot, length);
}

void ListFileList(Pane& pane) {
  std::fill(pane.headerBuffer.begin(), pane.headerBuffer.end(), 0);
  std::fill(pane.descriptionBuffer.begin(), pane.descriptionBuffer.end(), 0);
  uint32_t got = ReadPageBlock(pane, pane.mainFile, pane.headerBuffer.data(), pane.headerBuffer.size());
  if (got == 0) return;
  uint64_t textFileSize = FileSizeBytes(pane.sideFile);
  for (uint32_t i = 0; i < got; ++i) {
    FileHeaderRecord rec;
    uint8_t* slotBytes = &pane.headerBuffer[i * FileHeaderRecord::size];
    std::memcpy(rec.data(), slotBytes, FileHeaderRecord::size);
    if (rec.deleted()) {
      rec.setFileName(UnUsed);
      std::memcpy(slotBytes, rec.data(), FileHeaderRecord::size);
    }
    pane.lines[i] = Plain(rec.fileName());
    ReadDescription(pane.sideFile, textFileSize, rec, &pane.descriptionBuffer[i * DescriptionSlotSize]);
  }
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
