// `vardo find`: the find of tool #07 without a terminal.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// Runs the command on its arguments (those after "find"), printing what it
// found to `out` and messages to `err`. Returns the exit status: 0 when
// something was found, 1 when nothing was, 2 on an error.
int RunFindCommand(const std::vector<std::string>& args, std::FILE* out = stdout, std::FILE* err = stderr);

extern const char* const FindUsage;
