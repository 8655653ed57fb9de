// The record editor's page of fields: which are visible, which one is current.
#pragma once
#include <cstddef>
#include <cstdint>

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
