// Finding the BBS installation: system path, node number and the two
// configuration records, read while the BBS nodes keep them open.
#include "startup/discovery.h"
#include "startup/exit_lines.h"

#include <cstdlib>
#include <utility>

#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/drives.h"
#include "terminal/keyboard.h"
#include "terminal/terminal.h"
#include "journal/undo_journal.h"
#include "terminal/video.h"
#include "dos/text_helpers.h"
#include "bbsdata/installation.h"

namespace {

const char* const Bullet = "\xFE ";

void MessageLine(const ShortString& text) {
  ShortString line = Bullet + text;
  WriteCells(line);
  WriteLn();
  RememberExitLine(line);
}

ShortString EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? Capped(v) : ShortString();
}

std::function<void(const std::string&)> LockedFileNotice;

// A record file is read with one open, one read, one close. A file that
// another program holds locked is waited for; any other failure, a file
// that may not be read at all included, ends the program.
void ReadRecordFile(const ShortString& name, uint8_t* record, uint32_t size) {
  DosFile f;
  bool toldLocked = false;
  for (;;) {
    bool locked = false;
    int err = OpenFile(f, name, OpenMode::ReadDenyNone, size, &locked);
    if (err == 0) break;
    if (!locked) ThrowRunTimeError(err, "opening", name);
    if (!toldLocked) {
      const std::string waiting = "Waiting: " + name + " is locked by another program";
      if (LockedFileNotice) {
        LockedFileNotice(waiting);
      } else {
        WriteCells(Capped(ShortString(Bullet) + waiting));
        WriteLn();
      }
      toldLocked = true;
    }
    PresentNow();
    WaitMs(500);
  }
  ReadRecord(f, record);
  CloseFile(f);
}

}  // namespace

void SetLockedFileNotice(std::function<void(const std::string&)> notice) { LockedFileNotice = std::move(notice); }

uint8_t NodeFromText(const ShortString& text) {
  bool valid;
  int32_t value = TextToNumber(text, valid);
  uint8_t low = uint8_t(uint32_t(value) & 0xFF);
  if (!valid || low == 0) return 1;
  if (low > 250) return 250;
  return low;
}

ShortString OptionValue(const ShortString& prefix) {
  for (const std::string& raw : CommandLine) {
    ShortString param = Capped(raw);
    if (UpperCase(param).compare(0, prefix.size(), prefix) == 0 && param.size() >= prefix.size())
      return param.substr(prefix.size());
  }
  return "";
}

ShortString NodeFileName(const ShortString& base) {
  ShortString nodeName = Capped(SystemPath + base + "." + NumberText(NodeNumber));
  if (FileExists(nodeName)) return nodeName;
  if (FileExists(base + ".EZY")) return base + ".EZY";
  return Capped(SystemPath + base + ".EZY");
}

void DiscoverInstallation() {
  ShortString path = EnvValue("EZY");
  bool onNoDrive = false;
  if (path.empty()) {
    path = CurrentDosDirectory();
  } else if (path[0] == '/') {
    // A Linux user names the directory as a host path; it has a DOS form on
    // the drive whose root contains it. One that no drive holds is an
    // unusable system directory like any missing one, never another directory.
    ShortString dos = Capped(DosPathFromHost(path));
    onNoDrive = dos.empty();
    path = onNoDrive ? Capped(DosPathOnNoDrive(path)) : dos;
  }
  // Upper case after the expansion too: a relative path takes the current
  // directory in its host spelling.
  path = WithBackslash(UpperCase(path));
  SystemPath = onNoDrive ? path : WithBackslash(UpperCase(Capped(ExpandDosPath(path))));
  SetJournalInstallation(HostPath(SystemPath));

  NodeNumber = 1;
  ShortString task = EnvValue("TASK");
  if (!task.empty()) NodeNumber = NodeFromText(task);
  ShortString option = OptionValue("-N");
  if (!option.empty()) NodeNumber = NodeFromText(option);

  ShortString configName = NodeFileName("CONFIG");
  if (const int searched = SearchFile(configName); searched != 0) {
    if (searched == DosErr::PathNotFound) {
      MessageLine("System Path Invalid.");
      MessageLine("Please Change EZY Environment Variable.");
    }
    MessageLine("CONFIG.EZY not found");
    MessageLine("Use CONFIG.EXE to Create it");
    MessageLine("Won't use EZYCOM");
    return;
  }
  if (!FileExists(SystemPath + "CONSTANT.EZY")) {
    MessageLine("CONSTANT.EZY not found");
    MessageLine("Use CONFIG.EXE to Create it");
    MessageLine("Won't use EZYCOM");
    return;
  }
  ReadRecordFile(SystemPath + "CONSTANT.EZY", ConstantRecord.data(), ConstantRecordSize);
  ReadRecordFile(configName, ConfigRecord.data(), ConfigRecordSize);
}
