// Cursor and page movements of the managers' key loops, kept free of drawing
// so that the three managers share them and tests can drive them directly.
#pragma once
#include "panes/pane.h"

// Each returns true when the page moved, so the caller lists and draws it.
bool MoveLineUp(Pane& pane);
bool MoveLineDown(Pane& pane);
bool MovePageUp(Pane& pane);
bool MovePageDown(Pane& pane);
bool MoveToEnd(Pane& pane);
bool MoveToHome(Pane& pane);
