// `vardo list`: the file lists of the file base as a plain list or as one
// HTML page, without a terminal.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// Runs the command on its arguments (those after "list"), printing the
// lists to `out` and messages to `err`. Returns the exit status: 0 when
// every list was read, 2 on an error.
int RunListCommand(const std::vector<std::string>& args, std::FILE* out = stdout, std::FILE* err = stderr);

extern const char* const ListUsage;
