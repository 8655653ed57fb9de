// The sample installation writer: a complete, invented Ezycom BBS in a host directory.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct SampleOptions {
  int fileAreas = 120;  // over 100, so that AREA2 exists
  int filesPerArea = 12;
  int users = 40;
  int messageAreas = 30;
  bool plover = true;      // the add-on's files, LASTCALL.PV and dlbatch.pv
  bool fileGroups = true;  // FILEGRP.EZY
  int sharedPath = 0;      // above 0: the first file of every area lies in this path
  uint8_t node = 1;        // above 1: CONFIG.<node> and MODEM.<node> as well
  // The DOS form of the directory as the records store it, ending with "\".
  // Empty: "Z:" followed by the absolute host path (drive Z: is the host root).
  std::string dosDir;
  // Not empty: the first file of every file area is uploaded by this name
  // (a name no other file has, for a rename that finds one file per area).
  std::string leadUploader;
  // Every file the lists name (not deleted, not offline) lies in its path's
  // directory with the listed size, sparse, so a large base costs inodes but
  // no disk space, and each path with a FILES.BBS name has that file. Off
  // (the fixtures' default: their snapshots read every file): the path
  // directories are made but stay empty, and the lists are byte for byte the
  // same as with the files (but for the planted findings that need them).
  bool diskFiles = false;
  // A few disagreements of each kind between the file base and the disk, as
  // WriteSampleInstallation returns them. Off: with diskFiles, the lists, the
  // records and the disk agree everywhere.
  bool plantFindings = false;
};

// The kinds of disagreement between the file base and the disk that the
// writer plants.
enum class SampleFindingKind { Missing, Size, Future, NoPath, NoDir, Text, AreaPath, Group, Extra, Back };

// The kind's word as the check reports it: "MISSING", "SIZE", ...
const char* SampleFindingWord(SampleFindingKind kind);

// One planted disagreement: where it is and what was made wrong.
struct SamplePlantedFinding {
  SampleFindingKind kind{};
  int area = 0;      // the file area (from 1); 0 for NODIR and EXTRA, which belong to a path alone
  int entry = -1;    // the header's index in the area's file list (from 0); -1 when no header
  std::string file;  // the header's file name, or the unlisted file's (EXTRA)
  int path = 0;      // the header's path number, the area's own (AREAPATH), or the directory's (NODIR, EXTRA)
  int group = 0;     // GROUP: the group number the area names
  int32_t listedSize = 0, diskSize = 0;  // SIZE: the header's size and the file's
  uint16_t date = 0;                     // FUTURE: the packed date that lies ahead
  bool arrival = false;                  // FUTURE: the arrival date rather than the file date
};

// What went wrong while writing (a path too long for the records, a host error).
struct SampleError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes the installation into hostDir (created when missing; files already
// there are overwritten) and returns the findings it planted, in area order
// with those of paths alone last; none unless plantFindings is set. Throws
// SampleError.
//
// A planted sample holds exactly these findings and no others, as long as
// diskFiles is on and sharedPath, when set, names a used path. The kinds that
// need files on disk (MISSING, SIZE, BACK, EXTRA) are planted only with
// diskFiles, GROUP only with fileGroups, and each kind only where the sample
// has the area and entry it goes into (areas 10 to 17, entries 1, 2 and 4).
// A name listed twice in one directory (the upload path and the shared path
// hold files of many areas) is one file: its listings agree on the size, and
// are offline together.
std::vector<SamplePlantedFinding> WriteSampleInstallation(const std::string& hostDir, const SampleOptions& o);

// The DOS form of a host directory as the writer stores it: "Z:" + the
// absolute path with "\" separators and a closing "\".
std::string SampleDosDirectory(const std::string& hostDir);

// True when hostDir is missing or holds no entries.
bool SampleDirectoryIsEmpty(const std::string& hostDir);

// The writer's layout, for tests that look for particular entries.
// Directories under the system directory that the base paths name.
inline constexpr const char* SampleFileBaseDir = "FILEBASE";
inline constexpr const char* SampleMessageBaseDir = "MSGBASE";
inline constexpr const char* SampleUserBaseDir = "USERBASE";
// Free (all-zero) records; numbers are index + 1.
inline bool SampleFileAreaIsFree(int area) { return area % 15 == 0; }
inline bool SampleMessageAreaIsFree(int area) { return area % 9 == 0; }
inline bool SampleUserIsFree(int user) { return user > 2 && user % 13 == 0; }
// File-list entries (index j from 0 within an area) carrying the deleted bit.
inline bool SampleFileEntryIsDeleted(int j) { return j % 7 == 3; }
// The path on a CD-ROM (bit 0 of its flags); 0 when there are too few areas.
inline int SampleCdRomPath(int fileAreas) { return fileAreas >= 4 ? 4 : 0; }
// File-list entries carrying the offline bit (their files are not on disk).
inline bool SampleFileEntryIsOffline(int j) { return j % 17 == 16; }
// The entry whose file date is FFFFh, which is no date at all (so it lies
// neither before nor after today).
inline bool SampleFileEntryHasNoDate(int area, int j) { return area == 2 && j == 1; }
// The entry whose file is spelled in lower case on disk, as DOS, which
// ignores letter case, would still find it.
inline bool SampleFileIsLowerCaseOnDisk(int area, int j) { return area == 3 && j == 1; }
