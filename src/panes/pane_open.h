// Opening and closing what a pane shows, and the pane's title and labels.
#pragma once
#include <cstdint>
#include "panes/pane.h"

void OpenPane(Pane& pane, uint8_t kind);
void ClosePane(Pane& pane);
// " " + KindTitle + " " on the pane's top border in light red; leaves colour 7.
void WritePaneTitle(const Pane& pane);
// The pane's top border without a title (35 lines in dark grey).
void BlankPaneTitle(const Pane& pane);
// The status area's labels belong to the active pane: when it changes from
// `from` to `to`, the labels (and a file list's area line) of `from` give way
// to those of `to`. The current colours are kept for the details that follow.
void SwitchKindLabels(const Pane& from, const Pane& to);
