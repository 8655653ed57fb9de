// The details of the entry under the cursor, in the status area.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "panes/pane.h"

void ShowEntryDetails(const Pane& pane);
void WrapText(const uint8_t* text, uint16_t capacity, uint8_t left, uint8_t right, uint8_t maxLines);
// A text without the BBS's colour codes (|A, |07, @X1F), at most 255 of its
// characters; the second form appends the result to `out`.
ShortString StripCodes(const ShortString& s);
void StripCodes(std::string_view text, std::string& out);
// The first step of StripCodes, for a text without @: the parts of the text
// (at most 255 characters of it) between its bar codes, in order. Each code
// at the first bar goes (|A..|Z in either case takes two characters, |0..|9
// three); a bar that starts no code, or stands last, is kept and ends the
// stripping.
template <typename Part>
void ForEachPartWithoutBarCodes(std::string_view text, Part part) {
  text = text.substr(0, text.size() < 255 ? text.size() : 255);
  for (;;) {
    const size_t p = text.find('|');
    if (p == std::string_view::npos || p + 1 >= text.size()) break;
    char c = text[p + 1];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    const size_t length = c >= 'A' && c <= 'Z' ? 2 : c >= '0' && c <= '9' ? 3 : 0;
    if (length == 0) break;
    part(text.substr(0, p));
    text.remove_prefix(p + length < text.size() ? p + length : text.size());
  }
  part(text);
}
// A file's date as the details show it ("7.3.1995"), padded to 10 columns;
// blank for FFFFh, which holds no date.
ShortString FileDateText(uint16_t packed);
