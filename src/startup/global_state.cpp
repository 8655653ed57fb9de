// Start-of-program values for every global, for tests that run the program
// many times in one process.
#include "startup/global_state.h"

#include "panes/pane.h"
#include "dos/drives.h"
#include "dos/fault_injection.h"
#include "terminal/keyboard.h"
#include "dos/read_only_mode.h"
#include "journal/undo_journal.h"
#include "terminal/terminal.h"
#include "terminal/video.h"
#include "bbsdata/installation.h"
#include "startup/discovery.h"
#include "startup/exit_lines.h"
#include "terminal/mouse_mode.h"

void InstallKeyReadHook() { SetKeyReadHook(ForgetHostDirectories); }

void ResetGlobalState() {
  ResetInstallationState();
  ResetPanes();
  ResetCrt();
  ResetKeyboard();
  InstallKeyReadHook();
  if (!TerminalSessionActive()) {
    // What a session that ended (or a test) chose for its terminal: the key
    // decoder's terminal family and Esc delay, the screen it drew on.
    ConfigureKeyboard(nullptr, nullptr);
    UseHeadlessBackend();
  }
  ResetDriveMappings();
  ResetFaultInjection();
  ResetJournal();
  ReadOnlyMode = false;
  ActivePane = 0;
  MouseMode = true;
  SetLockedFileNotice(nullptr);
  ResetExitLines();
}
