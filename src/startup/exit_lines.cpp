// Lines printed to the normal screen when the program ends.
#include "startup/exit_lines.h"

namespace {
std::vector<std::string> ExitLineList;
}

void RememberExitLine(const std::string& line) { ExitLineList.push_back(line); }

const std::vector<std::string>& ExitLines() { return ExitLineList; }

void ResetExitLines() { ExitLineList.clear(); }
