// The whole-base scan: the area, path and group tables read whole, a light
// first pass over the file lists for the last use of each directory, then
// the areas in file order with their entries joined to their directories.
#include "bbsdata/file_base_scan.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include "bbsdata/directory_read_ahead.h"
#include "bbsdata/file_names.h"
#include "bbsdata/installation.h"
#include "bbsdata/record_blocks.h"
#include "bbsdata/whole_file.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/drives.h"
#include "dos/fault_injection.h"
#include "dos/text_helpers.h"
#include "dos/work_threads.h"

namespace {

constexpr uint32_t HeaderBlockRecords = 2048;  // 256 KB a read
// Held directories keep their handles for the sizes; beyond this many at
// once they give them up (a base whose last area names every path).
constexpr size_t HandleLimit = 32;

// A directory's DOS path in one spelling: expanded, upper case, no closing "\".
ShortString Normalised(const ShortString& path) {
  ShortString p = UpperCase(Capped(ExpandDosPath(path)));
  while (p.size() > 3 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  return p;
}

// The directory part and the name of a full file name ("" when it has none).
std::pair<ShortString, ShortString> SplitFileName(const ShortString& full) {
  const size_t cut = full.find_last_of("\\/");
  if (cut == ShortString::npos) return {"", full};
  return {full.substr(0, cut + 1), full.substr(cut + 1)};
}

}  // namespace

FileBaseScan::FileBaseScan(const ScanOptions& o) : options(o) {}

FileBaseScan::~FileBaseScan() = default;

PathProblem FileBaseScan::ProblemOf(uint16_t pathNumber) const {
  if (pathNumber == 0) return PathProblem::Zero;
  if (pathNumber > paths.size()) return PathProblem::PastEnd;
  if (paths[pathNumber - 1].Byte(0) == 0) return PathProblem::Free;
  return PathProblem::None;
}

const ScanDirectory* FileBaseScan::DirectoryOf(uint16_t pathNumber) const {
  if (ProblemOf(pathNumber) != PathProblem::None || directoryOfPath[pathNumber - 1] < 0) return nullptr;
  return &directories[size_t(directoryOfPath[pathNumber - 1])];
}

void FileBaseScan::ReadTables() {
  ReadWholeFile(SystemPath + "FILES.EZY", areas, false);
  ReadWholeFile(SystemPath + "FILEPATH.EZY", paths, true);
  groupFilePresent = ReadWholeFile(SystemPath + "FILEGRP.EZY", groups, true);
}

// One directory for all path records that reach the same one: by its host
// identity when it is there, else by its DOS spelling.
void FileBaseScan::GroupDirectories() {
  directories.clear();
  directoryOfPath.assign(paths.size(), -1);
  std::map<std::pair<uint64_t, uint64_t>, int32_t> byIdentity;
  std::map<ShortString, int32_t> bySpelling;
  std::vector<DirectoryIdentity> identities;
  for (size_t i = 0; i < paths.size(); ++i) {
    const ShortString text = paths[i].pathText();
    if (text.empty()) continue;
    DirectoryIdentity id;
    const bool there = IdentifyDirectory(text, id) == 0;
    const ShortString spelling = Normalised(text);
    int32_t& slot = there ? byIdentity[{id.device, id.inode}] : bySpelling[spelling];
    if (slot == 0) {
      directories.emplace_back();
      directories.back().dosPath = text;
      identities.push_back(id);
      slot = int32_t(directories.size());
    }
    const int32_t index = slot - 1;
    directoryOfPath[i] = index;
    ScanDirectory& d = directories[size_t(index)];
    d.paths.push_back(uint16_t(i + 1));
    const auto [listDir, listName] = SplitFileName(paths[i].filesBbsName());
    if (listName.empty() || listDir.empty()) continue;
    DirectoryIdentity listId;
    const bool same = Normalised(listDir) == spelling ||
                      (there && IdentifyDirectory(listDir, listId) == 0 && listId == identities[size_t(index)]);
    if (same) d.ownLists.push_back(listName);
  }
}

void FileBaseScan::Hold(ScanVisitor& visitor, ScanDirectory& d) {
  const size_t index = size_t(&d - directories.data());
  if (readAhead) {
    // The fault hook asked here, in the scan's order, as the read itself asks it.
    const int fault = FileOpFault(FileOp::Search, d.dosPath);
    d.error = readAhead->Take(index, d.listing);
    if (fault != 0) {
      d.listing.Clear();
      d.error = fault;
    }
  } else {
    d.error = d.listing.Read(d.dosPath);
  }
  d.named.assign(d.error == 0 ? d.listing.Count() : 0, false);
  d.state = ScanDirectory::State::Held;
  held.push_back(uint32_t(&d - directories.data()));
  if (!d.doneOnce) visitor.DirectoryRead(*this, d);
}

void FileBaseScan::LetGo(ScanVisitor& visitor, ScanDirectory& d, bool done) {
  if (done && !d.doneOnce) visitor.DirectoryDone(*this, d);
  d.doneOnce = d.doneOnce || done;
  d.listing.Clear();
  std::vector<bool>().swap(d.named);
  d.state = ScanDirectory::State::Done;
  held.erase(std::find(held.begin(), held.end(), uint32_t(&d - directories.data())));
}

bool FileBaseScan::FirstPass(ScanVisitor& visitor) {
  const uint32_t count = uint32_t(areas.size());
  for (uint32_t a = 0; a < count; ++a) {
    if (areas[a].areaName().empty()) continue;
    const uint16_t number = uint16_t(a + 1);
    if (!visitor.Progress(ScanPhase::Reading, number, count)) return false;
    DosFile f;
    // A file list that cannot be read now is reported by the second pass.
    if (OpenFile(f, FileListFileName(number, 1), OpenMode::ReadDenyNone, FileHeaderRecord::size) != 0) continue;
    try {
      RecordBlocks<FileHeaderRecord> blocks(f, block);
      while (blocks.Next()) {
        for (uint32_t i = 0; i < blocks.Count(); ++i) {
          if (blocks[i].deleted()) continue;
          const uint16_t p = blocks[i].pathNumber();
          if (ProblemOf(p) != PathProblem::None) continue;
          ScanDirectory& d = directories[size_t(directoryOfPath[p - 1])];
          if (d.firstArea == 0) d.firstArea = number;
          d.lastArea = number;
        }
      }
    } catch (const RunTimeError&) {
    }
    CloseFile(f);
  }
  return true;
}

void FileBaseScan::WalkArea(ScanVisitor& visitor, uint16_t number) {
  ScanArea area;
  area.number = number;
  area.record = &areas[number - 1];
  area.headerFile = FileListFileName(number, 1);
  DosFile f;
  const int err = OpenFile(f, area.headerFile, OpenMode::ReadDenyNone, FileHeaderRecord::size);
  if (err != 0 && err != DosErr::FileNotFound && err != DosErr::PathNotFound) area.headerError = err;
  visitor.AreaStart(*this, area);
  RecordBlocks<FileHeaderRecord> blocks(f, block);
  while (f.IsOpen()) {
    bool more = false;
    try {
      more = blocks.Next();
    } catch (const RunTimeError& e) {
      area.headerError = e.code;
    }
    if (!more) break;
    const uint32_t n = blocks.Count();
    entries.assign(n, ScanEntry{});
    for (uint32_t i = 0; i < n; ++i) {
      ScanEntry& e = entries[i];
      e.index = blocks.Index(i);
      e.record = &block[i];
      const uint16_t p = block[i].pathNumber();
      e.pathProblem = ProblemOf(p);
      if (e.pathProblem != PathProblem::None) continue;
      e.path = &paths[p - 1];
      if (!options.directories) continue;
      ScanDirectory& d = directories[size_t(directoryOfPath[p - 1])];
      e.directory = &d;
      // A deleted entry names nothing: its directory is not read for it.
      if (block[i].deleted()) continue;
      if (d.state != ScanDirectory::State::Held) Hold(visitor, d);
      if (d.error != 0) continue;
      e.onDisk = d.listing.Find(block[i].fileNameView());
      if (e.onDisk < 0) continue;
      d.named[size_t(e.onDisk)] = true;
      const ListedKind kind = d.listing.Kind(size_t(e.onDisk));
      ListedFile file;
      e.present = options.sizes ? d.listing.RegularFile(size_t(e.onDisk), file)
                                : kind == ListedKind::File || kind == ListedKind::Link;
      if (options.sizes && e.present) {
        e.diskSize = file.size;
        e.diskDevice = file.device;
        e.diskInode = file.inode;
      }
    }
    visitor.Entries(*this, area, entries);
  }
  // Whole records are all the pass hands on: bytes past the last of them
  // are told apart, as the list's length says when its end was reached.
  if (f.IsOpen() && area.headerError == 0) {
    try {
      const uint64_t bytes = FileSizeBytes(f);
      area.cutBytes = uint32_t(bytes % FileHeaderRecord::size);
      area.cutRecord = bytes / FileHeaderRecord::size;
    } catch (const RunTimeError& e) {
      area.headerError = e.code;
    }
  }
  CloseFile(f);
  visitor.AreaEnd(*this, area);
}

bool FileBaseScan::SecondPass(ScanVisitor& visitor, ScanOutcome& outcome) {
  // The directories in the order their last users come.
  std::vector<uint32_t> byLastUse;
  for (uint32_t i = 0; i < directories.size(); ++i)
    if (directories[i].lastArea > 0) byLastUse.push_back(i);
  std::stable_sort(byLastUse.begin(), byLastUse.end(),
                   [&](uint32_t a, uint32_t b) { return directories[a].lastArea < directories[b].lastArea; });
  size_t next = 0;
  const uint32_t count = uint32_t(areas.size());
  for (uint32_t a = 0; a < count; ++a) {
    const uint16_t number = uint16_t(a + 1);
    if (!areas[a].areaName().empty()) {
      if (!visitor.Progress(ScanPhase::Checking, number, count)) return false;
      WalkArea(visitor, number);
    }
    outcome.areasDone = a + 1;
    for (; next < byLastUse.size() && directories[byLastUse[next]].lastArea <= number; ++next) {
      ScanDirectory& d = directories[byLastUse[next]];
      if (d.state == ScanDirectory::State::Held) LetGo(visitor, d, true);
    }
    size_t handles = 0;
    for (uint32_t h : held) handles += directories[h].listing.HoldsHandle() ? 1 : 0;
    if (handles > HandleLimit)
      for (uint32_t h : held) directories[h].listing.ReleaseHandle();
  }
  // Directories no entry used (or used only by entries added since the
  // first pass) are read now, one at a time.
  for (ScanDirectory& d : directories) {
    if (d.state == ScanDirectory::State::Waiting) Hold(visitor, d);
    if (d.state == ScanDirectory::State::Held) LetGo(visitor, d, true);
  }
  return true;
}

// The directories in the order the second pass is likely to want them,
// known before the first pass has read a list, so that the workers read
// while it does: by the first used area whose own path names the directory
// (an area's files mostly lie in its upload path), then the rest as the path
// records name them. Their host paths are looked up here, on the scan's own
// thread, so that the workers touch nothing of the path layer.
void FileBaseScan::StartReadAhead(unsigned threads) {
  std::vector<uint32_t> firstOwner(directories.size(), UINT32_MAX);
  for (uint32_t a = 0; a < areas.size(); ++a) {
    if (areas[a].areaName().empty()) continue;
    const uint16_t p = areas[a].pathNumber();
    if (ProblemOf(p) != PathProblem::None || directoryOfPath[p - 1] < 0) continue;
    uint32_t& owner = firstOwner[size_t(directoryOfPath[p - 1])];
    owner = std::min(owner, a);
  }
  std::vector<size_t> order(directories.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return firstOwner[a] < firstOwner[b]; });
  std::vector<std::string> hosts;
  hosts.reserve(directories.size());
  for (const ScanDirectory& d : directories) {
    int err = 0;
    std::string host = HostPath(d.dosPath, &err);
    hosts.push_back(err == 0 ? std::move(host) : std::string());
  }
  readAhead = std::make_unique<DirectoryReadAhead>(std::move(hosts), std::move(order), threads, options.sizes);
}

// The directories by their first use as the first pass found it, then those no entry uses.
std::vector<size_t> FileBaseScan::ByFirstUse() const {
  std::vector<size_t> order(directories.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const uint32_t x = directories[a].firstArea ? directories[a].firstArea : UINT32_MAX;
    const uint32_t y = directories[b].firstArea ? directories[b].firstArea : UINT32_MAX;
    return x < y;
  });
  return order;
}

std::string FileBaseDirectoryProblem() {
  const ShortString base = FileBasePath();
  if (base.empty()) return "CONFIG gives no file-base path";
  // The AREA<k> names are appended to the path as it stands.
  if (base.back() != '\\' && base.back() != '/') return "the file-base path " + base + " does not end with \\";
  const std::string why = DirectoryUnusable(base);
  if (why.empty()) return "";
  int err = 0;
  const std::string host = HostPath(base, &err);
  return "the file base " + base + (err ? "" : " (" + host + ")") + ": " + why;
}

ScanOutcome FileBaseScan::Run(ScanVisitor& visitor) {
  if (const std::string problem = FileBaseDirectoryProblem(); !problem.empty()) throw FileBaseUnavailable(problem);
  // Thousands of lists in a few directories: each directory looked up once.
  const HostDirectoryCacheScope directoriesOnce;
  ScanOutcome outcome;
  ReadTables();
  outcome.areaCount = uint32_t(areas.size());
  block.resize(HeaderBlockRecords);
  if (options.directories)
    GroupDirectories();
  else
    directoryOfPath.assign(paths.size(), -1);
  held.clear();
  const unsigned threads = options.threads ? options.threads : WorkThreadCount();
  if (options.directories && threads > 1 && !directories.empty()) StartReadAhead(threads);
  bool finished = !options.directories || FirstPass(visitor);
  if (finished && readAhead) readAhead->Reorder(ByFirstUse());
  finished = finished && SecondPass(visitor, outcome);
  readAhead.reset();
  if (!finished)
    while (!held.empty()) {
      ScanDirectory& d = directories[held.back()];
      LetGo(visitor, d, false);
    }
  outcome.complete = finished;
  return outcome;
}
