// The scrolling report of the bulk tools over the right pane's list area.
#pragma once
#include <cstdint>

#include "screen/short_string.h"

// Writes text as the newest line at the bottom of the right pane's list
// area, which scrolls up (a text wider than the area continues on the next
// row), then makes the whole screen the text window again.
void ShowOutputLine(const ShortString& text);
// Writes a progress line at (20, row) of the status area.
void ShowProgress(uint8_t row, const ShortString& text);
// True (and the Esc taken) when the next typed key is Esc, for a long run
// that Esc stops; keys typed ahead of it stay for what follows the run.
bool EscapeTyped();
