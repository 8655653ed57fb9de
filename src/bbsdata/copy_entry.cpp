// Copy entry (F5): does nothing until copying is built.
#include "panes/entry_operations.h"

void CopyEntry(Pane&) {}
