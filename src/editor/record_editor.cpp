// The record editor (E): does nothing until the field-description editor is built.
#include "panes/entry_operations.h"

void RecordEditor(Pane&) {}
