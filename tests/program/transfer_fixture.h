// A sample installation, the program started on it, key scripts that put
// both panes where a copy, move or erase case needs them, and the snapshot
// of every file before the keys, from which each case builds what it expects.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "file_base_snapshot.h"
#include "managers/manager_loop.h"
#include "managers/managers.h"
#include "transfer/transfer.h"
#include "panes/pane.h"
#include "panes/pane_open.h"
#include "panes/page_listing.h"
#include "dos/dos_error.h"
#include "terminal/key_script.h"
#include "terminal/keyboard.h"
#include "terminal/video.h"
#include "sample_writer.h"
#include "screen/screen_ops.h"
#include "startup/discovery.h"
#include "startup/global_state.h"
#include "bbsdata/installation.h"
#include "startup/startup.h"
#include "test_support.h"

namespace transfer_test {

// An entry operation on the active pane with the other pane as its target,
// the panes drawn again afterwards as the managers draw them.
using TransferOperation = PanesChanged (*)(Pane&, Pane&);
inline void OnActivePane(TransferOperation operation) {
  Pane& source = Panes[ActivePane];
  Pane& target = Panes[OtherPane(ActivePane)];
  DrawTransferResult(operation(source, target), source, target);
}
inline PanesChanged MoveSingle(Pane& s, Pane& t) { return MoveEntry(s, t, Single); }
inline PanesChanged MoveOneToOne(Pane& s, Pane& t) { return MoveEntry(s, t, OneToOne); }

inline const std::string Down = std::string("\0P", 2), F5 = std::string("\0?", 2), F6 = std::string("\0@", 2),
                         F8 = std::string("\0B", 2), ShiftF5 = std::string("\0X", 2), ShiftF6 = std::string("\0Y", 2),
                         CtrlF5 = std::string("\0b", 2), CtrlF6 = std::string("\0c", 2), Tab = "\t", Enter = "\r",
                         Space = " ";

inline std::string Repeat(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

// From the file groups in both panes: the left pane on index s, the right on
// index t, the left pane active. View: "" groups, "A" area view, "P" path view.
inline std::string Position(const std::string& leftView, int s, const std::string& rightView, int t) {
  auto open = [](const std::string& view) {
    if (view.empty()) return std::string();
    return view == "A" ? Enter : Enter + Space;
  };
  return open(leftView) + Repeat(Down, s) + Tab + open(rightView) + Repeat(Down, t) + Tab;
}

// Both panes on file lists: the left on file j of area a, the right on area b.
inline std::string FileLists(int a, int j, int b) {
  return Enter + Repeat(Down, a - 1) + Enter + Repeat(Down, j) + Tab + Enter + Repeat(Down, b - 1) + Enter + Tab;
}

// Public, so that the cases' expectations can read the snapshot.
class TransferTest : public ::testing::Test {
 public:
  std::string dir;
  FileSnapshot before;
  SampleOptions options;

  TransferTest() {
    options.fileAreas = 20;
    options.filesPerArea = 6;
    options.users = 10;
    options.messageAreas = 5;
    options.sharedPath = 2;
  }
  void SetUp() override { dir = MakeTempDir(); }
  void TearDown() override {
    ResetGlobalState();
    unsetenv("EZY");
    unsetenv("PLOVER");
    RemoveTree(dir);
  }

  std::string Host(const std::string& rel) const { return dir + "/" + rel; }

  // A fresh installation; `tweak` may change its files before the snapshot.
  void Install(const std::function<void()>& tweak = nullptr) {
    RemoveTree(dir);
    MakeHostDirs(dir);
    WriteSampleInstallation(dir, options);
    if (tweak) tweak();
    before = TakeSnapshot(dir);
  }

  void StartProgram() { StartProgramOn(dir, true, dir); }

  // The file manager on the keys until it waits for more. Returns the
  // run-time error code that ended it, or 0.
  int RunFileManager(const std::string& keys) {
    StartProgram();
    return RunStarted(keys);
  }
  // The same on a program already started (a fault armed after the start).
  int RunStarted(const std::string& keys) {
    PushKeys(keys);
    try {
      FileManager();
    } catch (const KeyScriptExhausted&) {
    } catch (const RunTimeError& e) {
      return e.code;
    }
    return 0;
  }

  // Both panes opened directly on a kind (for the kinds of the managers
  // that are not in the file manager), cursors on s and t, left active.
  void OpenBoth(uint8_t kind, uint16_t s, uint16_t t) {
    StartProgram();
    OpenPane(Panes[0], kind);
    OpenPane(Panes[1], kind);
    ActivePane = 0;
    Place(Panes[0], s);
    Place(Panes[1], t);
  }
  static void Place(Pane& pane, uint16_t index) {
    pane.topIndex = uint16_t(index - index % 10);
    pane.cursorLine = uint8_t(index % 10);
    ListPage(pane);
  }

  static uint32_t Current(const Pane& pane) { return uint32_t(pane.topIndex) + pane.cursorLine; }

  void ExpectFiles(const FileSnapshot& expected) { EXPECT_EQ(SnapshotDifference(expected, TakeSnapshot(dir)), ""); }

  std::string Rec(const std::string& file, size_t index, size_t size) const {
    return RecordOf(before, file, index, size);
  }
  void Truncate(const std::string& rel, size_t bytes) {
    std::string content = ReadHostFile(Host(rel));
    content.resize(bytes, '\0');
    WriteHostFile(Host(rel), content);
  }
};

}  // namespace transfer_test
