// `vardo log`: the installation's undo journal without a terminal.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// Runs the command on its arguments (those after "log"), printing one line
// an operation, newest first, to `out` and messages to `err`. Returns the
// exit status: 0 (also for an empty journal), 2 on an error.
int RunLogCommand(const std::vector<std::string>& args, std::FILE* out = stdout, std::FILE* err = stderr);

extern const char* const LogUsage;

// A time as ISO 8601 in local time with the offset ("2026-12-31T19:15:02+01:00").
std::string IsoLocalTime(int64_t seconds);
