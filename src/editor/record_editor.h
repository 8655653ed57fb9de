// The record editor's page of fields and the editing of one field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "editor/field_description.h"

// Which fields are visible and which one the cursor is on; the current
// field topField + cursorRow always exists.
struct FieldPage {
  size_t topField = 0;
  size_t cursorRow = 0;
  size_t lastField = 0;
  size_t lastRow = 0;
};

FieldPage FirstFieldPage(size_t descriptorCount);
// Acts on one upper-cased movement byte (H, P, I, Q, G, O); true when the
// whole page must be drawn again. Other bytes change nothing.
bool MoveOnFieldPage(FieldPage& page, uint8_t key);

// Edits one field of the record in place; the cursor stands at column 19 of
// the field's row. Fields that reach outside the record are not edited.
void EditFieldValue(const FieldDescriptor& d, std::vector<uint8_t>& record);
