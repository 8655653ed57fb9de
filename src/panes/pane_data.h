// Opening, closing and listing pane data, and the entry details.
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
void ListPage(Pane& pane);
void ShowEntryDetails(const Pane& pane);
void WrapText(const uint8_t* text, uint16_t capacity, uint8_t left, uint8_t right, uint8_t maxLines);
ShortString StripCodes(const ShortString& s);
