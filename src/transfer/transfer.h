// Copy, move and erase of the entry under the source pane's cursor, with the
// other pane as the target. Each leaves the cursors where the operation puts
// them; listing and drawing the panes again is the caller's.
#pragma once
#include <cstdint>
#include "panes/pane.h"

// F6 moves one entry; Ctrl-F6 moves a file area together with the path of its number.
enum MoveMode : uint8_t { OneToOne = 0, Single = 1 };

// Which panes an operation has changed and must be listed and drawn again
// (with the status area cleared after them).
enum class PanesChanged : uint8_t { None, Source, Both };

PanesChanged CopyEntry(Pane& source, Pane& target);
PanesChanged MoveEntry(Pane& source, Pane& target, MoveMode mode);
PanesChanged MoveAreaAndPath(Pane& source, Pane& target);
PanesChanged EraseEntry(Pane& source, Pane& target);
