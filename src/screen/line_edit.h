// The one single-line text input: typing, Backspace, Left and Right inside a
// window of at most 60 columns that scrolls sideways over longer texts.
#pragma once
#include <cstdint>
#include "dos/short_string.h"

// Edits a line at the current cursor position in the current colours.
// Enter returns the text typed, Esc the initial text. At most maxLen
// characters can be typed; a bracketed paste arrives as if typed. The
// hardware cursor is visible exactly while it runs. `accepted`, when given,
// tells Enter (true) from Esc (false), which an empty result alone cannot.
// `window` narrows the window below its 60 columns, for a field that must
// end before the edge of the status area.
ShortString LineEdit(const ShortString& initial, uint8_t maxLen, bool* accepted = nullptr, uint8_t window = 60);
// Same, but every character of the field is drawn as "*" (passwords).
ShortString LineEditMasked(const ShortString& initial, uint8_t maxLen, bool* accepted = nullptr);
// The text cut before its first CR, then before its first NUL, then cut or
// filled with `fill` to exactly `width` characters.
ShortString FitToWidth(const ShortString& text, uint8_t fill, uint8_t width);
