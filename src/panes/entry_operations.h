// The operations the managers call on the entry under the active pane's cursor.
#pragma once
#include "panes/pane.h"

enum MoveMode : uint8_t { Single = 0, OneToOne = 1 };

void ShowHelpPage(const Pane& pane);
void RecordEditor(Pane& pane);
void CopyEntry(Pane& pane);
void MoveEntry(Pane& pane, MoveMode mode);
void MoveAreaAndPath(Pane& pane);
void EraseEntry(Pane& pane);
