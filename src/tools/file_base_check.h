// The file base held against the disk: what the whole-base scan finds wrong,
// as a list of findings of fixed kinds, the same for the tools menu and for
// the command line, and the three fixes the findings invite.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "bbsdata/file_base_scan.h"
#include "bbsdata/records.h"
#include "dos/short_string.h"

enum class FindingKind : uint8_t {
  Missing,     // a listed file is not in its path's directory
  Size,        // it is there with another size
  Future,      // its file date or arrival date lies after today
  NoPath,      // its path number leads to no path
  NoDir,       // a used path's directory does not exist or cannot be read
  Text,        // its description lies past the end of the area's text file
  AreaPath,    // the area's own path number leads to no path
  Group,       // one of the area's groups is free or beyond FILEGRP.EZY
  Extra,       // a file in a path's directory that no entry names
  Back,        // an entry marked offline whose file is there again
  Unreadable,  // a header or text file that is there but cannot be read
  Damaged,     // an area's header file ends inside a record
};
constexpr size_t FindingKindCount = 12;

// Why a file on disk that no entry names cannot become an entry (an Extra
// finding's `first`).
enum class ExtraProblem : uint8_t {
  None,
  NotDosName,  // "NOT A DOS NAME": no 8.3 name, or characters DOS does not allow
  NoArea,      // "NO AREA FOR THIS DIRECTORY": no area's own path names it
  TooLarge,    // "TOO LARGE FOR A LIST": its size does not fit the entry's field
};

// The fixed word of a kind ("MISSING").
const char* FindingWord(FindingKind kind);

struct Finding {
  FindingKind kind = FindingKind::Missing;
  uint16_t area = 0;    // 0 for the findings of a path alone
  uint16_t path = 0;    // the path number concerned (the entry's, the area's or the directory's)
  uint64_t record = 0;  // the entry's index in the area's file list
  ShortString file;     // the entry's file name; the name on disk for Extra; the file for Unreadable and Damaged
  // Size: the listed and the found size. Text: the text's offset and
  // length and the text file's size. Future: the file date and the arrival
  // date (0xFFFF for one that is not in the future). NoPath, AreaPath,
  // Group: the number at fault. NoDir, Unreadable: the DOS error. Damaged:
  // the bytes of the cut record (its index in `record`). Extra: the ExtraProblem.
  int64_t first = 0, second = 0, third = 0;
  PathProblem problem = PathProblem::None;  // NoPath, AreaPath; Group: Free or PastEnd
  ShortString where;                        // Unreadable, Damaged: the directory of the file
};

// True for the kinds that name one entry of a file list (Enter shows it).
bool NamesEntry(FindingKind kind);

// A check's findings, in the order of the scan (file-base order), and the
// tables needed to print them.
struct CheckReport {
  std::vector<Finding> findings;
  std::vector<ShortString> areaNames;  // per area record
  std::vector<ShortString> pathTexts;  // per path record
  uint32_t areaCount = 0;              // records of FILES.EZY
  uint32_t areasDone = 0;              // how far the check got
  bool complete = false;               // false: stopped with Esc

  size_t Count(FindingKind kind) const;
};

// A finding as the report prints it: the kind word, the area number, the
// area's name, the file, the path and the detail (empty where a kind has none).
struct FindingFields {
  ShortString kind;
  uint16_t area = 0;
  ShortString areaName, file, path, detail;
};
FindingFields FieldsOf(const CheckReport& report, const Finding& f);

// Today as the BBS packs dates (the 16-bit form of UnpackDate).
uint16_t PackedToday();

// Runs the check over the installation found at start-up. `progress` is told
// of each area of each pass and stops the check by returning false; what was
// found until then is kept. `today` is the packed date after which a date
// lies in the future. A FILES.EZY that cannot be read is the run-time error.
CheckReport RunFileBaseCheck(const std::function<bool(ScanPhase, uint32_t, uint32_t)>& progress, uint16_t today);
