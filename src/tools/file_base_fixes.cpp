// The check's three fixes. The check's findings say where to look; what is
// written is decided anew at the moment of each write: the path record, the
// directory and the entry are read again, and an entry the BBS has changed
// meanwhile (another file in its place, deleted, moved) is left alone.
#include "tools/file_base_fixes.h"

#include <climits>
#include <deque>
#include <map>
#include <optional>

#include "bbsdata/file_names.h"
#include "bbsdata/installation.h"
#include "bbsdata/records.h"
#include "journal/undo_journal.h"
#include "dos/dir_listing.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/text_helpers.h"
#include "tools/file_adoption.h"

namespace {

enum class Verdict : uint8_t { LeftAlone, AlreadySo, Changed, TooLarge };

// The byte range of the record each fix changes: the flags byte (whose
// deleted bit the revision so confirms too), or the size field.
struct FieldRange {
  size_t at, length;
};
FieldRange RangeOf(CheckFix fix) { return fix == CheckFix::SetSizes ? FieldRange{22, 4} : FieldRange{6, 1}; }

// The file as the disk has it now.
struct OnDisk {
  bool present = false;
  uint64_t size = 0;
};

// The directories of one area's entries, read again for the fix, once each.
class FreshDirectories {
 public:
  FreshDirectories() {
    if (OpenFile(pathFile, SystemPath + "FILEPATH.EZY", OpenMode::ReadDenyNone, FilePathRecord::size) != 0)
      pathFile = DosFile{};
  }
  ~FreshDirectories() { CloseFile(pathFile); }

  void NextArea() { listings.clear(); }

  // Whether the directory of path `number` lists the file, and its size; nothing when it cannot be read.
  std::optional<OnDisk> Look(uint16_t number, const ShortString& file) {
    auto [it, added] = listings.try_emplace(number);
    Entry& entry = it->second;
    if (added) entry.readable = ReadPath(number, entry.listing);
    if (!entry.readable) return std::nullopt;
    OnDisk disk;
    const int64_t i = entry.listing.Find(file);
    disk.present = i >= 0 && entry.listing.RegularFileSize(size_t(i), disk.size);
    return disk;
  }

 private:
  struct Entry {
    bool readable = false;
    DirectoryListing listing;
  };
  DosFile pathFile;
  std::map<uint16_t, Entry> listings;

  bool ReadPath(uint16_t number, DirectoryListing& listing) {
    FilePathRecord path;
    if (!pathFile.IsOpen() || number == 0) return false;
    SeekRecord(pathFile, number - 1);
    if (BlockRead(pathFile, path.data(), 1) != 1) return false;
    const ShortString text = path.pathText();
    return !text.empty() && listing.Read(text) == 0;
  }
};

// The header file of an area, open for writing; nothing when the file is gone.
bool OpenHeaders(DosFile& f, uint16_t area) {
  const ShortString name = FileListFileName(area, 1);
  bool locked = false;
  const int err = OpenFile(f, name, OpenMode::ReadWriteDenyNone, FileHeaderRecord::size, &locked);
  if (err == 0) return true;
  if (err == DosErr::FileNotFound || err == DosErr::PathNotFound) return false;
  if (locked) throw OperationRefused(name + " is locked by another program");
  if (err == DosErr::AccessDenied) throw OperationRefused("read-only file " + name);
  throw OperationRefused("cannot open " + name + " (DOS error " + std::to_string(err) + ")");
}

// The disk's side of the fix: does the file's state still call for it? (A
// size the size field cannot hold is the entry's side to say.)
bool DiskCallsFor(CheckFix fix, const OnDisk& disk) {
  switch (fix) {
    case CheckFix::MarkOffline:
    case CheckFix::RemoveMissing: return !disk.present;
    case CheckFix::ClearOffline:
    case CheckFix::SetSizes: return disk.present;
    case CheckFix::Adopt: return false;
  }
  return false;
}

// The entry's side: changes the fresh record when it is still the entry the
// check found and the fix still has something to do.
Verdict Revise(CheckFix fix, const Finding& f, const OnDisk& disk, FileHeaderRecord& r) {
  if (r.deleted() || r.fileName() != f.file || r.pathNumber() != f.path) return Verdict::LeftAlone;
  const uint8_t flags = r.entryFlags();
  switch (fix) {
    case CheckFix::MarkOffline:
      if (flags & FileHeaderRecord::OfflineBit) return Verdict::AlreadySo;
      r.setEntryFlags(uint8_t(flags | FileHeaderRecord::OfflineBit));
      return Verdict::Changed;
    case CheckFix::ClearOffline:
      if (!(flags & FileHeaderRecord::OfflineBit)) return Verdict::AlreadySo;
      r.setEntryFlags(uint8_t(flags & ~FileHeaderRecord::OfflineBit));
      return Verdict::Changed;
    case CheckFix::SetSizes:
      if (disk.size > uint64_t(INT32_MAX)) return Verdict::TooLarge;
      if (r.fileSize() == int32_t(disk.size)) return Verdict::AlreadySo;
      r.setFileSize(int32_t(disk.size));
      return Verdict::Changed;
    case CheckFix::RemoveMissing:
      // As F8 takes a file out of its list: the deleted bit, every other byte kept.
      r.setEntryFlags(uint8_t(flags | FileHeaderRecord::DeletedBit));
      return Verdict::Changed;
    case CheckFix::Adopt: break;
  }
  return Verdict::LeftAlone;
}

}  // namespace

FindingKind FixedKind(CheckFix fix) {
  switch (fix) {
    case CheckFix::MarkOffline: return FindingKind::Missing;
    case CheckFix::ClearOffline: return FindingKind::Back;
    case CheckFix::SetSizes: return FindingKind::Size;
    case CheckFix::Adopt: return FindingKind::Extra;
    case CheckFix::RemoveMissing: return FindingKind::Missing;
  }
  return FindingKind::Missing;
}

size_t FixCount(const CheckReport& report, CheckFix fix) {
  if (fix != CheckFix::Adopt) return report.Count(FixedKind(fix));
  size_t n = 0;
  for (const Finding& f : report.findings) n += f.kind == FindingKind::Extra && f.first == 0 ? 1 : 0;
  return n;
}

ShortString FixTitle(CheckFix fix, size_t count) {
  const ShortString n = std::to_string(count);
  const bool one = count == 1;
  switch (fix) {
    case CheckFix::MarkOffline: return "MARK " + n + (one ? " MISSING FILE" : " MISSING FILES") + " OFFLINE";
    case CheckFix::ClearOffline: return "MARK " + n + (one ? " FILE" : " FILES") + " BACK ON DISK ONLINE";
    case CheckFix::SetSizes: return "SET " + n + (one ? " SIZE" : " SIZES") + " AS ON DISK";
    case CheckFix::Adopt: return "ADOPT " + n + (one ? " FILE" : " FILES") + " ON DISK";
    case CheckFix::RemoveMissing:
      return "REMOVE " + n + (one ? " MISSING FILE FROM ITS LIST" : " MISSING FILES FROM THEIR LISTS");
  }
  return "";
}

FixOutcome ApplyCheckFix(CheckReport& report, CheckFix fix) {
  if (fix == CheckFix::Adopt) return AdoptExtraFiles(report);
  const FindingKind kind = FixedKind(fix);
  FixOutcome outcome;
  FreshDirectories directories;
  DosFile headers;
  uint16_t openArea = 0;
  bool areaThere = false;
  // The report stays whole until the end: a refusal midway leaves it as it was.
  std::vector<bool> settled(report.findings.size(), false);
  // The revisions asked for, decided once the journal's batch is made.
  struct Waiting {
    size_t finding;
    Revision made;
  };
  std::deque<Waiting> waiting;
  const FieldRange range = RangeOf(fix);
  auto count = [&](Verdict verdict, size_t i) {
    switch (verdict) {
      case Verdict::Changed: ++outcome.changed; break;
      case Verdict::AlreadySo: ++outcome.alreadySo; break;
      case Verdict::LeftAlone: ++outcome.leftAlone; break;
      case Verdict::TooLarge: ++outcome.tooLarge; break;
    }
    settled[i] = verdict == Verdict::Changed || verdict == Verdict::AlreadySo;
  };
  for (size_t i = 0; i < report.findings.size(); ++i) {
    const Finding& f = report.findings[i];
    if (f.kind != kind) continue;
    if (f.area != openArea) {
      CloseFile(headers);
      directories.NextArea();
      openArea = f.area;
      areaThere = OpenHeaders(headers, f.area);
    }
    Verdict verdict = Verdict::LeftAlone;
    const std::optional<OnDisk> disk = areaThere ? directories.Look(f.path, f.file) : std::nullopt;
    FileHeaderRecord seen;
    if (disk && DiskCallsFor(fix, *disk) && (SeekRecord(headers, f.record), BlockRead(headers, seen.data(), 1) == 1)) {
      FileHeaderRecord changed = seen;
      verdict = Revise(fix, f, *disk, changed);
      if (verdict == Verdict::Changed) {
        waiting.push_back({i, Revision::Changed});
        ReviseBytes(headers, f.record * FileHeaderRecord::size + range.at, seen.data() + range.at,
                    changed.data() + range.at, range.length, &waiting.back().made);
        continue;
      }
    }
    count(verdict, i);
  }
  CloseFile(headers);
  // Counted as changed only once made: an entry a node changed meanwhile is left alone.
  MakeWaitingRevisions();
  for (const Waiting& w : waiting)
    count(w.made == Revision::Written        ? Verdict::Changed
          : w.made == Revision::AlreadyThere ? Verdict::AlreadySo
                                             : Verdict::LeftAlone,
          w.finding);
  size_t kept = 0;
  for (size_t i = 0; i < report.findings.size(); ++i) {
    if (settled[i]) continue;
    if (kept != i) report.findings[kept] = std::move(report.findings[i]);
    ++kept;
  }
  report.findings.resize(kept);
  return outcome;
}
