// `vardo check`: the check of the file base against the disk without a
// terminal, for cron jobs and timers.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// Runs the command on its arguments (those after "check"), printing the
// findings to `out` and messages to `err`. Returns the exit status: 0 when
// nothing was found, 1 when something was, 2 when the check itself failed.
int RunCheckCommand(const std::vector<std::string>& args, std::FILE* out = stdout, std::FILE* err = stderr);

extern const char* const CheckUsage;
