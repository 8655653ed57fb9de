// The whole file base in one pass: every used file area of FILES.EZY in file
// order, its file list read in large blocks, each entry joined with the path
// record it names and with that path's directory as one read of the
// directory gives it. The tools that look at the whole base (the check
// against the disk, the find, the duplicates) share it and differ only in
// what they make of what it hands them.
//
// Memory follows the areas, not the base: a first, light pass learns which
// area is the last to use each directory, so that a directory's names are
// held from its first use to its last and then let go. With several threads
// the directories are read (and their files' sizes asked) ahead of the
// second pass in the order of their first use; what the visitor is told, and
// in which order, is the same as with one.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bbsdata/records.h"
#include "dos/dir_listing.h"
#include "dos/short_string.h"

// Why a path number does not lead to a directory.
enum class PathProblem : uint8_t {
  None,
  Zero,     // the number is 0
  Free,     // it names a free path record (empty path text)
  PastEnd,  // it lies beyond the end of FILEPATH.EZY
};

// A directory one or more path records name (two records may share one).
struct ScanDirectory {
  ShortString dosPath;          // the path text of the first record that names it
  std::vector<uint16_t> paths;  // the numbers of the path records that name it
  // The names of those records' FILES.BBS lists that lie in this directory
  // (the list belongs to the path, it is not a file of the area).
  std::vector<ShortString> ownLists;
  int error = 0;             // once read: 0, or the DOS error that kept it from being read
  DirectoryListing listing;  // held from the directory's first use to its last
  std::vector<bool> named;   // per listed entry: a header (not deleted) names it
  uint32_t firstArea = 0;    // the first area whose headers use it (0: none)
  uint32_t lastArea = 0;     // the last area whose headers use it (0: none)
  enum class State : uint8_t { Waiting, Held, Done } state = State::Waiting;
  // Told done once already: an entry the BBS added since, naming it again,
  // makes the scan read it again but not report it twice.
  bool doneOnce = false;
};

// One entry of an area's file list as the scan hands it on.
struct ScanEntry {
  uint64_t index = 0;  // record index in the area's header file
  const FileHeaderRecord* record = nullptr;
  PathProblem pathProblem = PathProblem::None;
  const FilePathRecord* path = nullptr;      // the record its path number names, when used
  const ScanDirectory* directory = nullptr;  // of its path (also when that could not be read)
  int64_t onDisk = -1;                       // its listing entry; -1 when not there, deleted or the directory unread
  bool present = false;                      // onDisk is a regular file (or a link, when sizes are not asked for)
  uint64_t diskSize = 0;                     // its size, when present and sizes are asked for
  uint64_t diskDevice = 0, diskInode = 0;    // and the identity of the file that size is of
};

// One used area as the scan reaches it.
struct ScanArea {
  uint16_t number = 0;
  const FileAreaRecord* record = nullptr;
  ShortString headerFile;  // its file list's header file (DOS name)
  // 0, or the DOS error of a header file that is there but cannot be read
  // (a header file that is not there is an empty list).
  int headerError = 0;
  // Once the list has been read (AreaEnd): the bytes of a last record cut
  // short (the header file's length not a multiple of the record size), 0
  // when there are none, and that record's index.
  uint32_t cutBytes = 0;
  uint64_t cutRecord = 0;
};

enum class ScanPhase : uint8_t { Reading, Checking };

class FileBaseScan;
class DirectoryReadAhead;

// What a tool makes of the scan. Every call is optional.
class ScanVisitor {
 public:
  virtual ~ScanVisitor() = default;
  // Before each area of each pass; false stops the scan (what was handed on stays).
  virtual bool Progress(ScanPhase, uint32_t /*area*/, uint32_t /*areaCount*/) { return true; }
  virtual void AreaStart(const FileBaseScan&, const ScanArea&) {}
  // The entries of one block of the area's header file, in file order.
  virtual void Entries(const FileBaseScan&, const ScanArea&, std::span<const ScanEntry>) {}
  virtual void AreaEnd(const FileBaseScan&, const ScanArea&) {}
  // A directory has been read for the first time, or failed to be (its error).
  virtual void DirectoryRead(const FileBaseScan&, const ScanDirectory&) {}
  // Every use of the directory has been seen: its entries named by no header are final.
  virtual void DirectoryDone(const FileBaseScan&, const ScanDirectory&) {}
};

struct ScanOptions {
  bool directories = true;  // join the entries with their directories (the path records always)
  bool sizes = true;        // and ask the size of each file found there
  // Threads that read the directories ahead of the scan (and stat their
  // files); 0 for WorkThreadCount(), 1 for none: the scan reads each itself.
  unsigned threads = 0;
};

struct ScanOutcome {
  bool complete = false;   // false: the visitor stopped it
  uint32_t areaCount = 0;  // records of FILES.EZY
  uint32_t areasDone = 0;  // areas (used or not) the second pass got through
};

// A file base that is not there: CONFIG gives no usable file-base path, or
// the directory it names (under which the AREA<k> directories lie) does not
// exist or cannot be read. A scan of the whole base refuses to start then,
// since every list would read as empty and every file on disk as unlisted:
// a failure, never findings. What() names the path and the reason.
struct FileBaseUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "" when the file base's directory can be looked at, else the message
// FileBaseUnavailable carries. A missing AREA<k> directory or list file is
// no problem here: that area has an empty list.
std::string FileBaseDirectoryProblem();

class FileBaseScan {
 public:
  explicit FileBaseScan(const ScanOptions& options = {});
  ~FileBaseScan();
  // Reads FILES.EZY, FILEPATH.EZY and FILEGRP.EZY from SystemPath and walks
  // the areas. A file base that is not there (FileBaseDirectoryProblem) is
  // FileBaseUnavailable; a FILES.EZY that cannot be read is the run-time error; a
  // missing FILEPATH.EZY or FILEGRP.EZY reads as one without records.
  // Numbers are 16-bit: records past the 65,535th are not reached.
  ScanOutcome Run(ScanVisitor& visitor);

  const std::vector<FileAreaRecord>& Areas() const { return areas; }
  const std::vector<FilePathRecord>& Paths() const { return paths; }
  const std::vector<GroupRecord>& Groups() const { return groups; }
  bool GroupFilePresent() const { return groupFilePresent; }
  const std::vector<ScanDirectory>& Directories() const { return directories; }
  // What is wrong with a path number (None when it names a used path record).
  PathProblem ProblemOf(uint16_t pathNumber) const;
  // The directory of a used path record, or nullptr.
  const ScanDirectory* DirectoryOf(uint16_t pathNumber) const;

 private:
  ScanOptions options;
  std::vector<FileAreaRecord> areas;
  std::vector<FilePathRecord> paths;
  std::vector<int32_t> directoryOfPath;  // per path record, -1 for a free one
  std::vector<GroupRecord> groups;
  bool groupFilePresent = false;
  std::vector<ScanDirectory> directories;
  std::vector<FileHeaderRecord> block;
  std::vector<ScanEntry> entries;
  std::vector<uint32_t> held;                     // directories whose names are held now
  std::unique_ptr<DirectoryReadAhead> readAhead;  // with threads, from the second pass on

  void ReadTables();
  void GroupDirectories();
  bool FirstPass(ScanVisitor& visitor);
  bool SecondPass(ScanVisitor& visitor, ScanOutcome& outcome);
  void WalkArea(ScanVisitor& visitor, uint16_t number);
  void StartReadAhead(unsigned threads);
  std::vector<size_t> ByFirstUse() const;
  void Hold(ScanVisitor& visitor, ScanDirectory& d);
  void LetGo(ScanVisitor& visitor, ScanDirectory& d, bool done);
};
