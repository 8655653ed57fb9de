// The whole program from its start on a sample installation with its undo
// journal, on scripted keys, for the tests of the journal's behaviour as the
// operator meets it: U, the roll-back offered at start-up, the refusals.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "journal/undo_journal.h"
#include "dos/read_only_mode.h"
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
  // The program on each step's keys in turn; each step's look (if any) sees
  // the screen where its keys ran dry, and may arm what the next step meets.
  struct Step {
    std::string keys;
    std::function<void()> look;
  };
  struct Walk {
    std::vector<Step> steps;
    size_t at;
    static void Next(const std::shared_ptr<Walk>& w) {
      const Step& step = w->steps[w->at];
      if (step.look) step.look();
      if (++w->at == w->steps.size()) return;
      PushKeys(w->steps[w->at].keys);
      OnKeyScriptDry([w] { Next(w); });
    }
  };
  int RunSteps(const std::vector<Step>& steps, bool readOnly = false) {
    auto walk = std::make_shared<Walk>(Walk{steps, 0});
    if (steps.empty()) return Run("", readOnly);
    return Run(steps[0].keys, readOnly, [walk] { Walk::Next(walk); });
  }
  void FreshInstall() {
    Install();
    SetJournalInstallation(dir);
    RemoveTree(JournalDirectory());
  }
  std::string Status(int row = 4) const { return Text(20, row, 57); }
  // The whole status area as one line of text: its rows joined, blanks run
  // together (a long message is broken over several rows).
  std::string StatusText() const {
    std::string out;
    for (int row = 4; row <= 7; ++row)
      for (char c : Status(row) + " ")
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
};

}  // namespace journal_run
