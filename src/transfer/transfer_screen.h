// What copy and move show while they work and how they leave the panes.
#pragma once
#include <cstdint>
#include "transfer/transfer.h"

// At column 20 of `row`, in the current colour: first, the number, second,
// the number, with no blank added ("COPYING AREA #5to AREA #7").
void WriteProgressLine(uint8_t row, const char* first, int32_t from, const char* second, int32_t to);
// Both cursors one entry down; both panes are to be drawn again.
PanesChanged FinishTransfer(Pane& active, Pane& other);
