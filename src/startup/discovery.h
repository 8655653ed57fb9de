// Finding the BBS installation: system path, node number, CONFIG and CONSTANT.
#pragma once
#include "dos/short_string.h"

#include <functional>
#include <string>

void DiscoverInstallation();
// Told once for each record file that discovery waits for while another
// program holds it locked (the program shows it on the screen; a command,
// which has none, says it on its error output).
void SetLockedFileNotice(std::function<void(const std::string& text)> notice);
ShortString NodeFileName(const ShortString& base);
ShortString OptionValue(const ShortString& prefix);
// The node rule: TextToNumber syntax, low 8 bits, 0 or invalid -> 1, above 250 -> 250.
uint8_t NodeFromText(const ShortString& text);
