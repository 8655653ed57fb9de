// The record editor (E): one record shown field by field as its description
// file directs, edited in memory, and on Esc the operator's changes merged
// into the record as it is on disk by then, so that nothing a BBS node wrote
// meanwhile is lost.
#include "editor/record_editor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "editor/field_loader.h"
#include "editor/field_page.h"
#include "editor/record_display.h"
#include "panes/page_listing.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "terminal/keyboard.h"
#include "terminal/video.h"
#include "screen/line_edit.h"
#include "screen/list_mouse.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "journal/undo_journal.h"
#include "bbsdata/installation.h"
#include "panes/cursor_bar.h"

namespace {

const char* const ModemMissing = "\xFE Modem.node and modem.ezy not found";
const char* const RecordGone = "RECORD NO LONGER IN FILE - CHANGES NOT WRITTEN";

enum class Source : uint8_t { MainFile, SideFile, UserFiles, Configuration };

struct EditKind {
  uint8_t kind;
  Source source;
  uint32_t size;  // of the whole edited record
};

// Kinds missing here (None, the message areas and headers, unknown codes) have no editor.
constexpr EditKind EditKinds[] = {
    {FileGroups, Source::MainFile, 48},        {FileAreas, Source::MainFile, 128},
    {FilePaths, Source::SideFile, 256},        {FileList, Source::MainFile, 128},
    {MessageGroups, Source::MainFile, 48},     {Users, Source::UserFiles, 448},
    {Protocols, Source::MainFile, 478},        {AddOnAppl, Source::MainFile, 700},
    {AddOnOne, Source::MainFile, 182},         {AddOnKick, Source::MainFile, 500},
    {Limits, Source::MainFile, 128},           {Callers, Source::MainFile, 128},
    {ConfigEdit, Source::Configuration, 6144}, {ConstantEdit, Source::Configuration, 1609},
    {ModemEdit, Source::Configuration, 1024},
};

const EditKind* FindEditKind(uint8_t kind) {
  for (const EditKind& k : EditKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

// One record of one file that makes up part of the edited record.
struct Segment {
  DosFile* file;
  uint64_t index;
  size_t offset;  // within the edited record
  size_t size;
  bool existed;  // read whole at the start (else: a free entry past the end)
};

ShortString NodeOrDefault(const char* base) {
  ShortString node = SystemPath + base + "." + NumberText(NodeNumber);
  return FileExists(node) ? node : SystemPath + base + ".EZY";
}

// Reads record `index` whole; false when the file holds no whole record there.
bool ReadWholeRecord(DosFile& f, uint64_t index, uint8_t* buf, size_t size) {
  if (f.recordSize != size) ThrowRunTimeError(DosErr::ReadFault, "reading", f.dosName);
  if (index >= FileSizeBytes(f) / size) return false;
  SeekRecord(f, index);
  return BlockRead(f, buf, 1) == 1;
}

void OpenConfiguration(Pane& pane, uint32_t size) {
  const uint8_t mode = OpenMode::ReadWriteDenyWrite;
  if (pane.kind == ModemEdit) {
    if (OpenFile(pane.mainFile, NodeOrDefault("MODEM"), mode, size) != 0) ThrowQuietExit(ModemMissing);
    return;
  }
  ShortString name = pane.kind == ConfigEdit ? NodeOrDefault("CONFIG") : SystemPath + "CONSTANT.EZY";
  OpenFileOrDie(pane.mainFile, name, mode, size);
}

std::vector<Segment> SegmentsOf(Pane& pane, const EditKind& k, uint64_t i) {
  switch (k.source) {
    case Source::MainFile: return {{&pane.mainFile, i, 0, k.size, false}};
    case Source::SideFile: return {{&pane.sideFile, i, 0, k.size, false}};
    case Source::UserFiles: return {{&pane.mainFile, i, 0, 128, false}, {&pane.sideFile, i, 128, 320, false}};
    case Source::Configuration: return {{&pane.mainFile, 0, 0, k.size, false}};
  }
  return {};
}

// A list position past the end of its file (the area lists run to the
// area count, the protocols to 60) is a free entry: all zero bytes.
void ReadSegments(std::vector<Segment>& segments, std::vector<uint8_t>& record, bool configuration) {
  for (Segment& s : segments) {
    s.existed = ReadWholeRecord(*s.file, s.index, &record[s.offset], s.size);
    if (!s.existed && configuration) ThrowRunTimeError(DosErr::ReadFault, "reading", s.file->dosName);
    if (!s.existed) std::memset(&record[s.offset], 0, s.size);
  }
}

// Rows the operator can type into or flip. The others only show bytes that
// editable rows cover too (four flag bytes, a flag byte spelled out), so
// counting them would write back bytes he never touched.
bool Editable(const FieldDescriptor& d) {
  switch (d.type) {
    case EditText:
    case ZeroTerminatedText:
    case Number:
    case DirectoryPath:
    case YesNo:
    case Password: return true;
    default: return false;
  }
}

// The byte ranges of the fields whose bytes the operator changed.
std::vector<std::pair<size_t, size_t>> ChangedFields(const std::vector<FieldDescriptor>& fields,
                                                     const std::vector<uint8_t>& before,
                                                     const std::vector<uint8_t>& after) {
  std::vector<std::pair<size_t, size_t>> ranges;
  for (const FieldDescriptor& d : fields) {
    if (!Editable(d) || !FieldInsideRecord(d, before.size())) continue;
    size_t from = d.offset, to = d.offset + FieldByteCount(d);
    if (!std::equal(before.begin() + long(from), before.begin() + long(to), after.begin() + long(from)))
      ranges.push_back({from, to});
  }
  return ranges;
}

// Zero records from the file's last whole record up to `index`, so that the
// file stays a whole number of records when it grows (a half record at the
// end is overwritten from its start).
void ExtendWithFreeRecords(DosFile& f, uint64_t index, size_t size) {
  std::vector<uint8_t> zeros(size, 0);
  for (uint64_t r = FileSizeBytes(f) / size; r < index; ++r) {
    SeekRecord(f, r);
    WriteRecord(f, zeros.data());
  }
}

void ShowRecordGone() {
  TextColor(7);
  TextBackground(0);
  WriteAt(20, 4, PadRight(RecordGone, 57));
  // The message stays until the operator's next key, which then acts as usual.
  WaitForKey();
}

// Each file's record is read again and gets only the fields the operator
// changed; a record that would not change is not written.
void WriteBack(std::vector<Segment>& segments, const std::vector<FieldDescriptor>& fields,
               const std::vector<uint8_t>& original, const std::vector<uint8_t>& edited) {
  auto changed = ChangedFields(fields, original, edited);
  // The installation's lock for the write alone: taken before the fresh
  // reads, so that another VARDO's operation is not half seen.
  if (!changed.empty()) LockOperation();
  bool gone = false;
  for (Segment& s : segments) {
    size_t segFrom = s.offset, segTo = s.offset + s.size;
    bool touched =
        std::any_of(changed.begin(), changed.end(), [&](auto r) { return r.first < segTo && r.second > segFrom; });
    if (!touched) continue;
    std::vector<uint8_t> fresh(s.size, 0);
    bool present = ReadWholeRecord(*s.file, s.index, fresh.data(), s.size);
    if (s.existed && !present) {
      gone = true;
      continue;
    }
    std::vector<uint8_t> merged = fresh;
    for (auto [from, to] : changed) {
      size_t a = std::max(from, segFrom), b = std::min(to, segTo);
      if (a < b) std::memcpy(&merged[a - segFrom], &edited[a], b - a);
    }
    if (present && merged == fresh) continue;
    if (!present) ExtendWithFreeRecords(*s.file, s.index, s.size);
    SeekRecord(*s.file, s.index);
    WriteRecord(*s.file, merged.data());
  }
  if (gone) ShowRecordGone();
}

void HighlightLabel(const FieldDescriptor& d, size_t row) {
  TextColor(0);
  TextBackground(7);
  WriteAt(3, uint8_t(3 + row), PadRight(d.label, 16));
  TextColor(7);
  TextBackground(0);
}

void PlainLabel(const FieldDescriptor& d, size_t row) {
  TextColor(7);
  TextBackground(0);
  WriteAt(3, uint8_t(3 + row), PadRight(d.label, 16));
}

// The field rows as a list inside the box: a click puts the cursor on a
// field, a double-click is Enter, the wheel scrolls; the rest of the box and
// everything outside it take no click.
std::string FieldMouseKeys(const FieldPage& page, const MouseEvent& event) {
  MouseList rows;
  rows.x1 = 3;
  rows.x2 = 78;
  rows.y1 = 3;
  rows.lines = 21;
  rows.entries = int(page.lastRow) + 1;
  rows.cursor = int(page.cursorRow);
  return ListKeys(rows, event).value_or("");
}

void RunFieldLoop(const std::vector<FieldDescriptor>& fields, std::vector<uint8_t>& record) {
  FieldPage page = FirstFieldPage(fields.size());
  RecordView view{record.data(), record.size()};
  TextColor(7);
  TextBackground(0);
  RedrawFieldPage(0, page.lastRow + 1, fields, view);
  HighlightLabel(fields[0], 0);
  for (;;) {
    WaitForKey([&page](const MouseEvent& event) { return FieldMouseKeys(page, event); });
    uint8_t key = ReadKey();
    const FieldDescriptor* current = &fields[page.topField + page.cursorRow];
    PlainLabel(*current, page.cursorRow);
    if (key >= 'a' && key <= 'z') key = uint8_t(key - 'a' + 'A');
    if (key == 27) return;
    if (key == 13) {
      EditFieldValue(*current, record);
      TextColor(7);
      TextBackground(0);
      GotoXY(19, uint8_t(3 + page.cursorRow));
      ShowFieldValue(*current, view);
    } else if (MoveOnFieldPage(page, key)) {
      RedrawFieldPage(page.topField, page.lastRow + 1, fields, view);
    }
    HighlightLabel(fields[page.topField + page.cursorRow], page.cursorRow);
  }
}

void StoreString(std::vector<uint8_t>& record, size_t offset, uint8_t capacity, const ShortString& s) {
  size_t n = std::min<size_t>(s.size(), capacity);
  record[offset] = uint8_t(n);
  std::memcpy(&record[offset + 1], s.data(), n);
}

ShortString StoredString(const std::vector<uint8_t>& record, size_t offset, uint8_t capacity) {
  size_t n = std::min<size_t>(record[offset], capacity);
  return ShortString(reinterpret_cast<const char*>(&record[offset + 1]), n);
}

void EditNumber(const FieldDescriptor& d, std::vector<uint8_t>& record) {
  uint8_t* p = &record[d.offset];
  int32_t value;
  uint8_t maxLen, bytes;
  switch (d.size) {
    case 1: value = p[0], maxLen = 3, bytes = 1; break;
    case 2: value = uint16_t(p[0] | (p[1] << 8)), maxLen = 5, bytes = 2; break;
    case 4:
      value = int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24)),
      maxLen = 10, bytes = 4;
      break;
    case 11: value = int8_t(p[0]), maxLen = 3, bytes = 1; break;  // NOLINT(bugprone-signed-char-misuse): a signed byte
    case 12: value = int16_t(uint16_t(p[0] | (p[1] << 8))), maxLen = 5, bytes = 2; break;
    default: return;
  }
  // No range check: the low bytes of whatever was typed are stored.
  uint32_t typed = uint32_t(TextToNumber(LineEdit(NumberText(value), maxLen)));
  for (uint8_t i = 0; i < bytes; ++i) p[i] = uint8_t(typed >> (8 * i));
}

void EditZeroTerminated(const FieldDescriptor& d, std::vector<uint8_t>& record) {
  uint8_t* p = &record[d.offset];
  size_t n = 0;
  while (n < d.size && p[n] != 0) ++n;
  ShortString result = LineEdit(ShortString(reinterpret_cast<const char*>(p), n), d.size);
  size_t m = std::min<size_t>(result.size(), d.size);
  std::memcpy(p, result.data(), m);
  // The bytes after the terminator keep what they held.
  if (m < d.size) p[m] = 0;
}

void EditDirectory(const FieldDescriptor& d, std::vector<uint8_t>& record) {
  ShortString path = WithBackslash(UpperCase(LineEdit(StoredString(record, d.offset, d.size), d.size)));
  // A path that fills its field gives its last character to the backslash.
  if (path.size() > d.size) path = path.substr(0, d.size == 0 ? 0 : d.size - 1) + (d.size == 0 ? "" : "\\");
  StoreString(record, d.offset, d.size, path);
}

void EditPassword(const FieldDescriptor& d, std::vector<uint8_t>& record) {
  bool accepted = false;
  ShortString typed = LineEditMasked("", d.size, &accepted);
  if (accepted) StoreString(record, d.offset, d.size, typed);
}

}  // namespace

void EditFieldValue(const FieldDescriptor& d, std::vector<uint8_t>& record) {
  if (!FieldInsideRecord(d, record.size())) return;
  switch (d.type) {
    case EditText:
      StoreString(record, d.offset, d.size, LineEdit(StoredString(record, d.offset, d.size), d.size));
      break;
    case ZeroTerminatedText: EditZeroTerminated(d, record); break;
    case Number: EditNumber(d, record); break;
    case DirectoryPath: EditDirectory(d, record); break;
    case YesNo: record[d.offset] = record[d.offset] == 0 ? 1 : 0; break;
    case Password: EditPassword(d, record); break;
    default: break;
  }
}

void RecordEditor(Pane& pane) {
  const EditKind* k = FindEditKind(pane.kind);
  if (!k) return;
  ScreenImage saved = SaveScreenImage();
  DrawPopupBox(2, 2, 79, 24);
  bool configuration = k->source == Source::Configuration;
  if (configuration) OpenConfiguration(pane, k->size);
  uint64_t i = uint64_t(pane.topIndex) + pane.cursorLine;
  std::vector<Segment> segments = SegmentsOf(pane, *k, i);
  std::vector<uint8_t> record(k->size, 0);
  ReadSegments(segments, record, configuration);
  const std::vector<uint8_t> original = record;
  {
    std::vector<FieldDescriptor> fields = LoadFieldDescriptionFile(KindDescriptionFile(pane.kind));
    RunFieldLoop(fields, record);
    ShowScreenImage(saved);
    WriteBack(segments, fields, original, record);
  }
  if (configuration) CloseFile(pane.mainFile);
  TextColor(7);
  TextBackground(0);
  ListPage(pane);
  DrawPaneLines(pane);
}
