// Walking the record editor's fields: a page of up to 21 rows over the list.
#include "editor/field_page.h"

#include <algorithm>

// Keeps a window of at most 21 rows over the field list, counted from 0: FirstFieldPage fixes
// lastField and lastRow, and MoveOnFieldPage keeps topField + lastRow within lastField, so the
// subtractions cannot wrap.
FieldPage FirstFieldPage(size_t descriptorCount) {
  FieldPage p;
  p.lastField = descriptorCount == 0 ? 0 : descriptorCount - 1;
  p.lastRow = std::min<size_t>(20, p.lastField);
  return p;
}

bool MoveOnFieldPage(FieldPage& p, uint8_t key) {
  switch (key) {
    case 'H':
      if (p.cursorRow > 0) {
        --p.cursorRow;
        return false;
      }
      if (p.topField > 0) {
        --p.topField;
        return true;
      }
      return false;
    case 'P':
      if (p.cursorRow < p.lastRow) {
        ++p.cursorRow;
        return false;
      }
      if (p.topField + p.cursorRow < p.lastField) {
        ++p.topField;
        return true;
      }
      return false;
    case 'I':
      if (p.topField >= p.lastRow) {
        p.topField -= p.lastRow;
        return true;
      }
      return false;
    case 'Q':
      if (p.topField + p.lastRow < p.lastField) {
        // A page step is lastRow, so one row stays in view. With 50 fields (lastField 49, lastRow
        // 20), 20 goes to min(40, 29) = 29, showing 29 to 49.
        p.topField = std::min(p.topField + p.lastRow, p.lastField - p.lastRow);
        return true;
      }
      return false;
    case 'G':
      p.topField = 0;
      p.cursorRow = 0;
      return true;
    case 'O':
      p.topField = p.lastField - p.lastRow;
      p.cursorRow = p.lastRow;
      return true;
    default: return false;
  }
}
