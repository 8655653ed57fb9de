// Test-only input for the headless keyboard that the program never uses:
// terminal bytes read at a moment the test chooses, so that two clicks are a
// double-click by their times and not by how fast the test runs.
#pragma once
#include <cstdint>
#include <string>

// Raw terminal bytes, decoded as if read at atMs (steady-clock milliseconds;
// times must not go back within one script).
void PushTerminalBytesAt(const std::string& raw, int64_t atMs);
