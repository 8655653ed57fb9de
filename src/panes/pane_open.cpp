// Putting a pane on a kind (files, buffers, bounds, labels, title, first page)
// and taking it off again, with the way back when a kind's file is unusable.
#include <algorithm>
#include <bitset>
#include <string>

#include "bbsdata/file_names.h"
#include "panes/pane_open.h"
#include "panes/page_listing.h"
#include "dos/dos_error.h"
#include "terminal/keyboard.h"
#include "terminal/video.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "bbsdata/installation.h"
#include "panes/cursor_bar.h"

namespace {

const char* const FileNotFoundMessage = "FILE NOT FOUND - RETURNING TO LAST WINDOW-TYPE";
const char* const FileEmptyMessage = "FILE IS EMPTY (FILESIZE=0) - RETURNING TO LAST WINDOW-TYPE";

using KindSet = std::bitset<256>;

bool HasData(uint8_t kind) {
  switch (kind) {
    case FileGroups:
    case FileAreas:
    case FilePaths:
    case FileList:
    case MessageGroups:
    case MessageAreas:
    case MessageList:
    case Users:
    case Protocols:
    case AddOnAppl:
    case AddOnOne:
    case AddOnKick:
    case Limits:
    case Callers: return true;
    default: return false;
  }
}

uint16_t OpenedAreaNumber(const Pane& pane) { return uint16_t(pane.savedTopIndex + pane.savedCursorLine + 1); }

void Release(std::vector<uint8_t>& buffer) { std::vector<uint8_t>().swap(buffer); }

void Take(std::vector<uint8_t>& buffer, size_t size) { buffer.assign(size, 0); }

void WriteLabel(uint8_t x, uint8_t y, const ShortString& text, uint8_t color) {
  TextColor(color);
  WriteAt(x, y, text);
}

// A file that can be read but not written (permissions, a read-only mount, a
// backup copy) is shown all the same; the keys that would write to it say so.
int OpenPaneFile(DosFile& f, const ShortString& name, uint32_t recordSize) {
  bool locked = false;
  int err = OpenFile(f, name, OpenMode::ReadWriteDenyNone, recordSize, &locked);
  if (err == DosErr::AccessDenied && !locked) err = OpenFile(f, name, OpenMode::ReadDenyNone, recordSize);
  return err;
}

// Opens a kind's files, takes its buffers, sets bounds and cursor and writes
// its labels. Returns false when any open failed (the others still happen).
bool OpenKindFiles(Pane& pane, uint8_t kind) {
  int mainError = 0;
  int sideError = 0;
  switch (kind) {
    case FileAreas:
    case FilePaths:
      Take(pane.areaBuffer, PaneLineCount * 128);
      Take(pane.pathBuffer, PaneLineCount * 256);
      mainError = OpenPaneFile(pane.mainFile, SystemPath + "FILES.EZY", 128);
      sideError = OpenPaneFile(pane.sideFile, SystemPath + "FILEPATH.EZY", 256);
      break;
    case FileList: {
      Take(pane.headerBuffer, PaneLineCount * 128);
      Take(pane.descriptionBuffer, PaneLineCount * DescriptionSlotSize);
      uint16_t area = OpenedAreaNumber(pane);
      mainError = OpenPaneFile(pane.mainFile, FileListFileName(area, 1), 128);
      sideError = OpenPaneFile(pane.sideFile, FileListFileName(area, 2), 1);
      break;
    }
    case Users:
      Take(pane.userBuffer, PaneLineCount * 128);
      Take(pane.userExtBuffer, PaneLineCount * 320);
      mainError = OpenPaneFile(pane.mainFile, UserBasePath() + "USERS.BBS", 128);
      sideError = OpenPaneFile(pane.sideFile, UserBasePath() + "USERSEXT.BBS", 320);
      break;
    default: {
      const char* name = "";
      switch (kind) {
        case FileGroups: name = "FILEGRP.EZY"; break;
        case MessageGroups: name = "MSGGRP.EZY"; break;
        case MessageAreas: name = "MESSAGES.EZY"; break;
        case Protocols: name = "PROTOCOL.EZY"; break;
        case AddOnAppl: name = "VX-APPL.BBS"; break;
        case AddOnOne: name = "VX-one.dat"; break;
        case AddOnKick: name = "VX-kick.BBS"; break;
        case Limits: name = "LIMITS.EZY"; break;
        case Callers: name = PloverPresent ? "LASTCALL.PV" : "TODAY.BBS"; break;
        default: break;
      }
      ShortString file = kind == MessageList ? MessageHeaderFileName(OpenedAreaNumber(pane), 1) : SystemPath + name;
      mainError = OpenPaneFile(pane.mainFile, file, KindRecordSize(kind));
      break;
    }
  }

  int64_t records = mainError == 0 ? int64_t(FileSizeRecords(pane.mainFile)) : 0;
  pane.cursorLine = 0;
  pane.topIndex = 0;
  switch (kind) {
    case FileAreas:
    case FilePaths: pane.lastIndex = uint16_t(FileAreaCount() - 1); break;
    case MessageAreas: pane.lastIndex = uint16_t(MessageAreaCount() - 1); break;
    case Protocols: pane.lastIndex = 59; break;
    case FileList:
    case MessageList: pane.lastIndex = records == 0 ? 0 : uint16_t(records - 1); break;
    default: pane.lastIndex = uint16_t(records - 1); break;
  }
  if (kind == FileAreas || kind == FilePaths || kind == MessageAreas) {
    pane.cursorLine = pane.savedCursorLine;
    pane.topIndex = pane.savedTopIndex;
    WriteLabel(20, 4, "AREANAME", 11);
  }
  return mainError == 0 && sideError == 0;
}

enum class Labels { None, AreaName, FileList };

Labels LabelsOf(uint8_t kind) {
  switch (kind) {
    case FileAreas:
    case FilePaths:
    case MessageAreas: return Labels::AreaName;
    case FileList: return Labels::FileList;
    default: return Labels::None;
  }
}

void WriteFileListLabels() {
  WriteLabel(20, 4, "FILENAME", 11);
  WriteLabel(20, 5, "FILESiZE", 11);
  WriteLabel(44, 4, "UPLOADER", 11);
}

// The status frame under a file list's area line, as the title screen has it.
void RestoreStatusFrame(const Pane& pane) {
  WriteLabel(20, 3, std::string(std::max<size_t>(27, pane.areaLine.size()), '\xC4'), 8);
}

void ShowReturnMessage(const char* message) {
  ScreenImage saved = SaveScreenImage();
  DrawPopupBox(10, 10, 70, 12);
  WriteAt(11, 11, message);
  WaitForKey();
  ReadKey();
  ShowScreenImage(saved);
}

// A kind without data files: nothing to open and nothing that can fail.
void ShowKindWithoutData(Pane& pane, uint8_t kind) {
  pane.kind = kind;
  // The tools menu keeps its own cursor in these kinds; an empty pane has one entry.
  if (kind != ConfigEdit && kind != ConstantEdit && kind != ModemEdit) {
    pane.lastIndex = 0;
    pane.cursorLine = 0;
    pane.topIndex = 0;
  }
  WritePaneTitle(pane);
  ListPage(pane);
  DrawPaneLines(pane);
}

// Where a failed open goes back to: the kind shown before, else the top of the
// failed kind's own family, else nothing. Kinds already tried are skipped, so
// a chain of missing files ends after a few messages instead of looping.
uint8_t ReturnKind(uint8_t previous, uint8_t failed, const KindSet& tried) {
  std::vector<uint8_t> candidates{previous};
  switch (failed) {
    case FileGroups:
    case FileAreas:
    case FilePaths:
    case FileList: candidates.insert(candidates.end(), {FileGroups, FileAreas}); break;
    case MessageGroups:
    case MessageAreas:
    case MessageList: candidates.push_back(MessageGroups); break;
    default: candidates.push_back(Protocols); break;
  }
  for (uint8_t c : candidates) {
    uint8_t effective = (c == FileGroups && !EzyGammaPresent) ? uint8_t(FileAreas) : c;
    if (HasData(c) && !tried[effective]) return c;
  }
  return None;
}

void OpenPaneTrying(Pane& pane, uint8_t kind, KindSet& tried) {
  uint8_t previous = pane.kind;
  if (kind == FileGroups && !EzyGammaPresent) kind = FileAreas;
  if (kind == FileList) {
    if (!FileExists(FileListFileName(OpenedAreaNumber(pane), 1))) {
      OpenPaneTrying(pane, FileAreas, tried);
      return;
    }
    ClearStatusArea();
  }
  if (kind == MessageList) ClearStatusArea();
  if (!HasData(kind) || tried[kind]) {
    ShowKindWithoutData(pane, HasData(kind) ? uint8_t(None) : kind);
    return;
  }
  tried.set(kind);

  if (kind == FileList) {
    // Entered from an area list, the cursor line still shows the area being
    // entered, as the list drew it. A list opened again on itself (the way
    // back after a failed ascent) shows a file there: it keeps its line.
    if (previous != FileList) pane.areaLine = pane.lines[std::min<size_t>(pane.cursorLine, PaneLineCount - 1)];
    WriteLabel(20, 3, pane.areaLine, 8);
  }
  bool opened = OpenKindFiles(pane, kind);
  if (kind == FileList) WriteFileListLabels();
  pane.kind = kind;

  const char* problem = nullptr;
  if (!opened)
    problem = FileNotFoundMessage;
  else if (FileSizeRecords(pane.mainFile) == 0)
    problem = FileEmptyMessage;
  if (!problem) {
    WritePaneTitle(pane);
    ListPage(pane);
    DrawPaneLines(pane);
    return;
  }
  ShowReturnMessage(problem);
  ClosePane(pane);
  pane.kind = previous;
  OpenPaneTrying(pane, ReturnKind(previous, kind, tried), tried);
}

}  // namespace

void WritePaneTitle(const Pane& pane) {
  ShortString title(1, ' ');
  title += KindTitle(pane.kind);
  title += ' ';
  TextColor(12);
  WriteAt(pane.column, 11, title);
  TextColor(7);
}

void BlankPaneTitle(const Pane& pane) {
  TextColor(8);
  WriteAt(pane.column, 11, std::string(35, '\xC4'));
}

void SwitchKindLabels(const Pane& from, const Pane& to) {
  const Labels before = LabelsOf(from.kind), after = LabelsOf(to.kind);
  if (before == after && (after != Labels::FileList || from.areaLine == to.areaLine)) return;
  const uint8_t attr = Crt.textAttr;
  if (before == Labels::FileList) RestoreStatusFrame(from);
  TextAttr(attr);
  ClearStatusArea();
  if (after == Labels::AreaName) WriteLabel(20, 4, "AREANAME", 11);
  if (after == Labels::FileList) {
    WriteLabel(20, 3, to.areaLine, 8);
    WriteFileListLabels();
  }
  TextAttr(attr);
}

void OpenPane(Pane& pane, uint8_t kind) {
  KindSet tried;
  OpenPaneTrying(pane, kind, tried);
}

void ClosePane(Pane& pane) {
  ClearStatusArea();
  switch (pane.kind) {
    case FileGroups:
    case MessageGroups:
    case MessageList:
    case Protocols:
    case AddOnAppl:
    case AddOnOne:
    case AddOnKick:
    case Limits:
    case Callers: CloseFile(pane.mainFile); break;
    case FileAreas:
    case FilePaths:
      CloseFile(pane.mainFile);
      CloseFile(pane.sideFile);
      Release(pane.areaBuffer);
      Release(pane.pathBuffer);
      pane.savedCursorLine = pane.cursorLine;
      pane.savedTopIndex = pane.topIndex;
      break;
    case MessageAreas:
      CloseFile(pane.mainFile);
      pane.savedCursorLine = pane.cursorLine;
      pane.savedTopIndex = pane.topIndex;
      break;
    case FileList:
      Release(pane.headerBuffer);
      Release(pane.descriptionBuffer);
      CloseFile(pane.mainFile);
      CloseFile(pane.sideFile);
      RestoreStatusFrame(pane);
      TextColor(7);
      break;
    case Users:
      Release(pane.userBuffer);
      Release(pane.userExtBuffer);
      CloseFile(pane.mainFile);
      CloseFile(pane.sideFile);
      break;
    default: break;
  }
  BlankPaneTitle(pane);
}
