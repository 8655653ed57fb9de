// Adoption of the files on disk that no list names. The check's findings say
// which files to look at; the areas, the paths, the directory and the area's
// list are read again when the entry is made, and the entry and its text are
// appended where the files end at that moment, as a file moved into a list
// is: the text with one byte after it, then the header pointing at it.
#include "tools/file_adoption.h"

#include <climits>
#include <map>
#include <optional>
#include <set>

#include "bbsdata/whole_file.h"
#include "bbsdata/file_names.h"
#include "bbsdata/installation.h"
#include "bbsdata/entry_io.h"
#include "bbsdata/record_blocks.h"
#include "bbsdata/records.h"
#include "dos/dir_listing.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/dos_file_name.h"
#include "dos/file_date.h"
#include "dos/text_helpers.h"
#include "journal/undo_journal.h"
#include "journal/write_capture.h"
#include "tools/archive_description.h"

namespace {

constexpr size_t SysopNameAt = 50, SysopNameCapacity = 35;
constexpr size_t ArrivalAt = 28;
constexpr size_t EntryFlagsAt = 6;

ShortString SysopName() {
  const size_t length = std::min<size_t>(ConstantRecord[SysopNameAt], SysopNameCapacity);
  return ShortString(reinterpret_cast<const char*>(&ConstantRecord[SysopNameAt + 1]), length);
}

// FILES.EZY and FILEPATH.EZY as they are now, and the directory each used
// path names, looked up once: two path records may name one directory.
class FreshTables {
 public:
  FreshTables() {
    // As the check reads them: no area list is none, a missing path file no paths.
    ReadWholeFile(SystemPath + "FILES.EZY", areas, false);
    ReadWholeFile(SystemPath + "FILEPATH.EZY", paths, true);
  }

  // The directory path `number` names; nothing for a free or missing path or directory.
  std::optional<DirectoryIdentity> DirectoryOf(uint16_t number) {
    if (number == 0 || number > paths.size()) return std::nullopt;
    auto [it, added] = identities.try_emplace(number);
    if (added) {
      const ShortString text = PathText(number);
      DirectoryIdentity id;
      if (!text.empty() && IdentifyDirectory(text, id) == 0) it->second = id;
    }
    return it->second;
  }

  ShortString PathText(uint16_t number) const {
    if (number == 0 || number > paths.size()) return "";
    return paths[number - 1].pathText();
  }

  // The first used area in file order whose own path names the directory
  // of path `number`, and that area's path; 0 when none.
  std::pair<uint16_t, uint16_t> AreaOf(uint16_t number) {
    auto [it, added] = areaOfPath.try_emplace(number);
    if (added) {
      const std::optional<DirectoryIdentity> dir = DirectoryOf(number);
      if (dir) it->second = FirstAreaIn(*dir);
    }
    return it->second;
  }

 private:
  std::vector<FileAreaRecord> areas;
  std::vector<FilePathRecord> paths;
  std::map<uint16_t, std::optional<DirectoryIdentity>> identities;
  std::map<uint16_t, std::pair<uint16_t, uint16_t>> areaOfPath;

  std::pair<uint16_t, uint16_t> FirstAreaIn(const DirectoryIdentity& dir) {
    for (size_t i = 0; i < areas.size(); ++i) {
      const FileAreaRecord& a = areas[i];
      if (a.areaName().empty()) continue;
      const std::optional<DirectoryIdentity> own = DirectoryOf(a.pathNumber());
      if (own && *own == dir) return {uint16_t(i + 1), a.pathNumber()};
    }
    return {0, 0};
  }
};

[[noreturn]] void RefuseFile(const ShortString& name, int err, bool locked) {
  if (locked) throw OperationRefused(name + " is locked by another program");
  if (err == DosErr::AccessDenied) throw OperationRefused("read-only file " + name);
  throw OperationRefused("cannot open " + name + " (DOS error " + std::to_string(err) + ")");
}

// One of an area's two list files open for writing, created when it is not there yet.
void OpenOrCreate(DosFile& f, const ShortString& name, uint32_t recordSize) {
  bool locked = false;
  int err = OpenFile(f, name, OpenMode::ReadWriteDenyNone, recordSize, &locked);
  if (err == DosErr::FileNotFound) err = CreateFile(f, name, recordSize, &locked);
  if (err != 0) RefuseFile(name, err, locked);
}

// The list files of the area taking files, and the names its list holds in
// the directory (so that a file listed meanwhile is not listed twice).
struct TargetArea {
  uint16_t number = 0;
  DosFile headers, texts;
  std::set<ShortString> listed;

  ~TargetArea() { Close(); }
  void Close() {
    CloseFile(headers);
    CloseFile(texts);
    listed.clear();
    number = 0;
  }
  void Open(uint16_t area, const DirectoryIdentity& dir, FreshTables& tables) {
    Close();
    number = area;
    OpenOrCreate(headers, FileListFileName(area, 1), FileHeaderRecord::size);
    OpenOrCreate(texts, FileListFileName(area, 2), 1);
    RecordBlocks<FileHeaderRecord> blocks(headers);
    while (blocks.Next()) {
      for (uint32_t i = 0; i < blocks.Count(); ++i) {
        const FileHeaderRecord& r = blocks[i];
        if (r.deleted()) continue;
        const std::optional<DirectoryIdentity> its = tables.DirectoryOf(r.pathNumber());
        if (its && *its == dir) listed.insert(UpperCase(r.fileName()));
      }
    }
  }
};

void WriteAll(DosFile& f, uint64_t at, const void* bytes, uint32_t count) {
  SeekRecord(f, at);
  if (BlockWrite(f, bytes, count) != count) throw OperationRefused("disk full writing " + f.dosName);
}

// The entry and its text at the ends of the area's two files: the text
// first, so that the header never points at text that is not there yet.
void AppendEntry(TargetArea& target, FileHeaderRecord h, const std::string& text) {
  const uint64_t textEnd = FileSizeBytes(target.texts);
  std::string bytes = text;
  bytes.push_back('\0');
  WriteAll(target.texts, textEnd, bytes.data(), uint32_t(bytes.size()));
  // A text that cannot be cut off again harms no one where it lies.
  JournalInsteadOfLast(target.texts.fd, textEnd, "", "", 0, target.texts.dosName, target.texts.hostPath);
  h.setTextOffset(int32_t(textEnd));
  h.setTextLength(uint16_t(text.size()));
  const uint64_t index = FileSizeRecords(target.headers);
  WriteEntry(target.headers, index, h.data());
  // Where a node has listed files behind it since, the undo takes the entry
  // out as F8 does instead of cutting the list.
  const uint8_t flags = h.entryFlags(), deleted = uint8_t(flags | FileHeaderRecord::DeletedBit);
  JournalInsteadOfLast(target.headers.fd, index * FileHeaderRecord::size + EntryFlagsAt, &flags, &deleted, 1,
                       target.headers.dosName, target.headers.hostPath);
}

// The directory of a path as read for the adoption, once each.
struct FreshListing {
  bool readable = false;
  DirectoryListing listing;
};

enum class Verdict : uint8_t { Adopted, AlreadySo, LeftAlone, Cannot };

}  // namespace

ExtraProblem NameProblem(std::string_view name) {
  return IsDosFileName(name) ? ExtraProblem::None : ExtraProblem::NotDosName;
}

FixOutcome AdoptExtraFiles(CheckReport& report) {
  FixOutcome outcome;
  FreshTables tables;
  TargetArea target;
  std::map<uint16_t, FreshListing> listings;
  const ShortString uploader = SysopName();
  const uint16_t today = PackedToday();
  std::vector<Verdict> verdicts(report.findings.size(), Verdict::LeftAlone);
  std::vector<ExtraProblem> problems(report.findings.size(), ExtraProblem::None);
  for (size_t i = 0; i < report.findings.size(); ++i) {
    const Finding& f = report.findings[i];
    if (f.kind != FindingKind::Extra) continue;
    Verdict& verdict = verdicts[i];
    problems[i] = NameProblem(f.file);
    const std::optional<DirectoryIdentity> dir = tables.DirectoryOf(f.path);
    const auto [area, path] = tables.AreaOf(f.path);
    if (problems[i] == ExtraProblem::None && dir && area == 0) problems[i] = ExtraProblem::NoArea;
    if (problems[i] != ExtraProblem::None) {
      verdict = Verdict::Cannot;
      continue;
    }
    if (!dir) continue;  // the path or its directory is gone: left alone
    auto [at, added] = listings.try_emplace(f.path);
    FreshListing& fresh = at->second;
    if (added) fresh.readable = fresh.listing.Read(tables.PathText(f.path)) == 0;
    if (!fresh.readable) continue;
    // The name DOS will look the entry up by must lead to this very file.
    const ShortString name = UpperCase(f.file);
    const int64_t found = fresh.listing.Find(name);
    uint64_t size = 0;
    if (found < 0 || fresh.listing.Name(size_t(found)) != f.file ||
        fresh.listing.Kind(size_t(found)) != ListedKind::File || !fresh.listing.RegularFileSize(size_t(found), size))
      continue;
    if (size > uint64_t(INT32_MAX)) {
      problems[i] = ExtraProblem::TooLarge;
      verdict = Verdict::Cannot;
      continue;
    }
    if (target.number != area) target.Open(area, *dir, tables);
    if (!target.listed.insert(name).second) {
      verdict = Verdict::AlreadySo;
      continue;
    }
    const ShortString dosName = WithBackslash(tables.PathText(f.path)) + f.file;
    uint16_t date = 0xFFFF;
    if (FileWriteDate(dosName, date) != 0) date = 0xFFFF;
    FileHeaderRecord h;
    h.setFileName(name);
    h.setPathNumber(path);
    h.setFileSize(int32_t(size));
    h.setFileDate(date);
    h.SetWord(ArrivalAt, today);
    h.setUploader(uploader);
    AppendEntry(target, h, ArchiveDescription(dosName).value_or(""));
    verdict = Verdict::Adopted;
  }
  target.Close();
  size_t kept = 0;
  for (size_t i = 0; i < report.findings.size(); ++i) {
    if (report.findings[i].kind == FindingKind::Extra) {
      switch (verdicts[i]) {
        case Verdict::Adopted: ++outcome.changed; continue;
        case Verdict::AlreadySo: ++outcome.alreadySo; continue;
        case Verdict::LeftAlone: ++outcome.leftAlone; break;
        case Verdict::Cannot: ++outcome.cannot; break;
      }
      report.findings[i].first = int64_t(problems[i]);
    }
    if (kept != i) report.findings[kept] = std::move(report.findings[i]);
    ++kept;
  }
  report.findings.resize(kept);
  return outcome;
}
