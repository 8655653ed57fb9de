// `vardo duplicates`: the duplicates of tool #09 without a terminal.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// Runs the command on its arguments (those after "duplicates"), printing the
// groups to `out` and messages to `err`. Returns the exit status: 0 when
// duplicates were found, 1 when none were, 2 on an error.
int RunDuplicatesCommand(const std::vector<std::string>& args, std::FILE* out = stdout, std::FILE* err = stderr);

extern const char* const DuplicatesUsage;
