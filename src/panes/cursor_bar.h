// A pane's ten lines on the screen, and the managers' marks on its cursor
// line: the bar, its removal, the mark left on a pane that loses the keyboard,
// and relisting a moved page.
#pragma once
#include "panes/pane.h"
#include "screen/list_mouse.h"

void DrawCursorBar(const Pane& pane);
void RemoveCursorBar(const Pane& pane);
void MarkCursorLine(const Pane& pane);
void ListAndDraw(Pane& pane);
// The ten lines at the pane's column, the cursor line in white.
void DrawPaneLines(const Pane& pane);
// The ten lines as the mouse finds them; a pane showing nothing has no entry.
MouseList PaneMouseList(const Pane& pane);
