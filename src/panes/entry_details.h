// The details of the entry under the cursor, in the status area.
#pragma once
#include <cstdint>
#include "panes/pane.h"

void ShowEntryDetails(const Pane& pane);
void WrapText(const uint8_t* text, uint16_t capacity, uint8_t left, uint8_t right, uint8_t maxLines);
ShortString StripCodes(const ShortString& s);
// A file's date as the details show it ("7.3.1995"), padded to 10 columns;
// blank for FFFFh, which holds no date.
ShortString FileDateText(uint16_t packed);
