// The one key loop of the three managers. What sets them apart is data: which
// byte does what, whether the byte is upper-cased first, the kind whose
// showing in both panes lets Esc leave, and how often the details are shown.
#pragma once
#include <cstdint>
#include <span>

#include "panes/pane.h"
#include "transfer/transfer.h"

enum class ManagerAction : uint8_t {
  Nothing,
  SwitchToOther,  // mark the cursor line, then the other pane
  SwitchToLeft,   // mark, then pane 0
  SwitchToRight,  // mark, then pane 1
  Descend,        // Enter: the kind below the entry
  AscendOrLeave,  // Esc: leave when both panes show the top kind, else the kind above
  Leave,
  ToggleAreaView,  // Space on file areas and paths
  ChooseKind,      // the pop-up of single-file kinds
  Help,
  Edit,
  Copy,
  MoveSingle,
  MoveOneToOne,
  MoveAreaAndPath,
  Erase,
  Home,
  LineUp,
  PageUp,
  End,
  LineDown,
  PageDown,
  Undo,  // the newest operation not yet undone, after a Y
};

struct KeyBinding {
  uint8_t byte;
  ManagerAction action;
};

struct ManagerTable {
  // Both panes open on it at the start; it is also where a pane that was left
  // showing nothing (a failed open with nothing to return to) goes on Enter or Esc.
  uint8_t topKind;
  // a-z become A-Z before the byte is looked up.
  bool upperCaseKeys;
  // Details after every key; otherwise only when no typed-ahead key waits.
  bool detailsAfterEveryKey;
  // Both panes start in the area view.
  bool startInAreaView;
  std::span<const KeyBinding> keys;
};

// Runs a manager from opening both panes to closing them.
void RunManager(const ManagerTable& table);
// The same on panes the caller has opened and placed already.
void RunManagerOnOpenPanes(const ManagerTable& table);

// The action bound to a byte (after upper-casing when the table asks for it).
ManagerAction ActionForKey(const ManagerTable& table, uint8_t byte);
// After an entry operation: the panes it changed listed and drawn again, the
// status area cleared.
void DrawTransferResult(PanesChanged changed, Pane& source, Pane& target);
