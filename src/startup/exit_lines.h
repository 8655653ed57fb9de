// Lines printed to the normal screen when the program ends: discovery's
// messages, which the title screen covers the moment it is shown.
#pragma once
#include <string>
#include <vector>

void RememberExitLine(const std::string& line);
const std::vector<std::string>& ExitLines();

// Forgets the remembered exit lines (tests).
void ResetExitLines();
