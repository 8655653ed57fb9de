// Up, Down, PgUp, PgDn, End and Home in a pane, shared by the three managers.
#include "panes/pane_movement.h"

#include <algorithm>

// Sums are taken wider than 16 bits: a wrap near index 65535 would otherwise
// throw the page back to the start of the list.

bool MoveLineUp(Pane& pane) {
  if (pane.cursorLine > 0) {
    --pane.cursorLine;
    return false;
  }
  if (pane.topIndex > 0) {
    --pane.topIndex;
    return true;
  }
  return false;
}

bool MoveLineDown(Pane& pane) {
  if (pane.cursorLine < 9 && unsigned(pane.topIndex) + pane.cursorLine < pane.lastIndex) {
    ++pane.cursorLine;
    return false;
  }
  if (unsigned(pane.topIndex) + 9 < pane.lastIndex) {
    ++pane.topIndex;
    return true;
  }
  return false;
}

bool MovePageUp(Pane& pane) {
  if (pane.topIndex > 9) {
    pane.topIndex = uint16_t(pane.topIndex - 10);
  } else {
    pane.cursorLine = 0;
    pane.topIndex = 0;
  }
  return true;
}

bool MovePageDown(Pane& pane) {
  if (unsigned(pane.topIndex) + 9 < pane.lastIndex) {
    pane.topIndex = uint16_t(std::min<unsigned>(unsigned(pane.topIndex) + 10, pane.lastIndex - 9u));
    return true;
  }
  return MoveToEnd(pane);
}

bool MoveToEnd(Pane& pane) {
  if (pane.lastIndex > 9) {
    pane.cursorLine = 9;
    pane.topIndex = uint16_t(pane.lastIndex - 9);
    return true;
  }
  return false;
}

bool MoveToHome(Pane& pane) {
  pane.cursorLine = 0;
  pane.topIndex = 0;
  return true;
}
