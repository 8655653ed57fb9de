// A manager run on a sample installation with scripted keys, and reading the
// 4000 bytes of the screen and the data files afterwards.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "managers/managers.h"
#include "terminal/key_script.h"
#include "terminal/keyboard.h"
#include "terminal/video.h"
#include "sample_writer.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "startup/discovery.h"
#include "startup/global_state.h"
#include "bbsdata/installation.h"
#include "startup/startup.h"
#include "test_support.h"

namespace manager_run {

inline const std::string Up("\0H", 2), Down("\0P", 2), PgUp("\0I", 2), PgDn("\0Q", 2), Home("\0G", 2), End("\0O", 2),
    F1("\0;", 2), F2("\0<", 2), F5("\0?", 2), F6("\0@", 2), F8("\0B", 2), F10("\0D", 2), ShiftF5("\0X", 2),
    ShiftF6("\0Y", 2), CtrlF5("\0b", 2), CtrlF6("\0c", 2), AltD("\0 ", 2), Tab = "\t", Enter = "\r", Esc = "\x1B";

inline const char* const FileNotFound = "FILE NOT FOUND - RETURNING TO LAST WINDOW-TYPE";
inline const char* const FileEmpty = "FILE IS EMPTY (FILESIZE=0) - RETURNING TO LAST WINDOW-TYPE";

// A pane line as drawn: 38 columns.
inline std::string Line(const std::string& s) { return PadRight(s, 38); }

inline bool MessageShown(const char* message) { return Text(11, 11, int(std::strlen(message))) == message; }

// The installation the managers' tests run on.
inline SampleOptions ManagerRunOptions() {
  SampleOptions o;
  o.fileAreas = 20;
  o.filesPerArea = 12;
  o.users = 10;
  o.messageAreas = 12;
  return o;
}

class ManagerRun : public ::testing::Test {
 protected:
  std::string dir;
  SampleOptions options = ManagerRunOptions();

  // Tests change `options` in their own SetUp before calling this one.
  void SetUp() override {
    dir = MakeTempDir();
    WriteInstallation();
  }
  void TearDown() override {
    ResetGlobalState();
    unsetenv("EZY");
    unsetenv("PLOVER");
    RemoveTree(dir);
  }

  // SetUp's installation; a fixture that adds to it overrides this.
  virtual void WriteInstallation() { WriteSampleInstallation(dir, options); }

  std::string Host(const std::string& name) const { return dir + "/" + name; }

  // Start-up as the program does it, up to the moment the menu calls a manager.
  // The program lies in the build directory, beside its field-description
  // files, unless programDir names another directory.
  void StartProgram(bool plover = false, const std::string& programDir = "") {
    StartProgramOn(dir, plover, programDir.empty() ? BuildDir() : programDir);
  }

  // Runs a manager on the keys; true when it returned, false when it was
  // still waiting for a key after the last one.
  static bool Run(void (*manager)(), const std::string& keys) {
    PushKeys(keys);
    try {
      manager();
      return true;
    } catch (const KeyScriptExhausted&) {
      return false;
    }
  }

  template <typename Record>
  Record ReadRecordOf(const std::string& name, size_t index) const {
    std::string bytes = ReadHostFile(Host(name));
    Record r;
    if (bytes.size() >= (index + 1) * Record::size)
      std::memcpy(r.data(), bytes.data() + index * Record::size, Record::size);
    return r;
  }

  ScreenImage Screen() const { return SaveScreenImage(); }
};

}  // namespace manager_run
