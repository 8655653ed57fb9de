// Start-of-program values for every global, for tests that run the program
// many times in one process.
#include "startup/global_state.h"

#include "panes/pane.h"
#include "platform/drives.h"
#include "platform/fault_injection.h"
#include "platform/keyboard.h"
#include "platform/read_only_mode.h"
#include "journal/undo_journal.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "bbsdata/installation.h"

void ResetGlobalState() {
  ResetInstallationState();
  ResetPanes();
  ResetCrt();
  ResetKeyboard();
  ResetDriveMappings();
  ResetFaultInjection();
  ResetJournal();
  ReadOnlyMode = false;
  ActivePane = 0;
}
