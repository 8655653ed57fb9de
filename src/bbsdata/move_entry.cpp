// Move entry (F6, Ctrl-F6, Shift-F6): does nothing until moving is built.
#include "panes/entry_operations.h"

void MoveEntry(Pane&, MoveMode) {}
void MoveAreaAndPath(Pane&) {}
