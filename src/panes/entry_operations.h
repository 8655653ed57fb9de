// The operations the managers call on the entry under the active pane's cursor.
#pragma once
#include "panes/pane.h"

// F6 moves one entry; Ctrl-F6 moves a file area together with the path of its number.
enum MoveMode : uint8_t { OneToOne = 0, Single = 1 };

void ShowHelpPage(const Pane& pane);
void RecordEditor(Pane& pane);
void CopyEntry(Pane& pane);
void MoveEntry(Pane& pane, MoveMode mode);
void MoveAreaAndPath(Pane& pane);
void EraseEntry(Pane& pane);
