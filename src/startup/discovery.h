// Finding the BBS installation: system path, node number, CONFIG and CONSTANT.
#pragma once
#include "screen/short_string.h"

void DiscoverInstallation();
ShortString NodeFileName(const ShortString& base);
ShortString OptionValue(const ShortString& prefix);
// The node rule: TextToNumber syntax, low 8 bits, 0 or invalid -> 1, above 250 -> 250.
uint8_t NodeFromText(const ShortString& text);
