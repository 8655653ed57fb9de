// The managers' marks on a pane's cursor line: the bar, its removal, the mark
// left on a pane that loses the keyboard, and relisting a moved page.
#pragma once
#include "panes/pane.h"

void DrawCursorBar(const Pane& pane);
void RemoveCursorBar(const Pane& pane);
void MarkCursorLine(const Pane& pane);
void ListAndDraw(Pane& pane);
