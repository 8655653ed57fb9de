// The whole program from its start on a sample installation with its undo
// journal, on scripted keys, for the tests of the journal's behaviour as the
// operator meets it: U, the roll-back offered at start-up, the refusals.
#pragma once
#include <functional>
#include <string>

#include "journal/undo_journal.h"
#include "platform/read_only_mode.h"
#include "startup/startup.h"
#include "transfer_fixture.h"

namespace journal_run {

using transfer_test::Down;
using transfer_test::Enter;
using transfer_test::Repeat;

inline const std::string F10 = std::string("\0D", 2), Esc = "\x1B", Up = std::string("\0H", 2);
inline const std::string Tools = Repeat(Down, 3) + Enter;
// From the main menu into the file manager, and back out of the program.
inline const std::string FM = Enter, Quit = F10 + Esc;
inline const std::string Undo = FM + "U" + "Y" + Quit;

class JournalRunTest : public transfer_test::TransferTest {
 public:
  // The whole program from its start on the keys; -1 when it still waits for a key.
  int Run(const std::string& keys, bool readOnly = false, const std::function<void()>& dry = nullptr) {
    ResetGlobalState();
    ReadOnlyMode = readOnly;
    if (dry) OnKeyScriptDry(dry);
    setenv("EZY", dir.c_str(), 1);
    setenv("PLOVER", "1", 1);
    PushKeys(keys);
    try {
      return RunVardo(BuildDir() + "/vardo", {});
    } catch (const KeyScriptExhausted&) {
      return -1;
    } catch (const RunTimeError& e) {
      return e.code;
    }
  }
  // Runs up to where the keys run dry, lets `look` see the screen, then goes on with `more`.
  int RunLooking(const std::string& keys, const std::function<void()>& look, const std::string& more,
                 bool readOnly = false) {
    return Run(keys, readOnly, [look, more] {
      look();
      PushKeys(more);
    });
  }
  void FreshInstall() {
    Install();
    SetJournalInstallation(dir);
    RemoveTree(JournalDirectory());
  }
  std::string Status(int row = 4) const { return transfer_test::ScreenText(20, row, 57); }
};

}  // namespace journal_run
