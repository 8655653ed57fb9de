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
void ListPage(Pane& pane);
void ShowEntryDetails(const Pane& pane);
void WrapText(const uint8_t* text, uint16_t capacity, uint8_t left, uint8_t right, uint8_t maxLines);
ShortString StripCodes(const ShortString& s);
