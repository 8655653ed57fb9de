// The two list panes, the kinds of what they show and the small operations
// on them that every pane screen uses.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include "dos/dos_file.h"
#include "screen/help_pages.h"
#include "dos/short_string.h"

enum PaneKind : uint8_t {
  None = 0,
  FileGroups = 1,
  FileAreas = 2,
  FilePaths = 3,
  FileList = 4,
  MessageGroups = 5,
  MessageAreas = 6,
  MessageList = 7,
  Users = 10,
  Protocols = 11,
  AddOnAppl = 12,
  AddOnOne = 13,
  AddOnKick = 14,
  ConfigEdit = 15,
  Limits = 16,
  Callers = 17,
  ConstantEdit = 18,
  ModemEdit = 19,
};

// Which of the pane's open handles holds the kind's records.
enum class RecordFile : uint8_t { Main, Side };

// What F5 does with an entry of the kind.
enum class CopyRule : uint8_t {
  NotCopied,      // F5 does nothing, not even a redraw
  AsIs,           // the record is duplicated unchanged
  OwnAreaPath,    // a file area is bound to the path of its new number
  OwnPathNumber,  // a path takes its new number as its own
};

// What F6 does.
enum class MoveRule : uint8_t {
  NotMoved,  // F6 does nothing, not even a redraw
  Record,    // the record goes to the target, the source becomes free
  Area,      // Single: the area's file list files follow it
  Path,      // Single: every reference to the path follows it
  File,      // the file list entry is appended to the other pane's list
};

enum class MoveRepair : uint8_t { None, GroupReferences };

// What F8 does.
enum class EraseRule : uint8_t {
  NotErased,      // nothing is written, the panes are redrawn
  Zero,           // the record becomes zero bytes
  ZeroWithLists,  // and the area's file list files are deleted
  MarkDeleted,    // the deleted bit is set, every other byte kept
  ZeroOrCutLast,  // zero bytes; the file's last record is cut off instead
};

// Every fixed fact of a pane kind, in one table.
struct KindFacts {
  uint8_t kind;
  const char* title;
  uint32_t recordSize;
  const char* descriptionFile;  // of the record editor; "" when it does nothing
  HelpPageId help;
  RecordFile file;  // what copy, move and erase work on
  CopyRule copy;
  const char* copyFrom;  // copy's progress line, or nullptr for none
  const char* copyTo;
  MoveRule move;
  MoveRepair repair;
  EraseRule erase;
};

constexpr size_t PaneLineCount = 10;
constexpr size_t PaneLineMax = 40;
constexpr size_t DescriptionSlotSize = 2049;

struct Pane {
  // Page buffers, held only while the pane is open on a kind that uses them.
  std::vector<uint8_t> descriptionBuffer;  // FileList: 10 x 2049
  std::vector<uint8_t> headerBuffer;       // FileList: 10 x 128
  std::vector<uint8_t> areaBuffer;         // FileAreas/FilePaths: 10 x 128
  std::vector<uint8_t> pathBuffer;         // FileAreas/FilePaths: 10 x 256
  std::vector<uint8_t> userBuffer;         // Users: 10 x 128
  std::vector<uint8_t> userExtBuffer;      // Users: 10 x 320
  DosFile mainFile;
  DosFile sideFile;
  uint8_t showsAreas = 0;
  uint8_t column = 0;
  uint8_t kind = None;
  uint16_t lastIndex = 0;
  uint8_t cursorLine = 0;
  uint16_t topIndex = 0;
  uint8_t savedCursorLine = 0;
  uint16_t savedTopIndex = 0;
  std::array<ShortString, PaneLineCount> lines;
  // The area line a FileList shows over the status frame: the area list's
  // line of the area entered, kept while the list is open, since the list's
  // own lines cannot give it back (a return to the list after a failed
  // ascent, a change of the active pane). Closing the list restores as much
  // of the frame as it covered.
  ShortString areaLine;
};

// Where a pane stands and what it shows, without its files and buffers: what
// an operation or a visit to another screen may change and must put back.
struct PanePlace {
  uint8_t kind, showsAreas, cursorLine, savedCursorLine;
  uint16_t lastIndex, topIndex, savedTopIndex;
  std::array<ShortString, PaneLineCount> lines;
  ShortString areaLine;
};
PanePlace PlaceOf(const Pane& p);
void PutPlace(Pane& p, const PanePlace& s);

extern std::array<Pane, 2> Panes;
extern uint8_t ActivePane;

uint8_t OtherPane(uint8_t index);
void CursorDown(Pane& pane);
void CursorUp(Pane& pane);
// The kind's row; codes without one (8, 9, 20-255) are titled "None", have
// records of 1 byte, no editor, no help and no transfers.
const KindFacts& KindFactsOf(uint8_t kind);
ShortString KindTitle(uint8_t kind);
uint32_t KindRecordSize(uint8_t kind);
// The field-description file of a kind's records ("" when the editor does nothing).
const char* KindDescriptionFile(uint8_t kind);
HelpPageId KindHelpPage(uint8_t kind);
// The pane's handle on the kind's record file.
DosFile& KindRecordFile(Pane& pane);
uint8_t DescendKind(uint8_t kind);
uint8_t AscendKind(const Pane& pane);

// Closes files, drops buffers and zero-fills both panes (program start and tests).
void ResetPanes();
