// The two list panes, the kinds of what they show and the small operations
// on them that every pane screen uses.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include "platform/dos_file.h"
#include "screen/short_string.h"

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

extern std::array<Pane, 2> Panes;
extern uint8_t ActivePane;

uint8_t OtherPane(uint8_t index);
void CursorDown(Pane& pane);
void CursorUp(Pane& pane);
ShortString KindTitle(uint8_t kind);
uint32_t KindRecordSize(uint8_t kind);
// The field-description file of a kind's records ("" when the editor does nothing).
const char* KindDescriptionFile(uint8_t kind);
uint8_t DescendKind(uint8_t kind);
uint8_t AscendKind(const Pane& pane);

// Closes files, drops buffers and zero-fills both panes (program start and tests).
void ResetPanes();
