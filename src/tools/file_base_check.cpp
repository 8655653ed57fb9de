// The check of the file base against the disk: the whole-base scan turned
// into findings, and the findings into the fields the screen and the
// command line print.
#include "tools/file_base_check.h"

#include <algorithm>
#include <ctime>
#include <string_view>

#include "bbsdata/file_names.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/dos_file_name.h"
#include "dos/text_helpers.h"

namespace {

// Indexed by the value of the FindingKind by way of FindingWord, so the words must stand in the
// order of the enumerators, and a new kind needs its word at the same place.
constexpr const char* Words[FindingKindCount] = {"MISSING",  "SIZE",  "FUTURE", "NOPATH", "NODIR",      "TEXT",
                                                 "AREAPATH", "GROUP", "EXTRA",  "BACK",   "UNREADABLE", "DAMAGED"};
// As a plain number this is greater than any date PackedToday returns (at most 0xFFFE), so each
// test for a future date has to rule it out first. In a Future finding it marks the date that is
// not at fault.
constexpr uint16_t NoDate = 0xFFFF;

// The directory part (with its "\") and the name of a DOS file name.
std::pair<ShortString, ShortString> Split(const ShortString& full) {
  // "C:\FILES\A.ZIP" gives "C:\FILES\" and "A.ZIP"; a name without a backslash gives an empty
  // directory.
  const size_t cut = full.rfind('\\');
  if (cut == ShortString::npos) return {"", full};
  return {full.substr(0, cut + 1), full.substr(cut + 1)};
}

// Turns the callbacks of the scan into findings, in the order in which the scan makes them. It
// keeps references to the report and the progress function, so both must outlive it.
class CheckVisitor : public ScanVisitor {
 public:
  CheckVisitor(CheckReport& r, const std::function<bool(ScanPhase, uint32_t, uint32_t)>& p, uint16_t t)
      : report(r), progress(p), today(t) {}

  // An empty progress function means go on; calling it would throw.
  bool Progress(ScanPhase phase, uint32_t area, uint32_t count) override {
    return !progress || progress(phase, area, count);
  }

  // The text fields belong to one area and are cleared here; otherwise the next area's entries
  // would be measured against this one's text file.
  void AreaStart(const FileBaseScan& scan, const ScanArea& area) override {
    textLooked = false;
    textError = 0;
    textSize = 0;
    const uint16_t p = area.record->pathNumber();
    const PathProblem problem = scan.ProblemOf(p);
    if (problem != PathProblem::None) {
      Finding f = Of(FindingKind::AreaPath, area.number, p);
      f.first = p;
      f.problem = problem;
      Add(f);
    }
    // Without a group file the numbers have nothing to be checked against, so none is reported.
    if (!scan.GroupFilePresent()) return;
    for (int i = 0; i < 4; ++i) {
      const uint8_t g = area.record->groupNumber(i);
      if (g == 0) continue;
      // The groups are indexed by the number itself, unlike areas and paths, whose number 1 is
      // element 0. With 5 elements, numbers 1 to 4 can be looked up and 5 is past the end. This
      // test must come before the lookup below.
      const bool past = g >= scan.Groups().size();
      if (!past && !scan.Groups()[g].groupName().empty()) continue;
      Finding f = Of(FindingKind::Group, area.number, 0);
      f.first = g;
      f.problem = past ? PathProblem::PastEnd : PathProblem::Free;
      Add(f);
    }
  }

  // One entry can give several findings: an offline entry whose file is on disk with another size
  // gives both Size and Back. Deleted entries give none.
  void Entries(const FileBaseScan&, const ScanArea& area, std::span<const ScanEntry> entries) override {
    for (const ScanEntry& e : entries) {
      const FileHeaderRecord& r = *e.record;
      if (r.deleted()) continue;
      const bool offline = r.offline();
      // Presence means something only where the directory could be read. Without this condition an
      // unreadable directory would make all its entries Missing, where DirectoryRead reports it
      // once for each path.
      const bool checkable = e.pathProblem == PathProblem::None && e.directory && e.directory->error == 0;
      if (checkable && !e.present && !offline) Add(OfEntry(FindingKind::Missing, area, e));
      if (checkable && e.present && int64_t(e.diskSize) != int64_t(r.fileSize())) {
        Finding f = OfEntry(FindingKind::Size, area, e);
        f.first = r.fileSize();
        f.second = int64_t(e.diskSize);
        Add(f);
      }
      // Packed dates have the year in the highest bits, then month, then day, so comparing them as
      // numbers compares them in time.
      const uint16_t fileDate = r.fileDate(), arrival = r.Word(28);
      const bool fileFuture = fileDate != NoDate && fileDate > today;
      const bool arrivalFuture = arrival != NoDate && arrival > today;
      if (fileFuture || arrivalFuture) {
        Finding f = OfEntry(FindingKind::Future, area, e);
        // The date that is in order is replaced by NoDate, so that Detail prints only the one in
        // the future.
        f.first = fileFuture ? fileDate : NoDate;
        f.second = arrivalFuture ? arrival : NoDate;
        Add(f);
      }
      if (e.pathProblem != PathProblem::None) {
        Finding f = OfEntry(FindingKind::NoPath, area, e);
        f.first = r.pathNumber();
        f.problem = e.pathProblem;
        Add(f);
      }
      CheckText(area, e);
      if (checkable && e.present && offline) Add(OfEntry(FindingKind::Back, area, e));
    }
  }

  void AreaEnd(const FileBaseScan&, const ScanArea& area) override {
    if (area.headerError != 0) AddUnreadable(area.number, area.headerFile, area.headerError);
    // Independent of the read error above: an area can give both findings. The byte count goes
    // into `first`, which Detail sets against the full record size.
    if (area.cutBytes != 0) {
      Finding f = AtFile(FindingKind::Damaged, area.number, area.headerFile);
      f.record = area.cutRecord;
      f.first = area.cutBytes;
      Add(f);
    }
  }

  // A directory may be named by several paths, and each gets its own finding. The area is 0, since
  // the problem belongs to no single area.
  void DirectoryRead(const FileBaseScan&, const ScanDirectory& d) override {
    if (d.error == 0) return;
    for (uint16_t p : d.paths) {
      Finding f = Of(FindingKind::NoDir, 0, p);
      f.first = d.error;
      Add(f);
    }
  }

  void DirectoryDone(const FileBaseScan& scan, const ScanDirectory& d) override {
    // The test for empty paths also protects the front() below.
    if (d.error != 0 || d.paths.empty()) return;
    // List files lying in this directory are not named by entries and would otherwise be reported
    // as Extra.
    std::vector<bool> skip(d.listing.Count(), false);
    for (const ShortString& list : d.ownLists) {
      const int64_t i = d.listing.Find(list);
      if (i >= 0) skip[size_t(i)] = true;
    }
    std::vector<size_t> extra;
    // Names starting with "." are hidden files, which DOS and the BBS never see.
    for (size_t i = 0; i < d.listing.Count(); ++i)
      if (d.listing.Kind(i) == ListedKind::File && !d.named[i] && !skip[i] && d.listing.Name(i)[0] != '.')
        extra.push_back(i);
    // Sorted by name, so that the report does not depend on the order of the listing.
    std::sort(extra.begin(), extra.end(), [&](size_t a, size_t b) { return d.listing.Name(a) < d.listing.Name(b); });
    // One path that is some area's own is enough, even if the finding carries another:
    // AdoptExtraFiles looks for the area by the directory, not by the path number.
    const bool owned = std::any_of(d.paths.begin(), d.paths.end(), [&](uint16_t p) { return OwnPath(scan, p); });
    for (size_t i : extra) {
      Finding f = Of(FindingKind::Extra, 0, d.paths.front());
      f.file = ShortString(d.listing.Name(i));
      // The name is judged first, so a file with a bad name in a directory without an area shows
      // only the name problem.
      const ExtraProblem problem = !IsDosFileName(f.file) ? ExtraProblem::NotDosName
                                   : !owned               ? ExtraProblem::NoArea
                                                          : ExtraProblem::None;
      f.first = int64_t(problem);
      Add(f);
    }
  }

 private:
  CheckReport& report;
  const std::function<bool(ScanPhase, uint32_t, uint32_t)>& progress;
  uint16_t today;
  // The area's text file, looked at once, when its first entry needs it.
  bool textLooked = false;
  // When not 0, CheckText skips the rest of the area: one Unreadable finding stands for all its
  // texts.
  int textError = 0;
  uint64_t textSize = 0;

  static Finding Of(FindingKind kind, uint16_t area, uint16_t path) {
    Finding f;
    f.kind = kind;
    f.area = area;
    f.path = path;
    return f;
  }
  static Finding OfEntry(FindingKind kind, const ScanArea& area, const ScanEntry& e) {
    Finding f = Of(kind, area.number, e.record->pathNumber());
    f.record = e.index;
    f.file = e.record->fileName();
    return f;
  }
  void Add(const Finding& f) { report.findings.push_back(f); }

  // Whether a used area has path `number` as its own (where its files go).
  std::vector<bool> ownPaths;
  // Built at the first call from the scan's tables. The extra element lets path numbers from 1
  // index it directly and keeps it from staying empty, which is the mark for not built yet. With 3
  // paths it has 4 elements, and an area with path 7 is passed over.
  bool OwnPath(const FileBaseScan& scan, uint16_t number) {
    if (ownPaths.empty()) {
      ownPaths.assign(scan.Paths().size() + 1, false);
      for (const FileAreaRecord& a : scan.Areas())
        if (!a.areaName().empty() && a.pathNumber() < ownPaths.size()) ownPaths[a.pathNumber()] = true;
    }
    return number < ownPaths.size() && ownPaths[number];
  }

  // A finding about a file of the area, named by its directory and name.
  static Finding AtFile(FindingKind kind, uint16_t area, const ShortString& name) {
    Finding f = Of(kind, area, 0);
    const auto [dir, base] = Split(name);
    f.where = dir;
    f.file = base;
    return f;
  }

  void AddUnreadable(uint16_t area, const ShortString& name, int error) {
    Finding f = AtFile(FindingKind::Unreadable, area, name);
    f.first = error;
    Add(f);
  }

  void LookAtText(uint16_t area) {
    // Set before the file is opened, so that a failure is not tried and reported again for each
    // entry.
    textLooked = true;
    const ShortString name = FileListFileName(area, 2);
    DosFile f;
    const int err = OpenFile(f, name, OpenMode::ReadDenyNone, 1);
    // The size stays 0, so only an entry with offset 0 and length 0 still passes CheckText.
    if (err == DosErr::FileNotFound || err == DosErr::PathNotFound) return;  // every text is past its end
    if (err != 0) {
      textError = err;
      AddUnreadable(area, name, err);
      return;
    }
    textSize = FileSizeBytes(f);
    CloseFile(f);
  }

  void CheckText(const ScanArea& area, const ScanEntry& e) {
    if (!textLooked) LookAtText(area.number);
    if (textError != 0) return;
    // Taken as 64 bits so that the sum cannot overflow.
    const int64_t offset = e.record->textOffset(), length = e.record->textLength();
    // The text may end exactly at the end of the file: offset 100 with length 20 fits 120 bytes,
    // but not 119. The sign is tested by itself, since offset -1 with length 5 would add up to a
    // harmless 4.
    if (offset >= 0 && uint64_t(offset + length) <= textSize) return;
    Finding f = OfEntry(FindingKind::Text, area, e);
    f.first = offset;
    f.second = length;
    f.third = int64_t(textSize);
    Add(f);
  }
};

ShortString IsoDate(uint16_t packed) {
  uint16_t year = 0, month = 0, day = 0;
  if (!UnpackDate(packed, year, month, day)) return "";
  return ZeroFillMin(year, 4) + "-" + ZeroFillMin(month, 2) + "-" + ZeroFillMin(day, 2);
}

// Gives, for example, "PATH #7 BEYOND FILEPATH.EZY" or "GROUP #3 IS FREE".
ShortString NumberProblem(const char* noun, const char* file, int64_t number, PathProblem problem) {
  ShortString text = ShortString(noun) + " #" + NumberText(int32_t(number));
  if (problem == PathProblem::Free) text += " IS FREE";
  if (problem == PathProblem::PastEnd) text += ShortString(" BEYOND ") + file;
  return text;
}

ShortString ErrorText(int64_t error) {
  switch (error) {
    case DosErr::PathNotFound: return "NOT FOUND";
    case DosErr::AccessDenied: return "ACCESS DENIED (DOS ERROR 5)";
    default: return "DOS ERROR " + NumberText(int32_t(error));
  }
}

ShortString Detail(const Finding& f) {
  switch (f.kind) {
    case FindingKind::Missing:
    case FindingKind::Back: return "";
    case FindingKind::Extra:
      // `first` carries the reason as a number, set by DirectoryDone and set anew by
      // AdoptExtraFiles for the findings it keeps.
      switch (ExtraProblem(f.first)) {
        case ExtraProblem::None: return "";
        case ExtraProblem::NotDosName: return "NOT A DOS NAME";
        case ExtraProblem::NoArea: return "NO AREA FOR THIS DIRECTORY";
        case ExtraProblem::TooLarge: return "TOO LARGE FOR A LIST";
      }
      return "";
    case FindingKind::Size: return "LISTED " + NumberText(int32_t(f.first)) + " ON DISK " + std::to_string(f.second);
    case FindingKind::Future: {
      ShortString text;
      if (f.first != NoDate) text = "FILE DATE " + IsoDate(uint16_t(f.first));
      // The comma appears only when a file date stands before it.
      if (f.second != NoDate)
        text += (text.empty() ? "" : ", ") + ShortString("ARRIVED ") + IsoDate(uint16_t(f.second));
      return text;
    }
    case FindingKind::NoPath:
    case FindingKind::AreaPath: return NumberProblem("PATH", "FILEPATH.EZY", f.first, f.problem);
    case FindingKind::Group: return NumberProblem("GROUP", "FILEGRP.EZY", f.first, f.problem);
    case FindingKind::NoDir: return "PATH #" + NumberText(f.path) + " " + ErrorText(f.first);
    case FindingKind::Text:
      return "TEXT AT " + std::to_string(f.first) + " LENGTH " + std::to_string(f.second) + ", TEXT FILE HAS " +
             std::to_string(f.third);
    case FindingKind::Unreadable: return ErrorText(f.first);
    case FindingKind::Damaged:
      return "HEADER FILE CUT IN RECORD #" + std::to_string(f.record + 1) + ": " + std::to_string(f.first) + " OF " +
             std::to_string(FileHeaderRecord::size) + " BYTES";
  }
  return "";
}

}  // namespace

const char* FindingWord(FindingKind kind) { return Words[size_t(kind)]; }

// True for the kinds made by OfEntry, whose record and file name come from a list entry. Damaged
// also sets a record, but that one is cut off and no entry.
bool NamesEntry(FindingKind kind) {
  switch (kind) {
    case FindingKind::Missing:
    case FindingKind::Size:
    case FindingKind::Future:
    case FindingKind::NoPath:
    case FindingKind::Text:
    case FindingKind::Back: return true;
    default: return false;
  }
}

size_t CheckReport::Count(FindingKind kind) const {
  return size_t(std::count_if(findings.begin(), findings.end(), [&](const Finding& f) { return f.kind == kind; }));
}

FindingFields FieldsOf(const CheckReport& report, const Finding& f) {
  FindingFields out;
  out.kind = FindingWord(f.kind);
  out.area = f.area;
  // Area numbers start at 1; 0 means the finding belongs to no area, and the name stays empty.
  if (f.area > 0 && f.area <= report.areaNames.size()) out.areaName = report.areaNames[f.area - 1];
  out.file = f.file;
  switch (f.kind) {
    case FindingKind::Missing:
    case FindingKind::Size:
    case FindingKind::Back:
    case FindingKind::NoDir:
    case FindingKind::Extra:
      if (f.path > 0 && f.path <= report.pathTexts.size()) out.path = report.pathTexts[f.path - 1];
      break;
    case FindingKind::Unreadable:
    case FindingKind::Damaged: out.path = f.where; break;
    default: break;
  }
  out.detail = Detail(f);
  return out;
}

// Seven bits of year since 1980, then month and day, both counted from 0: 15 March 2024 is 44 *
// 512 + 2 * 32 + 14 = 22606. Years before 1980 give 0, the lowest date; years after 2107 give
// 0xFFFE, above every real date yet below NoDate.
uint16_t PackedToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int year = local.tm_year + 1900;
  if (year < 1980) return 0;
  if (year > 1980 + 127) return 0xFFFE;
  return uint16_t(((year - 1980) << 9) | (local.tm_mon << 5) | (local.tm_mday - 1));
}

CheckReport RunFileBaseCheck(const std::function<bool(ScanPhase, uint32_t, uint32_t)>& progress, uint16_t today) {
  CheckReport report;
  CheckVisitor visitor(report, progress, today);
  FileBaseScan scan;
  const ScanOutcome outcome = scan.Run(visitor);
  report.areaCount = outcome.areaCount;
  report.areasDone = outcome.areasDone;
  report.complete = outcome.complete;
  // The scan ends with this function, so the names and paths that FieldsOf looks up by number are
  // copied into the report, free ones included, to keep the numbering.
  report.areaNames.reserve(scan.Areas().size());
  for (const FileAreaRecord& a : scan.Areas()) report.areaNames.push_back(a.areaName());
  report.pathTexts.reserve(scan.Paths().size());
  for (const FilePathRecord& p : scan.Paths()) report.pathTexts.push_back(p.pathText());
  return report;
}
