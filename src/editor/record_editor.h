// The record editor: the fields of the entry under a pane's cursor, one row
// each, and the editing of one field.
#pragma once
#include <cstdint>
#include <vector>
#include "editor/field_description.h"
#include "panes/pane.h"

// Edits the entry under the pane's cursor; leaves the pane listed and drawn.
void RecordEditor(Pane& pane);
// Edits one field of the record in place; the cursor stands at column 19 of
// the field's row. Fields that reach outside the record are not edited.
void EditFieldValue(const FieldDescriptor& d, std::vector<uint8_t>& record);
