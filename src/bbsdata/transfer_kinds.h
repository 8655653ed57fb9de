// What copy, move and erase do for each pane kind: the record file and size
// they work on and the repair each one needs, as one table.
#pragma once
#include <cstdint>

struct Pane;
struct DosFile;

// Which of the pane's open handles holds the kind's records.
enum class RecordFile : uint8_t { Main, Side };

enum class CopyRule : uint8_t {
  NotCopied,       // F5 does nothing, not even a redraw
  AsIs,            // the record is duplicated unchanged
  OwnAreaPath,     // a file area is bound to the path of its new number
  OwnPathNumber,   // a path takes its new number as its own
};

enum class MoveRule : uint8_t {
  NotMoved,        // F6 does nothing, not even a redraw
  Record,          // the record goes to the target, the source becomes free
  Area,            // Single: the area's file list files follow it
  Path,            // Single: every reference to the path follows it
  File,            // the file list entry is appended to the other pane's list
};

enum class MoveRepair : uint8_t { None, GroupReferences };

enum class EraseRule : uint8_t {
  NotErased,        // nothing is written, the panes are redrawn
  Zero,             // the record becomes zero bytes
  ZeroWithLists,    // and the area's file list files are deleted
  MarkDeleted,      // the deleted bit is set, every other byte kept
  ZeroOrCutLast,    // zero bytes; the file's last record is cut off instead
};

struct TransferKind {
  uint8_t kind;
  RecordFile file;
  uint32_t recordSize;
  CopyRule copy;
  const char* copyFrom;    // progress line, or nullptr for none
  const char* copyTo;
  MoveRule move;
  MoveRepair repair;
  EraseRule erase;
};

// The kind's row; kinds without a row get one that does nothing at all.
const TransferKind& TransferKindOf(uint8_t kind);
// The pane's handle on the kind's record file.
DosFile& KindRecordFile(Pane& pane, const TransferKind& k);
