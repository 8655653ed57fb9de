// Erase entry (F8): does nothing until erasing is built.
#include "panes/entry_operations.h"

void EraseEntry(Pane&) {}
