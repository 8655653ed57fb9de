// The sample installation writer: a complete, invented Ezycom BBS in a host directory.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

struct SampleOptions {
  int fileAreas = 120;      // over 100, so that AREA2 exists
  int filesPerArea = 12;
  int users = 40;
  int messageAreas = 30;
  bool plover = true;       // the add-on's files, LASTCALL.PV and dlbatch.pv
  bool fileGroups = true;   // FILEGRP.EZY
  int sharedPath = 0;       // above 0: the first file of every area lies in this path
  uint8_t node = 1;         // above 1: CONFIG.<node> and MODEM.<node> as well
  // The DOS form of the directory as the records store it, ending with "\".
  // Empty: "Z:" followed by the absolute host path (drive Z: is the host root).
  std::string dosDir;
  // Not empty: the first file of every file area is uploaded by this name
  // (a name no other file has, for a rename that finds one file per area).
  std::string leadUploader;
};

// What went wrong while writing (a path too long for the records, a host error).
struct SampleError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes the installation into hostDir (created when missing; files already
// there are overwritten). Throws SampleError.
void WriteSampleInstallation(const std::string& hostDir, const SampleOptions& o);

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
